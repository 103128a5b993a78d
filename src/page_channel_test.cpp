/*
 * Drives PageChannel with a fixed window, the context built from no assets, the real
 * dispatch_command as handler, and a launcher that records its first argument instead of starting
 * anything. Each call goes through send, which feeds the message to receive and captures the
 * single outcome the Reply delivers. The tests cover key checking, granted and refused shell
 * commands, the camera announcement, routing of application commands, and the text of
 * page_interface_script and make_run_key.
 */
#include "page_channel.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "test_support.hpp"

namespace mentorvale {
namespace {

// Answers with constant values, so the shell commands' results can be compared exactly.
class FixedWindow final : public WindowQueries {
  public:
    std::string title() const override { return "Mentorvale"; }
    WindowSize inner_size() const override { return {1280, 820}; }
    WindowSize outer_size() const override { return {1290, 850}; }
    WindowPosition position() const override { return {315, 115}; }
    double scale_factor() const override { return 2.0; }
    bool is_maximized() const override { return false; }
};

using testing::kNoAssets;
// Same 64-character length as a real key; same_key compares bytes only, so hex digits are not
// needed.
const std::string kKey(64, 'k');

// Members are initialized in declaration order, so context, window, launched and camera exist
// before channel, which holds references or pointers to them.
struct Fixture {
    AppContext context = build_context(kNoAssets);
    FixedWindow window;
    std::vector<std::string> launched;
    testing::FakeClock clock;
    // The camera gate is given the test clock's function in place of real time.
    CameraGate camera{clock.fn()};
    PageChannel channel{
        context,
        dispatch_command,
        CommandServices{[this](const std::string&, const std::vector<std::string>& a) {
                            // Records the first argument, the address the launcher would open, and
                            // reports success with 0; nothing is started.
                            launched.push_back(a.at(0));
                            return 0;
                        },
                        nullptr, nullptr, &camera},
        kKey,
        "main",
        window};

    // Fails the test if receive returns without answering, then returns a made-up failure so the
    // caller can still read its fields.
    CallOutcome send(const nlohmann::json& message, bool local_page = true) {
        std::optional<CallOutcome> outcome;
        channel.receive(message.dump(), local_page,
                        Reply([&](CallOutcome o) { outcome = std::move(o); }, "dropped"));
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(CallOutcome{false, nullptr, "no answer"});
    }
};

// Builds a message carrying the fixture's key, so only the command and its arguments vary.
nlohmann::json call(const std::string& command, nlohmann::json args = nlohmann::json::object()) {
    return {{"key", kKey}, {"command", command}, {"args", std::move(args)}};
}

TEST(PageChannel, RefusesCallsWithoutTheRunsKey) {
    Fixture f;
    // Covers a missing key, a wrong key of the right length, a key one character short, a numeric
    // key, and messages that are not objects; each gets the foreign-caller text.
    for (const nlohmann::json& message :
         {nlohmann::json{{"command", "open_external_url"}, {"args", {{"url", "https://a"}}}},
          nlohmann::json{{"key", std::string(64, 'x')},
                         {"command", "open_external_url"},
                         {"args", {{"url", "https://a"}}}},
          nlohmann::json{{"key", kKey.substr(1)}, {"command", "core:app|name"}},
          nlohmann::json{{"key", 42}, {"command", "core:app|name"}}, nlohmann::json("text"),
          nlohmann::json::array()}) {
        const CallOutcome out = f.send(message);
        EXPECT_FALSE(out.ok) << message;
        EXPECT_EQ(out.error, "This page may not call the desktop host.");
    }
    std::optional<CallOutcome> raw;
    // Text that is not JSON at all goes straight to receive, since send always dumps valid JSON.
    f.channel.receive("{not json", true, Reply([&](CallOutcome o) { raw = o; }, "dropped"));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->error, "This page may not call the desktop host.");
    // None of the refused calls reached the launcher.
    EXPECT_TRUE(f.launched.empty());
}

// The expected values come from the identity built into the context and from FixedWindow's
// constants.
TEST(PageChannel, AnswersGrantedShellCommands) {
    Fixture f;
    const struct {
        const char* command;
        nlohmann::json value;
    } cases[] = {
        {"core:app|name", "Mentorvale"},
        {"core:app|identifier", "com.mentorvale.desktop"},
        {"core:app|version", "1.1.0"},
        {"core:window|title", "Mentorvale"},
        {"core:window|inner_size", {{"width", 1280}, {"height", 820}}},
        {"core:window|outer_size", {{"width", 1290}, {"height", 850}}},
        {"core:window|position", {{"x", 315}, {"y", 115}}},
        {"core:window|scale_factor", 2.0},
        {"core:window|is_maximized", false},
    };
    for (const auto& c : cases) {
        const CallOutcome out = f.send(call(c.command));
        EXPECT_TRUE(out.ok) << c.command << ": " << out.error;
        EXPECT_EQ(out.value, c.value) << c.command;
    }
}

TEST(PageChannel, RefusesShellCommandsOutsideThePermissionList) {
    Fixture f;
    // These commands are not granted to the main window, so they are refused before any command
    // code runs.
    for (const char* command :
         {"core:window|set_title", "core:window|close", "core:webview|print"}) {
        const CallOutcome out = f.send(call(command));
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, "This command is not allowed by the window's permissions.") << command;
    }
    // A shell command from an outside page gets the permission text, not the foreign-caller text,
    // because shell commands are routed before the local-page test.
    const CallOutcome outside = f.send(call("core:app|name"), /*local_page=*/false);
    EXPECT_EQ(outside.error, "This command is not allowed by the window's permissions.");
}

