// Accounts, sessions, e-mailed codes and the profile, over HTTP.
#include "server_fixture.hpp"

TEST_F(ServerTest, SignUpCodeSignInProfileAndDeletion) {
    const std::string email = "ada@example.com";
    Res r = call("POST", "/api/auth/register",
                 {{"name", " Ada Obi "},
                  {"email", " Ada@Example.com"},
                  {"password", "password-1"},
                  {"referralCode", "FRIEND1"}});
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(r.body["emailSent"], true);
    // A second sign-up with the same e-mail, in lower case, is refused with 409.
    EXPECT_EQ(call("POST", "/api/auth/register",
                   {{"name", "Again"}, {"email", email}, {"password", "password-2"}})
                  .status,
              409);

    // Not verified yet: sign-in is refused with a reason the form understands.
    r = call("POST", "/api/auth/login", {{"email", email}, {"password", "password-1"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.body["code"], "EMAIL_NOT_VERIFIED");

    // The code is read through code_for; it is six characters long.
    const std::string code = code_for(email);
    ASSERT_EQ(code.size(), 6u);
    r = call("POST", "/api/auth/verify", {{"email", email}, {"otp", code}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["user"]["name"], "Ada Obi");
    // A code works once: the same code sent again is refused with 400.
    EXPECT_EQ(call("POST", "/api/auth/verify", {{"email", email}, {"otp", code}}).status, 400);

    // The e-mail matches in any case. A wrong password answers 401, while an e-mail with no
    // account answers 404.
    r = call("POST", "/api/auth/login", {{"email", "ADA@example.com"}, {"password", "wrong-one"}});
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body["code"], "INVALID_CREDENTIALS");
    EXPECT_EQ(call("POST", "/api/auth/login",
                   {{"email", "nobody@example.com"}, {"password", "password-1"}})
                  .status,
              404);
    r = call("POST", "/api/auth/login", {{"email", email}, {"password", "password-1"}});
    ASSERT_EQ(r.status, 200);
    std::string token = r.body["accessToken"];
    // Sign-in returns a 64-character token under both accessToken and token.
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(r.body["token"], token);

    r = call("GET", "/api/users/profile", nullptr, token);
    ASSERT_EQ(r.status, 200);
    // Every profile field is present even before it is set.
    for (const char* field : {"name", "fullName", "email", "phone", "valeCharacter", "pushOptOut",
                              "studyMotivation", "weakSubjects", "onboardingCompletedAt"}) {
        EXPECT_TRUE(r.body.contains(field)) << field;
    }
    EXPECT_EQ(r.body["email"], email);
    EXPECT_EQ(r.body["pushOptOut"], false);

    // PUT merges: what it is not given stays.
    r = call("PUT", "/api/users/profile", {{"name", "Ada O."}, {"phone", "08030000000"}}, token);
    ASSERT_EQ(r.status, 200) << r.raw;
    r = call("PUT", "/api/users/profile",
             {{"pushOptOut", true},
              {"studyMotivation", "admission"},
              {"weakSubjects", {"Physics", "Chemistry"}},
              {"valeCharacter", "calm"},
              {"onboardingCompletedAt", "2026-01-02T03:04:05.000Z"},
              {"email", "changed@example.com"}},
             token);
    ASSERT_EQ(r.status, 200) << r.raw;
    r = call("GET", "/api/users/profile", nullptr, token);
    EXPECT_EQ(r.body["name"], "Ada O.");
    EXPECT_EQ(r.body["phone"], "08030000000");
    EXPECT_EQ(r.body["pushOptOut"], true);
    EXPECT_EQ(r.body["weakSubjects"], json({"Physics", "Chemistry"}));
    EXPECT_EQ(r.body["valeCharacter"], "calm");
    // The email sent in the PUT is ignored: the profile keeps the address the account signed up
    // with.
    EXPECT_EQ(r.body["email"], email);

    // A wrong current password is a 400: the session goes on.
    r = call("POST", "/api/auth/change-password",
             {{"currentPassword", "nope-nope"}, {"newPassword", "password-2"}}, token);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "WRONG_PASSWORD");
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, token).status, 200);
    r = call("POST", "/api/auth/change-password",
             {{"currentPassword", "password-1"}, {"newPassword", "password-2"}}, token);
    ASSERT_EQ(r.status, 200) << r.raw;
    // Changing the password rotates the token. The old token answers 401, the new one works, and
    // the old password no longer signs in.
    const std::string rotated = r.body["accessToken"];
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, token).status, 401);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, rotated).status, 200);
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"email", email}, {"password", "password-1"}}).status,
        401);

    // The account is given a practice quiz and an admission goal, so the deletion has rows in
    // other tables to remove.
    start(rotated, "practice", {{{"subjectId", "2"}, {"numberOfQuestions", 3}}});
    EXPECT_EQ(call("PUT", "/api/admission/goal", {{"state", "Lagos"}}, rotated).status, 200);
    r = call("DELETE", "/api/users/profile", nullptr, rotated);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, rotated).status, 401);
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"email", email}, {"password", "password-2"}}).status,
        404);
    auto c = backend->pool.acquire();
    // This was the only account, so every listed table, codes included, must be empty after the
    // deletion.
    for (const char* table :
         {"accounts", "sessions", "quizzes", "quiz_subjects", "goals", "codes"}) {
        auto st = c->prepare(std::string("SELECT COUNT(*) FROM ") + table);
        st.step();
        EXPECT_EQ(st.integer(0), 0) << table;
    }
}

