#include "commands.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace mentorvale {
namespace {

using testing::FakeClock;
using testing::Launch;
using testing::RecordingSpawner;

// A page call whose outcome the test can read.
struct Call {
    std::optional<CallOutcome> outcome;
    Reply reply{[this](CallOutcome o) { outcome = std::move(o); }, "dropped"};
};

// An accepted address reaches xdg-open as its one argument; a refused one launches nothing.
template <typename Open>
void expect_opened_alone(Open open, const std::string& url, bool accepted,
                         std::string_view refusal) {
    RecordingSpawner spawner;
    const auto error = open(url, spawner.fn());
    if (accepted) {
        EXPECT_FALSE(error.has_value()) << url;
        ASSERT_EQ(spawner.launches.size(), 1u) << url;
        EXPECT_EQ(spawner.launches[0].program, "xdg-open");
        EXPECT_EQ(spawner.launches[0].args, std::vector<std::string>{url});
    } else {
        EXPECT_EQ(error, refusal) << url;
        EXPECT_TRUE(spawner.launches.empty()) << url;
    }
}

TEST(OpenExternalUrl, AcceptsSecureAddressesAndPlainHttpToThisComputerOnly) {
    const struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"https://", true},
        {"https://example.org/a?b=c#d", true},
        {"https://example.org/with space", true},
        {"HTTPS://example.org", false},
        {"Https://example.org", false},
        {"http://example.org", false},
        {"mailto:help@example.org", false},
        {"", false},
        {"https:/", false},
        {"https://example.org\n", false},
        {"https://example.org/\r\nX-Injected: 1", false},
        {" https://example.org", false},
        // The local backend's pages: plain http, but only to this computer's own names.
        {"http://127.0.0.1:4780/privacy", true},
        {"http://localhost:4780/terms?x=1#top", true},
        {"http://[::1]:4780/media/notes.pdf", true},
        {"http://localhost", true},
        {"http://127.0.0.1:65535", true},
        {"http://127.0.0.1:65536/", false},
        {"http://127.0.0.1:/", false},
        {"http://127.0.0.1:47a0/", false},
        {"http://127.0.0.2/", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://localhost.example.org/", false},
        {"http://localhostexample.org/", false},
        {"http://127.0.0.1@example.org/", false},
        {"http://127.0.0.1:4780@example.org/", false},
        {"http://student@127.0.0.1/", false},
        {"http://LOCALHOST/", false},
        {"HTTP://127.0.0.1/", false},
        {"http://[::1]:4780/\nX-Injected: 1", false},
    };
    for (const auto& c : cases) {
        expect_opened_alone(open_external_url, c.url, c.accepted,
                            "Only secure HTTPS links can be opened externally.");
    }
}

TEST(OpenExternalUrl, ReportsALauncherThatCannotStart) {
    RecordingSpawner spawner;
    spawner.result = ENOENT;
    EXPECT_EQ(open_external_url("https://example.org", spawner.fn()),
              "Could not open the browser: No such file or directory");
}

TEST(DispatchCommand, OpensTheAddressAndResolvesWithNull) {
    RecordingSpawner spawner;
    Call call;
    EXPECT_TRUE(
        dispatch_command({"open_external_url", {{"url", "https://example.org"}}, call.reply},
                         {spawner.fn(), nullptr}));
    ASSERT_TRUE(call.outcome);
    EXPECT_TRUE(call.outcome->ok);
    EXPECT_TRUE(call.outcome->value.is_null());
    ASSERT_EQ(spawner.launches.size(), 1u);
}

TEST(DispatchCommand, RejectsBadUrlArgumentsWithoutLaunching) {
    const struct {
        nlohmann::json args;
        std::string error;
    } cases[] = {
        {nlohmann::json::object(),
         "Command \"open_external_url\" got a bad \"url\" argument: it is missing."},
        {nullptr, "Command \"open_external_url\" got a bad \"url\" argument: it is missing."},
        {{{"url", 5}},
         "Command \"open_external_url\" got a bad \"url\" argument: expected a string, got a "
         "number."},
        {{{"url", nullptr}},
         "Command \"open_external_url\" got a bad \"url\" argument: expected a string, got null."},
        {{{"url", {"https://a"}}},
         "Command \"open_external_url\" got a bad \"url\" argument: expected a string, got an "
         "array."},
        {{{"url", "http://example.org"}}, "Only secure HTTPS links can be opened externally."},
    };
    for (const auto& c : cases) {
        RecordingSpawner spawner;
        Call call;
        EXPECT_TRUE(
            dispatch_command({"open_external_url", c.args, call.reply}, {spawner.fn(), nullptr}));
        ASSERT_TRUE(call.outcome) << c.args;
        EXPECT_FALSE(call.outcome->ok);
        EXPECT_EQ(call.outcome->error, c.error);
        EXPECT_TRUE(spawner.launches.empty());
    }
}

