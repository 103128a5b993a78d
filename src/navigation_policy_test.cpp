#include "navigation_policy.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace mentorvale {
namespace {

using testing::Launch;
using testing::RecordingSpawner;

using V = NavigationVerdict;

const char* name(V verdict) {
    switch (verdict) {
        case V::allow:
            return "allow";
        case V::hand_to_opener:
            return "hand_to_opener";
        case V::refuse:
            return "refuse";
    }
    return "?";
}

struct Case {
    std::string uri;
    bool main_frame;
    bool new_window;
    V expected;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_STREQ(name(decide_navigation({c.uri, c.main_frame, c.new_window})), name(c.expected))
            << c.uri << (c.main_frame ? " (main frame)" : " (frame)")
            << (c.new_window ? " (new window)" : "");
    }
}

TEST(DecideNavigation, TheMainFrameStaysOnTheApplicationsOwnOrigin) {
    check({
        {"mentorvale://localhost/index.html", true, false, V::allow},
        {"mentorvale://localhost", true, false, V::allow},
        {"mentorvale://localhost/?tab=home#top", true, false, V::allow},
        {"mentorvale://localhost#top", true, false, V::allow},
        {"mentorvale://localhost.evil.example/", true, false, V::refuse},
        {"mentorvale://localhost:8080/", true, false, V::refuse},
        {"mentorvale://localhost@evil.example/", true, false, V::refuse},
        {"mentorvale://other/index.html", true, false, V::refuse},
        {"https://example.com/", true, false, V::refuse},
        {"http://127.0.0.1:8080/", true, false, V::refuse},
        {"about:blank", true, false, V::refuse},
        {"about:srcdoc", true, false, V::refuse},
        {"file:///etc/passwd", true, false, V::refuse},
        {"data:text/html,<p>away</p>", true, false, V::refuse},
        {"blob:mentorvale://localhost/5c1d", true, false, V::refuse},
        {"javascript:alert(1)", true, false, V::refuse},
        {"", true, false, V::refuse},
    });
}

TEST(DecideNavigation, FramesLoadInlineDocumentsAndSecurePagesButNeverTheApplication) {
    check({
        {"about:blank", false, false, V::allow},
        {"about:srcdoc", false, false, V::allow},
        {"https://www.youtube.com/embed/abc123?start=5", false, false, V::allow},
        {"https://", false, false, V::refuse},
        {"http://example.com/", false, false, V::refuse},
        {"about:config", false, false, V::refuse},
        {"mentorvale://localhost/index.html", false, false, V::refuse},
        {"mentorvale://localhost", false, false, V::refuse},
        {"data:text/html,<p>x</p>", false, false, V::refuse},
        {"file:///etc/passwd", false, false, V::refuse},
    });
}

TEST(DecideNavigation, HandsCheckedMailAndPhoneAddressesToTheOpenerFromAnyFrame) {
    const std::string longest_mail = "mailto:" + std::string(kMaxOpenerAddress - 7, 'a');
    const std::string longest_phone = "tel:" + std::string(kMaxOpenerAddress - 4, '1');
    check({
        {"mailto:support@mentorvale.app?subject=Hi", true, false, V::hand_to_opener},
        {"mailto:support@mentorvale.app?subject=Hi", false, false, V::hand_to_opener},
        {"mailto:?subject=Hi%20there&body=line%0Aline", true, false, V::hand_to_opener},
        {longest_mail, true, false, V::hand_to_opener},
        {longest_mail + "a", true, false, V::refuse},
        {"mailto:a b@example.com", true, false, V::refuse},
        {"mailto:a@example.com\n", true, false, V::refuse},
        {"mailto:a@example.com\r\nBcc: x", true, false, V::refuse},
        {"mailto:a@example.com\t", true, false, V::refuse},
        {std::string("mailto:a@example.com\0x", 22), true, false, V::refuse},
        {"mailto:a@example.com\x7f", true, false, V::refuse},
        {"mailto:caf\xc3\xa9@example.com", true, false, V::refuse},
        {"MAILTO:a@example.com", true, false, V::refuse},
        {"tel:+2348000000001", true, false, V::hand_to_opener},
        {"tel:+2348000000001", false, false, V::hand_to_opener},
        {"tel:0800-123-4567", true, false, V::hand_to_opener},
        {longest_phone, true, false, V::hand_to_opener},
        {longest_phone + "1", true, false, V::refuse},
        {"tel:", true, false, V::refuse},
        {"tel:+", true, false, V::refuse},
        {"tel:--", true, false, V::refuse},
        {"tel:123+4", true, false, V::refuse},
        {"tel:++234", true, false, V::refuse},
        {"tel:123 456", true, false, V::refuse},
        {"tel:%2B234", true, false, V::refuse},
        {"tel:123;ext=4", true, false, V::refuse},
        {"tel:123\n", true, false, V::refuse},
    });
}