TEST_F(ServerTest, OneSessionPerAccountReplacesTheOlderOne) {
    const Account a = sign_up("one@example.com");
    const Res second =
        call("POST", "/api/auth/login", {{"email", a.email}, {"password", a.password}});
    ASSERT_EQ(second.status, 200);
    // The older token now answers 401 with the code SESSION_REPLACED and a message that is not
    // empty.
    Res r = call("GET", "/api/users/profile", nullptr, a.token);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body["code"], "SESSION_REPLACED");
    EXPECT_FALSE(r.body.value("message", "").empty());
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, second.body["accessToken"]).status, 200);

    // Without the header, a sign-in leaves the other sessions open.
    const Res third = raw_call("POST", "/api/auth/login",
                               json{{"email", a.email}, {"password", a.password}}.dump(), {});
    ASSERT_EQ(third.status, 200);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, second.body["accessToken"]).status, 200);

    // A session expires after 30 days.
    offset = 31LL * 24 * 3600 * 1000;
    r = call("GET", "/api/users/profile", nullptr, third.body["accessToken"]);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body["code"], "SESSION_EXPIRED");
}

TEST_F(ServerTest, CodesExpireAndLockAfterFiveWrongTriesUntilANewCodeIsSent) {
    Res r = call("POST", "/api/auth/register",
                 {{"name", "Bo"}, {"email", "bo@example.com"}, {"password", "password-1"}});
    ASSERT_EQ(r.status, 201);
    const std::string first = code_for("bo@example.com");
    // The wrong code is chosen to differ from the real one whatever the real one is.
    const std::string wrong = first == "000000" ? "111111" : "000000";
    for (int i = 0; i < 4; ++i) {
        r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", wrong}});
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body["code"], "OTP_INVALID");
    }
    // The fifth wrong code already answers 429, because it used the last of the five tries.
    r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", wrong}});
    EXPECT_EQ(r.status, 429);
    // After five wrong tries even the right code is refused, and the answer says what to do.
    r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", first}});
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.body["code"], "OTP_TOO_MANY_ATTEMPTS");
    EXPECT_EQ(r.body["message"], "Too many wrong codes. Ask for a new code and enter that one.");

    // A new code comes with tries of its own: never a code mailed that cannot work.
    r = call("POST", "/api/auth/request-otp", {{"email", "bo@example.com"}});
    EXPECT_EQ(r.status, 200);
    const std::string second = code_for("bo@example.com");
    r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", first}});
    EXPECT_EQ(r.status, 400) << r.raw;  // the old code was replaced
    // The try at the old code came out of the new code's fresh five, which is why the message says
    // 4 tries are left.
    EXPECT_EQ(r.body["message"], "That code is not right. 4 tries left.");

    // A code lasts ten minutes.
    offset = 10LL * 60 * 1000 + 1000;
    r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", second}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "OTP_EXPIRED");
    call("POST", "/api/auth/request-otp", {{"email", "bo@example.com"}});
    r = call("POST", "/api/auth/verify",
             {{"email", "bo@example.com"}, {"otp", " " + code_for("bo@example.com") + " "}});
    EXPECT_EQ(r.status, 200) << r.raw;

    // The same answer for an address without an account.
    r = call("POST", "/api/auth/request-otp", {{"email", "ghost@example.com"}});
    EXPECT_EQ(r.status, 200);
    r = call("POST", "/api/auth/forgot-password", {{"email", "ghost@example.com"}});
    EXPECT_EQ(r.status, 200);
}

