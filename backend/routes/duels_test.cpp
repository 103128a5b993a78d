// Presence beats, over HTTP.
#include "server_fixture.hpp"

TEST_F(ServerTest, PresenceCountsRecentBeats) {
    const Account a = sign_up("p1@example.com");
    const Account b = sign_up("p2@example.com");
    Res r = call("POST", "/api/duels/presence", {{"status", "available"}}, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["online"], 1);
    EXPECT_TRUE(parse_iso_time(r.body["serverNow"]));
    r = call("POST", "/api/duels/presence", {{"status", "busy"}}, b.token);
    EXPECT_EQ(r.body["online"], 2);
    offset = 21000;
    r = call("POST", "/api/duels/presence", {{"status", "available"}}, b.token);
    EXPECT_EQ(r.body["online"], 1);
}
