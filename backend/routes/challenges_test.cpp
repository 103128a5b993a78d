// The weekly challenge, over HTTP.
#include "server_fixture.hpp"

TEST_F(ServerTest, NoWeeklyChallengeRunsYet) {
    const Account a = sign_up("challenge@example.com");
    for (const char* path : {"/api/challenges/current", "/challenges/current"}) {
        const Res r = call("GET", path, nullptr, a.token);
        ASSERT_EQ(r.status, 200) << path << r.raw;
        EXPECT_EQ(r.body, json::parse(R"({"challenge": null, "mine": null})")) << path;
        EXPECT_EQ(call("GET", path).status, 401) << path;
    }
}