TEST_F(ServerTest, AResetCodeMailedAfterFiveWrongTriesWorks) {
    const Account a = sign_up("forgetful@example.com");
    ASSERT_EQ(call("POST", "/api/auth/forgot-password", {{"email", a.email}}).status, 200);
    const std::string first = code_for(a.email);
    const std::string wrong = first == "000000" ? "111111" : "000000";
    // A reset with a wrong code spends the same five tries as verifying.
    const json attempt{{"email", a.email}, {"otp", wrong}, {"newPassword", "password-9"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(call("POST", "/api/auth/reset-password", attempt).status, 400);
    }
    Res r = call("POST", "/api/auth/reset-password", attempt);
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.body["code"], "OTP_TOO_MANY_ATTEMPTS");

    // A new reset code comes with new tries, so the right code now works.
    ASSERT_EQ(call("POST", "/api/auth/forgot-password", {{"email", a.email}}).status, 200);
    r = call("POST", "/api/auth/reset-password",
             {{"email", a.email}, {"otp", code_for(a.email)}, {"newPassword", "password-9"}});
    EXPECT_EQ(r.status, 200) << r.raw;
}

TEST_F(ServerTest, PasswordResetEndsOldSessions) {
    const Account a = sign_up("reset@example.com");
    ASSERT_EQ(call("POST", "/api/auth/forgot-password", {{"email", a.email}}).status, 200);
    const std::string code = code_for(a.email);
    // A new password that is too short is refused before the code is used up: the same code
    // succeeds at 618.
    Res r = call("POST", "/api/auth/reset-password",
                 {{"email", a.email}, {"otp", code}, {"newPassword", "short"}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "WEAK_PASSWORD");
    EXPECT_EQ(r.body["field"], "newPassword");
    EXPECT_EQ(r.body["message"], "Your new password needs at least 8 characters.");
    r = call("POST", "/api/auth/reset-password",
             {{"email", a.email}, {"otp", code}, {"newPassword", "password-9"}});
    ASSERT_EQ(r.status, 200) << r.raw;
    // After a reset the old token answers 401, but with a code other than SESSION_REPLACED.
    r = call("GET", "/api/users/profile", nullptr, a.token);
    EXPECT_EQ(r.status, 401);
    EXPECT_NE(r.body["code"], "SESSION_REPLACED");
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"email", a.email}, {"password", "password-9"}}).status,
        200);
}

