// /users/profile: a PUT changes only the fields it names.
#include "server_fixture.hpp"

// The first PUT sets name and phone, and its reply shows pushOptOut at its default of false. Each
// later PUT carries only pushOptOut, true and then false, and a GET after each one shows name and
// phone unchanged.
TEST_F(ServerTest, TheNewsAndOffersSwitchKeepsTheRestOfTheProfile) {
    const Account a = sign_up("switch@example.com");
    Res r =
        call("PUT", "/api/users/profile", {{"name", "Ada Obi"}, {"phone", "08031234567"}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["pushOptOut"], false);
    for (const bool off : {true, false}) {
        r = call("PUT", "/api/users/profile", {{"pushOptOut", off}}, a.token);
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_EQ(r.body["pushOptOut"], off);
        const Res stored = call("GET", "/api/users/profile", nullptr, a.token);
        EXPECT_EQ(stored.body["pushOptOut"], off);
        EXPECT_EQ(stored.body["name"], "Ada Obi");
        EXPECT_EQ(stored.body["phone"], "08031234567");
    }
}