TEST(OpenHandlerUrl, HandsOnlyCheckedMailAndPhoneAddressesToTheOpenerAsOneArgument) {
    const struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"mailto:support@mentorvale.app?subject=Hi&body=$(id)%20`x`", true},
        {"tel:+2348000000001", true},
        {"mailto:a b@example.com", false},
        {"tel:+234 800", false},
        {"https://example.org/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        expect_opened_alone(open_handler_url, c.url, c.accepted, kNotAHandlerAddressText);
    }
}

TEST(OpenHandlerUrl, ReportsALauncherThatCannotStart) {
    RecordingSpawner spawner;
    spawner.result = ENOENT;
    EXPECT_EQ(open_handler_url("tel:+2348000000001", spawner.fn()),
              "Could not hand the address to the desktop: No such file or directory");
}

TEST(DispatchCommand, StartsTheOpenerAtMostOnceASecondWhicheverCommandAsks) {
    using std::chrono::milliseconds;
    FakeClock clock;
    OpenerRateLimit limit(clock.fn());
    RecordingSpawner spawner;
    const CommandServices services{spawner.fn(), nullptr, &limit};
    const struct {
        milliseconds after;  // since the call before
        std::string command;
        std::string url;
        std::optional<std::string_view> error;
    } calls[] = {
        {milliseconds(0), "open_external_url", "https://example.org/first", std::nullopt},
        {milliseconds(500), "open_handler_url", "mailto:held@example.org", kOpenerBusyText},
        {milliseconds(0), "open_external_url", "https://example.org/held", kOpenerBusyText},
        // A bad address gets its own answer, held back or not.
        {milliseconds(0), "open_handler_url", "mailto:a b@example.org", kNotAHandlerAddressText},
        {milliseconds(0), "open_external_url", "http://example.org/", kInsecureLinkText},
        {milliseconds(500), "open_handler_url", "tel:+2348000000001", std::nullopt},
        {milliseconds(999), "open_handler_url", "tel:+2348000000002", kOpenerBusyText},
        {milliseconds(1), "open_external_url", "https://example.org/third", std::nullopt},
    };
    ::testing::internal::CaptureStderr();
    for (const auto& c : calls) {
        clock.now += c.after;
        Call call;
        EXPECT_TRUE(dispatch_command({c.command, {{"url", c.url}}, call.reply}, services));
        ASSERT_TRUE(call.outcome) << c.url;
        EXPECT_EQ(call.outcome->ok, !c.error) << c.url;
        EXPECT_EQ(call.outcome->error, c.error.value_or("")) << c.url;
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> launched;
    for (const Launch& launch : spawner.launches) {
        launched.push_back(launch.args.at(0));
    }
    EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/first", "tel:+2348000000001",
                                                  "https://example.org/third"}));
    // Each call held back is logged, never with its address.
    EXPECT_NE(log.find("dropped a call to open_handler_url"), std::string::npos) << log;
    EXPECT_NE(log.find("dropped a call to open_external_url"), std::string::npos) << log;
    for (const char* address : {"held", "+2348000000002"}) {
        EXPECT_EQ(log.find(address), std::string::npos) << log;
    }
}

TEST(DispatchCommand, LeavesOtherNamesUnhandledAndUnanswered) {
    for (const char* name :
         {"Open_External_Url", "open_external_url ", "OPEN_EXTERNAL_URL", "", "log"}) {
        RecordingSpawner spawner;
        Call call;
        Reply keep = call.reply;  // the shell keeps its own handle on the call
        EXPECT_FALSE(dispatch_command({name, {{"url", "https://example.org"}}, call.reply},
                                      {spawner.fn(), nullptr}))
            << name;
        EXPECT_FALSE(keep.answered()) << name;
        EXPECT_TRUE(spawner.launches.empty());
    }
}

