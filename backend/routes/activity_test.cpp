// Activity records and the study-activity summary, over HTTP.
#include "server_fixture.hpp"

TEST_F(ServerTest, ActivityIsStoredOnceAndSummarised) {
    const Account a = sign_up("act@example.com");
    const json events = {{"events",
                          {{{"kind", "pdf"},
                            {"itemId", "doc-1"},
                            {"title", "Optics notes"},
                            {"seconds", 600},
                            {"position", 4},
                            {"total", 10},
                            {"progress", 0.4},
                            {"at", iso_time(system_now_ms())}},
                           {{"kind", "flashcards"},
                            {"itemId", "deck"},
                            {"title", "Flashcards"},
                            {"seconds", 120},
                            {"count", 12},
                            {"at", iso_time(system_now_ms())}}}}};
    Res r = call("POST", "/api/activity", events, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    r = call("POST", "/api/activity", events, a.token);  // the same batch again
    EXPECT_EQ(r.body["stored"], 0);
    r = call("GET", "/api/activity/progress", nullptr, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["pdf"]["items"], 1);
    EXPECT_EQ(r.body["pdf"]["minutes"], 10);
    EXPECT_EQ(r.body["flashcards"]["count"], 12);
    EXPECT_EQ(r.body["streak"]["current"], 1);
    EXPECT_EQ(r.body["week"]["days"].size(), 7u);
    r = call("GET", "/api/activity/resume", nullptr, a.token);
    ASSERT_EQ(r.body["items"].size(), 1u);
    EXPECT_EQ(r.body["items"][0]["itemId"], "doc-1");
}

TEST_F(ServerTest, ABatchStoresItsGoodEventsAndNamesTheRefusedOnes) {
    const Account a = sign_up("batch@example.com");
    const std::string at = iso_time(system_now_ms());
    auto event = [&](json extra) {
        json e = {{"kind", "flashcards"}, {"itemId", "deck"}, {"seconds", 60}, {"at", at}};
        e.update(extra);
        return e;
    };
    // Each bad event beside good ones, and the field its reason must name.
    const std::vector<std::pair<json, std::string>> bad = {
        {event({{"count", -1}}), "events[1].count must be a number from 0 to 100000"},
        {event({{"count", 1e12}}), "events[2].count"},
        {event({{"seconds", 90000}}), "events[3].seconds must be a number from 0 to 86400"},
        {event({{"seconds", -5}}), "events[4].seconds"},
        {event({{"progress", 1.5}}), "events[5].progress must be a number from 0 to 1"},
        {event({{"position", -3}}), "events[6].position"},
        {event({{"total", 1e15}}), "events[7].total"},
        {event({{"count", "12"}}), "events[8].count must be a number"},
        {event({{"kind", "book"}}), "events[9].kind"},
        {json{{"kind", "pdf"}}, "events[10].itemId"},
        {json(5), "events[11] must be an object"},
    };
    json events = json::array({event({{"itemId", "first"}, {"count", 12}})});
    for (const auto& [e, reason] : bad) {
        events.push_back(e);
    }
    events.push_back(event({{"itemId", "last"}, {"count", 100000}, {"progress", 1}}));
    Res r = call("POST", "/api/activity", {{"events", events}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["accepted"], 2);
    EXPECT_EQ(r.body["stored"], 2);
    ASSERT_EQ(r.body["rejected"].size(), bad.size()) << r.raw;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        const json& refusal = r.body["rejected"][i];
        EXPECT_EQ(refusal["index"], i + 1);
        EXPECT_EQ(refusal["reason"].get<std::string>().rfind(bad[i].second, 0), 0u)
            << refusal.dump();
    }
    // Only the good ones count.
    r = call("GET", "/api/activity/progress", nullptr, a.token);
    EXPECT_EQ(r.body["flashcards"]["count"], 100012);
    EXPECT_EQ(r.body["flashcards"]["sessions"], 2);
    // A batch of nothing but refusals is still answered, so the app can drop it.
    r = call("POST", "/api/activity", {{"events", {bad[0].first}}}, a.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body["stored"], 0);
    EXPECT_EQ(r.body["rejected"][0]["index"], 0);
}