TEST(DecideNavigation, NeverOpensANewWindow) {
    check({
        {"mentorvale://localhost/index.html", true, true, V::refuse},
        {"https://example.com/", true, true, V::refuse},
        {"https://example.com/", false, true, V::refuse},
        {"about:blank", false, true, V::refuse},
        {"mailto:support@mentorvale.app", true, true, V::refuse},
        {"tel:+2348000000001", false, true, V::refuse},
    });
}

TEST(DecideNavigationInAnyFrame, AllowsWhatEitherFrameMayLoadAndNothingElse) {
    const struct {
        std::string uri;
        bool new_window;
        V expected;
    } cases[] = {
        {"mentorvale://localhost/index.html", false, V::allow},
        {"https://www.youtube.com/embed/abc123", false, V::allow},
        {"about:srcdoc", false, V::allow},
        {"mailto:support@mentorvale.app", false, V::hand_to_opener},
        {"mailto:bad address", false, V::refuse},
        {"http://example.com/", false, V::refuse},
        {"file:///etc/passwd", false, V::refuse},
        {"mentorvale://evil/", false, V::refuse},
        {"https://example.com/", true, V::refuse},
        {"mentorvale://localhost/index.html", true, V::refuse},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(name(decide_navigation_in_any_frame(c.uri, c.new_window)), name(c.expected))
            << c.uri << (c.new_window ? " (new window)" : "");
    }
}

TEST(FollowNavigation, HandsAMailAddressToTheOpenerAsOneArgumentAndDoesNotLoadIt) {
    RecordingSpawner spawner;
    const std::string address = "mailto:support@mentorvale.app?subject=Hi&body=$(id)%20`x`";
    EXPECT_FALSE(follow_navigation(address, false, spawner.fn()));
    ASSERT_EQ(spawner.launches.size(), 1u);
    EXPECT_EQ(spawner.launches[0].program, "xdg-open");
    EXPECT_EQ(spawner.launches[0].args, std::vector<std::string>{address});
}

TEST(FollowNavigation, LoadsOrRefusesEverythingElseWithoutLaunching) {
    const struct {
        std::string uri;
        bool new_window;
        bool loads;
    } cases[] = {
        {"mentorvale://localhost/index.html", false, true},
        {"about:srcdoc", false, true},
        {"http://example.com/", false, false},
        {"tel:+2348000000001", true, false},
        {"tel:+234 800", false, false},
    };
    for (const auto& c : cases) {
        RecordingSpawner spawner;
        EXPECT_EQ(follow_navigation(c.uri, c.new_window, spawner.fn()), c.loads) << c.uri;
        EXPECT_TRUE(spawner.launches.empty()) << c.uri;
    }
}

TEST(FollowNavigation, AnOpenerThatCannotStartStillLeavesThePageWhereItIs) {
    RecordingSpawner spawner;
    spawner.result = ENOENT;
    EXPECT_FALSE(follow_navigation("tel:+2348000000001", false, spawner.fn()));
    EXPECT_EQ(spawner.launches.size(), 1u);
}

}  // namespace
}  // namespace mentorvale