class FakeCredentials final : public CredentialStore {
  public:
    std::map<std::string, std::string> items;
    std::optional<std::string> failure;

    void get(const std::string& name, Callback done) override {
        if (failure)
            return done({false, std::nullopt, *failure});
        auto it = items.find(name);
        done({true, it == items.end() ? std::nullopt : std::optional(it->second), {}});
    }
    void set(const std::string& name, const std::string& value, Callback done) override {
        if (failure)
            return done({false, std::nullopt, *failure});
        items[name] = value;
        done({});
    }
    void remove(const std::string& name, Callback done) override {
        if (failure)
            return done({false, std::nullopt, *failure});
        items.erase(name);
        done({});
    }
};

CallOutcome run(const std::string& name, nlohmann::json args, CredentialStore* store) {
    Call call;
    RecordingSpawner spawner;
    EXPECT_TRUE(dispatch_command({name, std::move(args), call.reply}, {spawner.fn(), store}));
    EXPECT_TRUE(call.outcome) << name;
    return call.outcome.value_or(CallOutcome{false, nullptr, "no answer"});
}

TEST(CredentialCommands, StoreReadAndDeleteTheTwoTokens) {
    FakeCredentials store;
    EXPECT_TRUE(run("credential_get", {{"name", "userToken"}}, &store).value.is_null());
    EXPECT_TRUE(run("credential_set", {{"name", "userToken"}, {"value", "abc"}}, &store).ok);
    EXPECT_TRUE(run("credential_set", {{"name", "refreshToken"}, {"value", "r"}}, &store).ok);
    EXPECT_EQ(run("credential_get", {{"name", "userToken"}}, &store).value, "abc");
    EXPECT_TRUE(run("credential_delete", {{"name", "userToken"}}, &store).ok);
    EXPECT_TRUE(run("credential_get", {{"name", "userToken"}}, &store).value.is_null());
    EXPECT_EQ(store.items.at("refreshToken"), "r");
}

TEST(CredentialCommands, RefuseOtherNamesBadArgumentsAndAMissingStore) {
    FakeCredentials store;
    const struct {
        std::string command;
        nlohmann::json args;
        std::string error;
    } cases[] = {
        {"credential_get",
         {{"name", "password"}},
         "Command \"credential_get\" got a bad \"name\" argument: only \"userToken\" and "
         "\"refreshToken\" are kept."},
        {"credential_set",
         {{"name", "USERTOKEN"}, {"value", "x"}},
         "Command \"credential_set\" got a bad \"name\" argument: only \"userToken\" and "
         "\"refreshToken\" are kept."},
        {"credential_delete", nlohmann::json::object(),
         "Command \"credential_delete\" got a bad \"name\" argument: it is missing."},
        {"credential_set",
         {{"name", "userToken"}},
         "Command \"credential_set\" got a bad \"value\" argument: it is missing."},
        {"credential_set",
         {{"name", "userToken"}, {"value", 7}},
         "Command \"credential_set\" got a bad \"value\" argument: expected a string, got a "
         "number."},
    };
    for (const auto& c : cases) {
        const CallOutcome outcome = run(c.command, c.args, &store);
        EXPECT_FALSE(outcome.ok) << c.command << " " << c.args;
        EXPECT_EQ(outcome.error, c.error);
    }
    EXPECT_TRUE(store.items.empty());

    const CallOutcome missing = run("credential_get", {{"name", "userToken"}}, nullptr);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "The desktop credential store is not available.");

    store.failure = "The desktop credential store is not available: no Secret Service";
    const CallOutcome failed =
        run("credential_set", {{"name", "userToken"}, {"value", "v"}}, &store);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, *store.failure);
}

TEST(Reply, SettlesOnceAndRejectsWhenDroppedUnanswered) {
    std::vector<CallOutcome> seen;
    {
        Reply reply([&](CallOutcome o) { seen.push_back(o); }, "gone");
        reply.resolve("first");
        reply.reject("second");
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].value, "first");

    seen.clear();
    {
        Reply reply([&](CallOutcome o) { seen.push_back(o); }, "gone");
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].ok);
    EXPECT_EQ(seen[0].error, "gone");
}

}  // namespace
}  // namespace mentorvale
