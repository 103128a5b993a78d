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
