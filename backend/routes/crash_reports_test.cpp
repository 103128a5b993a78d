// Crash reports, over HTTP.
#include "server_fixture.hpp"

TEST_F(ServerTest, CrashReportsAreTakenWithOrWithoutASession) {
    const json report = {{"message", "TypeError: x is undefined"},
                         {"stack", nullptr},
                         {"fatal", false},
                         {"source", "global"},
                         {"platform", "web"},
                         {"appVersion", "1.1.0"}};
    // This request has no Authorization header at all.
    EXPECT_EQ(raw_call("POST", "/api/crash-reports", report.dump(), {}).status, 201);
    // A token tied to no session still gets 201, and the count below shows that the report was
    // stored without an account.
    EXPECT_EQ(raw_call("POST", "/api/crash-reports", report.dump(),
                       {{"Authorization", "Bearer " + std::string(64, 'f')}})
                  .status,
              201);
    const Account a = sign_up("crash@example.com");
    EXPECT_EQ(call("POST", "/api/crash-reports", report, a.token).status, 201);
    auto c = backend->pool.acquire();
    auto st = c->prepare("SELECT COUNT(*), COUNT(account_id) FROM crash_reports");
    st.step();
    // All three reports were stored. COUNT(account_id) skips NULLs, so only the signed-in one
    // carries an account.
    EXPECT_EQ(st.integer(0), 3);
    EXPECT_EQ(st.integer(1), 1);
}
