/*
 * Checks the navigation policy as tables of cases. Each case feeds decide_navigation a request and
 * compares the verdict by name, so a failure prints readable verdicts along with the address,
 * frame and window flags. The groups cover the top frame staying on the application's origin,
 * frames loading only blank, srcdoc and non-empty https addresses, and mail and phone addresses
 * handed on only from the top frame. They also cover new windows always being refused, the
 * frame-agnostic answer, and the opener's rate limit, driven by a clock the test advances by hand.
 */
#include "navigation_policy.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace mentorvale {
namespace {

using testing::FakeClock;

using V = NavigationVerdict;

// Turns a verdict into text so EXPECT_STREQ shows names rather than enum numbers when a case
// fails.
const char* name(V verdict) {
    switch (verdict) {
        case V::allow:
            return "allow";
        case V::hand_to_opener:
            return "hand_to_opener";
        case V::refuse:
            return "refuse";
    }
    // Reached only for a value outside the three enumerators; it keeps the function returning on
    // every path.
    return "?";
}

// One row of a table: the address, which frame asks, whether a new window is wanted, and the
// verdict expected.
struct Case {
    std::string uri;
    bool main_frame;
    bool new_window;
    V expected;
};

// Runs every row and keeps going after a mismatch, so one test reports all failing addresses at
// once.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The request's string_view points into c.uri, which lives for the whole call.
        EXPECT_STREQ(name(decide_navigation({c.uri, c.main_frame, c.new_window})), name(c.expected))
            << c.uri << (c.main_frame ? " (main frame)" : " (frame)")
            << (c.new_window ? " (new window)" : "");
    }
}

// Addresses that start with the origin but continue into a longer host, a port or a user part are
// refused, as are other schemes and the empty string; the bare origin and ones followed by /, ? or
// # pass.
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

TEST(DecideNavigation, HandsCheckedMailAndPhoneAddressesToTheOpenerFromTheTopFrameOnly) {
    // "mailto:" is 7 characters, so this is exactly kMaxOpenerAddress long (2048) and is accepted;
    // the row adding one more "a" makes 2049 and is refused.
    const std::string longest_mail = "mailto:" + std::string(kMaxOpenerAddress - 7, 'a');
    // Likewise "tel:" is 4 characters plus 2044 digits, reaching the limit exactly.
    const std::string longest_phone = "tel:" + std::string(kMaxOpenerAddress - 4, '1');
    // Rows include control characters, a non-ASCII byte pair, an upper-case scheme, and phone
    // numbers with a misplaced plus, spaces or percent-encoding, each refused; the NUL row passes
    // an explicit length of 22 so the bytes after "com" survive construction.
    const struct {
        std::string uri;
        bool address;  // a checked address, which the top frame hands on
    } cases[] = {
        {"mailto:support@mentorvale.app?subject=Hi", true},
        {"mailto:?subject=Hi%20there&body=line%0Aline", true},
        {longest_mail, true},
        {longest_mail + "a", false},
        {"mailto:a b@example.com", false},
        {"mailto:a@example.com\n", false},
        {"mailto:a@example.com\r\nBcc: x", false},
        {"mailto:a@example.com\t", false},
        {std::string("mailto:a@example.com\0x", 22), false},
        {"mailto:a@example.com\x7f", false},
        {"mailto:caf\xc3\xa9@example.com", false},
        {"MAILTO:a@example.com", false},
        {"tel:+2348000000001", true},
        {"tel:0800-123-4567", true},
        {longest_phone, true},
        {longest_phone + "1", false},
        {"tel:", false},
        {"tel:+", false},
        {"tel:--", false},
        {"tel:123+4", false},
        {"tel:++234", false},
        {"tel:123 456", false},
        {"tel:%2B234", false},
        {"tel:123;ext=4", false},
        {"tel:123\n", false},
    };
    // Each address is tried twice: from the top frame it is handed on only when checked, from any
    // other frame it is always refused.
    for (const auto& c : cases) {
        check({
            {c.uri, true, false, c.address ? V::hand_to_opener : V::refuse},
            // A frame, sandboxed or not, hands nothing to the desktop.
            {c.uri, false, false, V::refuse},
        });
    }
}

// The new-window flag is checked before anything else, so even the application's own page or a
// checked mail address is refused.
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

// Trace for a mail address: the top-frame verdict is hand_to_opener and the frame verdict is
// refuse; they differ and neither is allow, so the answer is refuse.
TEST(DecideNavigationInAnyFrame, AllowsWhatEitherFrameMayLoadAndNothingElse) {
    const struct {
        std::string uri;
        bool new_window;
        V expected;
    } cases[] = {
        {"mentorvale://localhost/index.html", false, V::allow},
        {"https://www.youtube.com/embed/abc123", false, V::allow},
        {"about:srcdoc", false, V::allow},
        // Which frame asks is not known, and a frame may not hand on an address.
        {"mailto:support@mentorvale.app", false, V::refuse},
        {"tel:+2348000000001", false, V::refuse},
        {"http://example.com/", false, V::refuse},
        {"file:///etc/passwd", false, V::refuse},
        {"mentorvale://evil/", false, V::refuse},
        {"https://example.com/", true, V::refuse},
        {"mentorvale://localhost/index.html", true, V::refuse},
    };
    for (const auto& c : cases) {
        // A new window makes both verdicts refuse, so even the application's own address is
        // refused here.
        EXPECT_STREQ(name(decide_navigation_in_any_frame(c.uri, c.new_window)), name(c.expected))
            << c.uri << (c.new_window ? " (new window)" : "");
    }
}

// The clock only moves when the loop adds to clock.now, so each step's elapsed time is exact.
TEST(OpenerRateLimit, LetsOneLaunchThroughASecondCountedFromTheLastOneLetThrough) {
    using std::chrono::milliseconds;
    FakeClock clock;
    OpenerRateLimit limit(clock.fn());
    const struct {
        milliseconds after;  // since the step before
        // Running times are 0, 0, 999, 1000, 1400, 1800, 2000 and 7000 ms. At 1000 the gap from
        // the launch at 0 equals the interval, which is not less than it, so it passes; 1400 and
        // 1800 are measured from 1000, which lets 2000 through.
        bool admitted;
    } steps[] = {
        {milliseconds(0), true},     // the first launch
        {milliseconds(0), false},    // at once after it
        {milliseconds(999), false},  // just inside its second
        {milliseconds(1), true},     // a second after it
        {milliseconds(400), false},  // held back ones do not move the second on...
        {milliseconds(400), false},
        {milliseconds(200), true},   // ...so the next second starts from the last launch
        {milliseconds(5000), true},  // a long pause
    };
    // Total time so far, kept only for the failure message.
    milliseconds at{0};
    for (const auto& step : steps) {
        at += step.after;
        clock.now += step.after;
        EXPECT_EQ(limit.admit(), step.admitted) << "at " << at.count() << " ms";
    }
}

}  // namespace
}  // namespace mentorvale