TEST_F(ServerTest, WaitingCodesAreHashedWithAKeyKeptOutsideTheDatabase) {
    const std::string email = "keyed@example.com";
    ASSERT_EQ(call("POST", "/api/auth/register",
                   {{"name", "Kay"}, {"email", email}, {"password", "password-1"}})
                  .status,
              201);
    const std::string code = code_for(email);
    // The key file sits beside the database, readable and writable by its owner only.
    const fs::path key = dir / "test.db.key";
    ASSERT_TRUE(fs::exists(key));
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    {
        // What the database holds does not match the code by any digest made without the key.
        auto c = backend->pool.acquire();
        auto st = c->prepare("SELECT salt, code_hash FROM codes");
        ASSERT_TRUE(st.step());
        const std::string salt = st.text(0);
        const std::string hash = st.text(1);
        // The stored hash matches none of the plain digests of the code, salt plus code, or code
        // plus salt.
        for (const std::string& text : {code, salt + code, code + salt}) {
            EXPECT_NE(crypto::digest(text), hash);
        }
    }
    stop();
    // The database alone, beside a key of its own: the right code does not verify.
    const fs::path elsewhere = dir / "copy";
    fs::create_directories(elsewhere);
    fs::copy_file(dir / "test.db", elsewhere / "test.db");
    start(elsewhere / "test.db");
    EXPECT_NE(file_bytes(elsewhere / "test.db.key"), file_bytes(key));
    Res r = call("POST", "/api/auth/verify", {{"email", email}, {"otp", code}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "OTP_INVALID");
    stop();
    // With its own key, after the restart, the code still verifies.
    start(dir / "test.db");
    r = call("POST", "/api/auth/verify", {{"email", email}, {"otp", code}});
    EXPECT_EQ(r.status, 200) << r.raw;
}

TEST_F(ServerTest, AnAddressGetsFiveCodesAnHour) {
    // This counts the mails in the mailbox directory addressed to the given e-mail.
    auto mails_to = [&](const std::string& email) {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir / "mailbox")) {
            n += file_bytes(e.path()).find("To: " + email + "\r\n") != std::string::npos ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(call("POST", "/api/auth/register",
                   {{"name", "Di"}, {"email", "di@example.com"}, {"password", "password-1"}})
                  .status,
              201);
    // Sign-up mailed one code, and these four requests make five, which spends the budget.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(call("POST", "/api/auth/request-otp", {{"email", "di@example.com"}}).status, 200);
    }
    // Sign-up, new codes and reset codes share the address's five.
    for (const char* path : {"/api/auth/request-otp", "/api/auth/forgot-password"}) {
        const Res r = call("POST", path, {{"email", "di@example.com"}});
        EXPECT_EQ(r.status, 429) << path;
        EXPECT_EQ(r.body["code"], "OTP_TOO_MANY_REQUESTS") << path;
        // "in N seconds" is what the code screen counts its resend button down from.
        const std::string message = r.body.value("message", "");
        const auto at = message.find(" in ");
        ASSERT_NE(at, std::string::npos) << message;
        // The number after " in " is the wait in seconds. Just after the window began it lies
        // between 3500 and 3600.
        const int seconds = std::atoi(message.c_str() + at + 4);
        EXPECT_GT(seconds, 3500) << message;
        EXPECT_LE(seconds, 3600) << message;
        EXPECT_NE(message.find(" seconds."), std::string::npos) << message;
    }
    EXPECT_EQ(mails_to("di@example.com"), 5);
    // Another address has its own five, with or without an account.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(
            call("POST", "/api/auth/forgot-password", {{"email", "nobody@example.com"}}).status,
            200);
    }
    EXPECT_EQ(call("POST", "/api/auth/request-otp", {{"email", "nobody@example.com"}}).status, 429);
    EXPECT_EQ(call("POST", "/api/auth/register",
                   {{"name", "Ed"}, {"email", "ed@example.com"}, {"password", "password-1"}})
                  .status,
              201);
    // One hour after the window began it is over, so di gets a sixth mail.
    offset = 60LL * 60 * 1000;
    EXPECT_EQ(call("POST", "/api/auth/request-otp", {{"email", "di@example.com"}}).status, 200);
    EXPECT_EQ(mails_to("di@example.com"), 6);
}

TEST_F(ServerTest, SignInLocksAfterFiveWrongPasswords) {
    const Account a = sign_up("lock@example.com");
    const Account other = sign_up("other@example.com");
    auto sign_in = [&](const std::string& email, const std::string& password) {
        return call("POST", "/api/auth/login", {{"email", email}, {"password", password}});
    };
    // A right password gives the tries back.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sign_in(a.email, "wrong-password").status, 401);
    }
    // Four wrong passwords and then the right one succeeds and gives the tries back, so the next
    // four start from a whole budget.
    EXPECT_EQ(sign_in(a.email, a.password).status, 200);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sign_in(a.email, "wrong-password").status, 401);
    }
    // The fifth wrong one in a row locks, and then the right password is refused too.
    for (const std::string& password : {std::string("wrong-password"), a.password}) {
        const Res r = sign_in(a.email, password);
        EXPECT_EQ(r.status, 429);
        EXPECT_EQ(r.body["code"], "ACCOUNT_LOCKED");
        EXPECT_EQ(r.body["message"],
                  "Too many sign-in attempts. Please wait a few minutes and try again.");
    }
    // The lock belongs to one account: another account signs in as usual.
    EXPECT_EQ(sign_in(other.email, other.password).status, 200);
    // Resetting the password opens sign-in again straight away.
    ASSERT_EQ(call("POST", "/api/auth/forgot-password", {{"email", a.email}}).status, 200);
    ASSERT_EQ(call("POST", "/api/auth/reset-password",
                   {{"email", a.email}, {"otp", code_for(a.email)}, {"newPassword", "password-7"}})
                  .status,
              200);
    EXPECT_EQ(sign_in(a.email, "password-7").status, 200);
    // Otherwise the lock lifts when its 15 minutes are over.
    for (int i = 0; i < 5; ++i) {
        sign_in(a.email, "wrong-password");
    }
    EXPECT_EQ(sign_in(a.email, "password-7").status, 429);
    // With the clock moved 15 minutes on, the lock has run out and the right password works again.
    offset = 15LL * 60 * 1000;
    EXPECT_EQ(sign_in(a.email, "password-7").status, 200);
}

