// The remote settings the app reads, over HTTP and against the core with other settings.
#include "chat_client.hpp"
#include "server_fixture.hpp"

// The fixture's clock runs `offset` ahead of the machine, so serverNow must fall between two
// machine readings shifted by that same offset. A route that read the machine clock directly would
// land three days short and fail both bounds.
TEST_F(ServerTest, CountdownAnswersTheExamTimeOnTheServersClock) {
    offset = 3 * 86400000LL;  // the server's clock runs ahead of the machine's
    // Each path is checked with and without the /api prefix. No token is sent, so both must answer
    // a caller who is not signed in.
    for (const char* path : {"/api/settings/jamb-countdown", "/settings/jamb-countdown"}) {
        const auto before = system_now_ms() + offset;
        const Res r = call("GET", path);  // guests get it too
        const auto after = system_now_ms() + offset;
        ASSERT_EQ(r.status, 200) << path << r.raw;
        const json& c = r.body;
        EXPECT_EQ(c["enabled"], true);
        EXPECT_EQ(c["examAt"], "2027-04-24T07:00:00.000Z");
        EXPECT_TRUE(c["startAt"].is_null());
        EXPECT_EQ(c["label"], "UTME");
        EXPECT_EQ(c["style"], "tiles");
        EXPECT_TRUE(c["messages"].is_null());
        const std::string now = c["serverNow"];
        EXPECT_EQ(now.size(), 24u) << now;  // milliseconds and the zone
        const auto at = parse_iso_time(now);
        ASSERT_TRUE(at) << now;
        EXPECT_GE(*at, before);
        EXPECT_LE(*at, after);
    }
}

// Each case gets its own Backend on a fresh database file with a fixed clock, so serverNow is the
// same constant in both. Only the listed fields are compared; the fields that never change were
// covered by the test above.
TEST_F(ServerTest, CountdownFollowsItsSettings) {
    struct Case {
        std::optional<std::int64_t> exam_at;
        std::string style;
        json expected;
    };
    // The second case sets the exam time with a +01:00 offset, and the reply carries it in UTC one
    // hour earlier. The route therefore formats the stored milliseconds, not the text they were
    // set from.
    const std::vector<Case> cases = {
        {std::nullopt, "tiles", {{"enabled", false}, {"examAt", nullptr}, {"style", "tiles"}}},
        {parse_iso_time("2026-05-02T08:30:00+01:00"),
         "calendar",
         {{"enabled", true}, {"examAt", "2026-05-02T07:30:00.000Z"}, {"style", "calendar"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        Settings s;
        // The numbered file name keeps the two Backends from sharing a database.
        s.database = dir / ("countdown-" + std::to_string(++n) + ".db");
        s.mailbox = dir / "mailbox";
        s.fast_hashing = true;
        s.threads = 1;
        s.seed = false;
        s.exam_at_ms = c.exam_at;
        s.countdown_style = c.style;
        // The clock always returns 1700000000000 ms, which iso_time must write as the serverNow
        // text checked below.
        Backend b(s, Clock{[] { return std::int64_t{1700000000000}; }});
        Request req;
        req.method = "GET";
        req.path = "/api/settings/jamb-countdown";
        const Reply r = b.handle(req);
        ASSERT_EQ(r.status, 200) << n;
        // Only the expected fields are checked, so the first case passes whatever the other fields
        // hold.
        for (const auto& [field, value] : c.expected.items()) {
            EXPECT_EQ(r.body[field], value) << n << " " << field;
        }
        EXPECT_EQ(r.body["serverNow"], "2023-11-14T22:13:20.000Z") << n;
    }
}

// The fixture's defaults are checked on both paths first. Then a Backend with its own
// SupportContact must replace all three configured fields. whatsappUrl stays null in every case
// because the route never fills it.
TEST_F(ServerTest, SupportContactIsServedToEveryoneWithItsSampleDefaults) {
    for (const char* path : {"/api/settings/support", "/settings/support"}) {
        const Res r = call("GET", path);
        ASSERT_EQ(r.status, 200) << path << r.raw;
        EXPECT_EQ(r.body, json({{"whatsappNumber", "2348000000001"},
                                {"whatsappUrl", nullptr},
                                {"email", "support@mentorvale.app"},
                                {"hours", "Mon–Sat, 8am–8pm"}}));
    }
    Settings s;
    s.database = dir / "support.db";
    s.mailbox = dir / "mailbox";
    s.fast_hashing = true;
    s.threads = 1;
    s.seed = false;
    // The SupportContact fields are given in the order number, email, hours, matching the fields
    // the reply is checked against.
    s.support = SupportContact{"2348099990000", "help@example.org", "Weekdays"};
    Backend b(s);
    Request req;
    req.method = "GET";
    req.path = "/api/settings/support";
    const Reply r = b.handle(req);
    EXPECT_EQ(r.body, json({{"whatsappNumber", "2348099990000"},
                            {"whatsappUrl", nullptr},
                            {"email", "help@example.org"},
                            {"hours", "Weekdays"}}));
}

TEST_F(ServerTest, WithoutAChatServiceTheServerSaysItAnswersTheBotItself) {
    for (const char* path : {"/api/settings/ai-service", "/settings/ai-service"}) {
        const Res r = call("GET", path);  // guests are told too
        ASSERT_EQ(r.status, 200) << path << r.raw;
        EXPECT_EQ(r.body, json({{"chatService", nullptr}})) << path;
    }
    // A configured address without the service behind it (no socket layer to call it from) is
    // not named: students are told who answers, not what was once set.
    Settings s;
    // This Backend gets a chat address and model but no chat client. ai_service only looks at
    // app.chat, so it must still answer null.
    s.database = dir / "ai-service.db";
    s.mailbox = dir / "mailbox";
    s.fast_hashing = true;
    s.threads = 1;
    s.seed = false;
    s.chat_url = "https://api.example.com";
    s.chat_model = "model-1";
    Backend b(s);
    Request req;
    req.method = "GET";
    req.path = "/api/settings/ai-service";
    EXPECT_EQ(b.handle(req).body, json({{"chatService", nullptr}}));
}

// The host keeps any port but drops the scheme and path. The third case shows the port surviving
// while /proxy is removed.
TEST(ChatServiceHost, IsTheAddressesHostAndPortWithoutItsPath) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://api.example.com", "api.example.com"},
        {"https://llm.example.org/v1beta/openai", "llm.example.org"},
        {"http://127.0.0.1:8080/proxy", "127.0.0.1:8080"},
    };
    for (const auto& [address, host] : cases) {
        EXPECT_EQ(chat_service_host(address), host) << address;
    }
}