TEST(PageChannel, LetsTheApplicationsPageAnnounceItsCameraRequest) {
    constexpr MediaRequest kCamera{.video = true, .app_page = true};
    Fixture f;
    // An outside page's announcement is refused and leaves the gate unchanged, so its decide still
    // says no.
    const CallOutcome outside = f.send(call("core:camera|request_access"), /*local_page=*/false);
    EXPECT_EQ(outside.error, "This command is not allowed by the window's permissions.");
    EXPECT_FALSE(f.camera.decide(kCamera)) << "an outside page's word counts for nothing";

    // From the application's page the announcement resolves with null and arms the gate, so the
    // same request is now granted.
    const CallOutcome announced = f.send(call("core:camera|request_access"));
    EXPECT_TRUE(announced.ok) << announced.error;
    EXPECT_TRUE(announced.value.is_null());
    EXPECT_TRUE(f.camera.decide(kCamera));

    const AppContext context = build_context(kNoAssets);
    const FixedWindow window;
    // Default CommandServices has no camera gate, so the command is rejected with the no-camera
    // text instead of resolving.
    const PageChannel without_camera(context, dispatch_command, CommandServices{}, kKey, "main",
                                     window);
    std::optional<CallOutcome> out;
    without_camera.receive(call("core:camera|request_access").dump(), true,
                           Reply([&](CallOutcome o) { out = std::move(o); }, "dropped"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->error, "This window cannot open the camera.");
}

TEST(PageChannel, RoutesApplicationCommandsToTheHandler) {
    Fixture f;
    // The https address reaches the recording launcher exactly once.
    const CallOutcome opened = f.send(call("open_external_url", {{"url", "https://example.org"}}));
    EXPECT_TRUE(opened.ok) << opened.error;
    EXPECT_TRUE(opened.value.is_null());
    EXPECT_EQ(f.launched, std::vector<std::string>{"https://example.org"});

    // Plain http is refused by the handler itself, with its own text.
    const CallOutcome refused = f.send(call("open_external_url", {{"url", "http://example.org"}}));
    EXPECT_EQ(refused.error, "Only secure HTTPS links can be opened externally.");

    // Command names are matched exactly, so a change of case falls through to the unknown-command
    // text.
    const CallOutcome unknown = f.send(call("Open_External_Url", {{"url", "https://example.org"}}));
    EXPECT_EQ(unknown.error, "The desktop host has no command \"Open_External_Url\".");

    // With no args the channel passes an empty object, and the handler reports the url argument as
    // missing.
    const CallOutcome no_args = f.send({{"key", kKey}, {"command", "open_external_url"}});
    EXPECT_EQ(no_args.error,
              "Command \"open_external_url\" got a bad \"url\" argument: it is missing.");

    // An outside document that somehow holds the key still cannot reach the host's commands.
    const CallOutcome outside =
        f.send(call("open_external_url", {{"url", "https://example.org"}}), /*local_page=*/false);
    EXPECT_EQ(outside.error, "This page may not call the desktop host.");
    // Only the first call launched anything: the refused, unknown, argument-less and outside calls
    // added nothing.
    EXPECT_EQ(f.launched.size(), 1u);
}

TEST(PageInterfaceScript, CarriesTheKeyAndHandlerAsSafeLiterals) {
    // The key holds a quote and a closing script tag, to show both are escaped rather than ending
    // the string or the script.
    const std::string script = page_interface_script("ab\"c</script>", "mentorvale");
    // The key is held as its JSON text ("ab\"c</script>" as JSON), itself a script string.
    const std::string key_json = nlohmann::json(std::string("ab\"c</script>")).dump();
    EXPECT_NE(script.find("const keyJson = " + nlohmann::json(key_json).dump() + ";"),
              std::string::npos);
    // The key must never be passed to stringify inside an object, where the page's own toJSON
    // methods could be handed it.
    EXPECT_EQ(script.find("stringify({ key"), std::string::npos);
    EXPECT_NE(script.find("handlers[\"mentorvale\"]"), std::string::npos);
    EXPECT_NE(script.find("__MENTORVALE__"), std::string::npos);

    // Two fresh keys must each have 64 lowercase hex digits and differ from each other.
    const std::string a = make_run_key();
    const std::string b = make_run_key();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace mentorvale