namespace {

// Sign-ins past an address's budget of wrong passwords, answered one per 10 ms here (50 ms in
// production), so that pacing is seen without a long test.
class SignInPaceTest : public ServerTest {
  protected:
    static constexpr auto kSpacing = std::chrono::milliseconds(10);
    SignInPaceTest() {
        // This is set in the constructor, which gtest runs before SetUp.
        adjust_settings = [](Settings& s) { s.sign_in_spacing = kSpacing; };
    }

    // A sign-in on a connection of its own that waits as long as the server holds it.
    int sign_in(const std::string& email, const std::string& password) {
        // Each sign-in gets its own client, so a held sign-in blocks only its own thread. The
        // five-minute read timeout outlasts any turn. A sign-in that gets no response counts as
        // status 0.
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::minutes(5));
        const auto r =
            client.Post("/api/auth/login", json{{"email", email}, {"password", password}}.dump(),
                        "application/json");
        return r ? r->status : 0;
    }
};

}  // namespace

TEST_F(SignInPaceTest, ASprayOfWrongPasswordsIsSlowedWhileASchoolSigningInIsLetIn) {
    // Every account here signs in from the one loopback address, as a school's students do.
    std::vector<Account> sprayed;
    std::vector<Account> students;
    // 75 accounts with 4 wrong passwords each make 300 wrong passwords from the address, and each
    // account stays one short of the 5 that lock it.
    for (int i = 0; i < 75; ++i) {
        sprayed.push_back(sign_up("sprayed" + std::to_string(i) + "@example.com"));
    }
    for (int i = 0; i < 200; ++i) {
        students.push_back(sign_up("student" + std::to_string(i) + "@example.com"));
    }
    // Four wrong passwords on each of 75 accounts, just short of locking any: the address's 300.
    for (const Account& a : sprayed) {
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(sign_in(a.email, "wrong-password"), 401);
        }
    }
    using Clock = std::chrono::steady_clock;
    // The spray goes on: each try now waits for its turn, one per spacing.
    const auto spray_from = Clock::now();
    // These are the fifth wrong passwords on these accounts, so each answers 429. Each is also
    // held for its turn.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sign_in(sprayed[static_cast<std::size_t>(i)].email, "another-wrong-password"),
                  429);
    }
    // Ten turns spaced apart take at least nine spacings, since the first turn may come at once.
    EXPECT_GE(Clock::now() - spray_from, 9 * kSpacing);

    // 200 students signing in at once all get in, in their turns.
    std::atomic<int> in{0};
    std::vector<std::thread> crowd;
    const auto crowd_from = Clock::now();
    // Every student gives the right password, but the address is still past its 300, so each waits
    // for a turn and is never refused.
    for (const Account& a : students) {
        crowd.emplace_back([&, a] {
            if (sign_in(a.email, a.password) == 200) {
                ++in;
            }
        });
    }
    for (auto& t : crowd) {
        t.join();
    }
    EXPECT_EQ(in.load(), 200);
    // The 200 turns follow one another one spacing apart, so the last one comes at least 199
    // spacings after the first.
    EXPECT_GE(Clock::now() - crowd_from, 199 * kSpacing);
}
