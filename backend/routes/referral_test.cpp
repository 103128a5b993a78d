// The referral programme: applying, staff approval, switching the code on, friends joining with
// it; and the rules that shape its replies.
#include "routes/referral.hpp"
#include "json_body.hpp"

#include <regex>

#include "server_fixture.hpp"
#include "student_text.hpp"

namespace {

// A body that passes every check in apply. ApplicationsAreChecked breaks one field of it at a
// time.
const json kApplication = {{"phone", "+234 803 123 4567"},
                           {"channel", "school"},
                           {"note", "I tutor a JAMB class after school."},
                           {"accept", true}};

// Helpers on the server fixture. code_for reads the code mailed to an address, which serves for
// both sign-up and approval codes.
class ReferralTest : public ServerTest {
  protected:
    // Expects 200 but still returns the body, so a failing call does not stop the test at once.
    json state(const Account& a) {
        const Res r = call("GET", "/api/referral/me", nullptr, a.token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }

    Res activate(const Account& a, const std::string& code) {
        return call("POST", "/api/referral/activate", {{"code", code}}, a.token);
    }

    // An account that has applied and been approved; answers its approval code.
    std::string approved(const Account& a) {
        // Applies with the valid body, approves through the staff action as the command line
        // would, and returns the mailed approval code.
        EXPECT_EQ(call("POST", "/api/referral/apply", kApplication, a.token).status, 201);
        const StaffOutcome done = approve_referral(backend->app, a.email);
        EXPECT_EQ(done.exit_code, 0) << done.message;
        return code_for(a.email);
    }

    // Signs up through the registration form with a referral code.
    Account sign_up_with(const std::string& email, const std::string& referral_code) {
        // The referral code goes along with registration, which hands it to record_sign_up_code.
        // The account is then verified with its mailed sign-up code.
        const Res reg = call("POST", "/api/auth/register",
                             {{"name", "Friend"},
                              {"email", email},
                              {"password", "password-1"},
                              {"referralCode", referral_code}});
        EXPECT_EQ(reg.status, 201) << reg.raw;
        const Res v =
            call("POST", "/api/auth/verify", {{"email", email}, {"otp", code_for(email)}});
        EXPECT_EQ(v.status, 200) << v.raw;
        // The account carries the access token from the verify reply.
        return Account{email, "password-1", v.body.value("accessToken", ""), ""};
    }
};

}  // namespace

// These functions need no server.
TEST(ReferralRules, CodesAccountsAndPayoutDates) {
    // Spaces and the tab are dropped, and the letters are upper-cased.
    EXPECT_EQ(normalise_code("  ab c12\t"), "ABC12");
    EXPECT_EQ(normalise_code("K7XQ2M"), "K7XQ2M");

    // Stored number against shown text; digits are counted after separators are dropped.
    const std::vector<std::pair<std::string, std::string>> accounts = {
        {"0123456789", "•••• 6789"},
        {"0123 456 789", "•••• 6789"},
        {"12345", "•••• 2345"},
        // Four digits or fewer would show the whole number.
        {"6789", "••••"},
        {"", "••••"},
    };
    for (const auto& [account, shown] : accounts) {
        EXPECT_EQ(masked_account(account), shown) << account;
    }

    // The first of the next month, in West Africa Time (UTC+1).
    const std::vector<std::pair<std::string, std::string>> dates = {
        {"2026-03-15T12:00:00Z", "2026-04-01"},
        {"2026-03-01T00:00:00+01:00", "2026-04-01"},
        {"2026-12-31T12:00:00Z", "2027-01-01"},
        // 23:30 UTC on 31 January is already February in Nigeria.
        {"2026-01-31T23:30:00Z", "2026-03-01"},
        {"2024-02-29T10:00:00Z", "2024-03-01"},
    };
    // Each time must give the first of the next local month. 00:00 at +01:00 on 1 March is already
    // March, so the answer is April.
    for (const auto& [now, payout] : dates) {
        EXPECT_EQ(next_payout_date(*parse_iso_time(now)), payout) << now;
    }
}

// Takes one partner from signed out, through applying, approval and activation, to friends joining
// and bank details.
TEST_F(ReferralTest, TheRoadFromApplicationToFriendsJoining) {
    // Without a token the route answers 401.
    EXPECT_EQ(call("GET", "/api/referral/me").status, 401);
    const Account partner = sign_up("partner@example.com");
    json s = state(partner);
    EXPECT_TRUE(s["partner"].is_null());
    EXPECT_TRUE(s["referredBy"].is_null());
    EXPECT_EQ(s["canUseCode"], true);

    // The first apply is accepted as pending, with no referral code and no bank yet.
    Res r = call("POST", "/api/referral/apply", kApplication, partner.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(r.body["partner"]["status"], "pending");
    EXPECT_EQ(r.body["partner"]["email"], partner.email);
    EXPECT_TRUE(r.body["partner"]["referralCode"].is_null());
    EXPECT_TRUE(r.body["partner"]["bank"].is_null());
    EXPECT_EQ(r.body["program"]["minPayout"], 5000);
    // A second apply by the same account hits the account_id conflict.
    r = call("POST", "/referral/apply", kApplication, partner.token);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.body["code"], "ALREADY_APPLIED");
    // Nothing to switch on before staff approve it.
    EXPECT_EQ(activate(partner, "ABCDEFGH").status, 409);

    // Staff approve it against the same database; the code arrives in the mailbox.
    const StaffOutcome done = approve_referral(backend->app, partner.email);
    // The staff action runs against the same database the server uses.
    ASSERT_EQ(done.exit_code, 0) << done.message;
    const std::string approval = code_for(partner.email);
    // The approval code is eight upper-case letters or digits.
    ASSERT_TRUE(std::regex_match(approval, std::regex("[A-Z0-9]{8}"))) << approval;
    EXPECT_EQ(state(partner)["partner"]["status"], "approved");
    const Res notices = call("GET", "/api/notifications", nullptr, partner.token);
    // The first approval also posts an in-app notice, read here as the first entry.
    EXPECT_EQ(notices.body["data"][0]["title"], "You're approved!");

    // The wrong code is picked so it can never equal the real one. The first miss leaves four
    // tries.
    r = activate(partner, approval == "ABCDEFGH" ? "ABCDEFGJ" : "ABCDEFGH");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "OTP_INVALID");
    EXPECT_NE(r.body["message"].get<std::string>().find("4 tries left"), std::string::npos);
    // The right code, lower-cased and padded, still matches after normalise_code.
    r = activate(partner, " " + lower_ascii(approval) + " ");
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["partner"]["status"], "active");
    const std::string code = r.body["partner"]["referralCode"];
    // The partner's referral code is six upper-case letters or digits.
    ASSERT_TRUE(std::regex_match(code, std::regex("[A-Z0-9]{6}"))) << code;
    // Once the partner is active, the old approval code gets 409, not a code check.
    EXPECT_EQ(activate(partner, approval).status, 409);

    // A friend adds the code as typed; once only.
    const Account mate = sign_up("mate@example.com");
    // The friend types the code lower-cased and padded; the reply gives it normalised.
    r = call("POST", "/api/referral/use-code", {{"code", "  " + lower_ascii(code) + " "}},
             mate.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body, json({{"referredBy", {{"code", code}}}}));
    s = state(mate);
    EXPECT_EQ(s["referredBy"]["code"], code);
    EXPECT_EQ(s["canUseCode"], false);
    // A second join by the same account is refused by the one-code-per-student rule.
    r = call("POST", "/api/referral/use-code", {{"code", code}}, mate.token);
    EXPECT_EQ(r.status, 409);
    // The partner's own code is refused before anything is recorded, so canUseCode stays true for
    // the partner.
    r = call("POST", "/api/referral/use-code", {{"code", code}}, partner.token);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "OWN_REFERRAL_CODE");
    // A code no active partner holds gives 404.
    r = call("POST", "/api/referral/use-code", {{"code", "NOPE42"}}, partner.token);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(state(partner)["canUseCode"], true);

    // Signing up with the code counts the same; an unknown code at sign-up is ignored.
    const Account joiner = sign_up_with("joiner@example.com", lower_ascii(code));
    EXPECT_EQ(state(joiner)["referredBy"]["code"], code);
    EXPECT_EQ(call("POST", "/api/referral/use-code", {{"code", code}}, joiner.token).status, 409);
    // An unknown code at sign-up does not stop the sign-up and records nothing.
    const Account stranger = sign_up_with("stranger@example.com", "ZZZZZZ");
    EXPECT_EQ(state(stranger)["canUseCode"], true);
    EXPECT_TRUE(state(stranger)["referredBy"].is_null());

    // Two referrals: the friend who used the route and the one who signed up with the code. The
    // stranger's unknown code does not count.
    const json totals = state(partner)["partner"]["totals"];
    EXPECT_EQ(
        totals,
        json(
            {{"referrals", 2}, {"subscribers", 0}, {"unpaid", 0}, {"processing", 0}, {"paid", 0}}));

    // Bank details are added on the partner site (here by hand); the app sees the last digits.
    {
        // Bank details are written straight into the row, since no route here sets them.
        auto c = backend->pool.acquire();
        db::execute(*c,
                    "UPDATE referral_partners SET bank_name = 'First Bank', bank_account = "
                    "'0123456789' WHERE email = ?",
                    {partner.email});
    }
    r = call("GET", "/api/referral/me", nullptr, partner.token);
    EXPECT_EQ(r.body["partner"]["bank"],
              json({{"bankName", "First Bank"}, {"account", "•••• 6789"}}));
    // The full account number appears nowhere in the raw reply.
    EXPECT_EQ(r.raw.find("0123456789"), std::string::npos);

    // The approval code was never stored as it is.
    stop();
    // The server is stopped so the database files can be read whole. Every regular file in the
    // test directory is searched for the plain approval code, then the server restarts on the same
    // database.
    std::string stored;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file()) {
            stored += file_bytes(e.path());
        }
    }
    EXPECT_EQ(stored.find(approval), std::string::npos);
    start(dir / "test.db");
}

// Checks the fixed terms and that the channels keep their order in the raw JSON.
TEST_F(ReferralTest, TheProgramComesWithItsChannelsInOrder) {
    const Account a = sign_up("terms@example.com");
    const Res r = call("GET", "/api/referral/me", nullptr, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    const json& p = r.body["program"];
    EXPECT_EQ(p["open"], true);
    EXPECT_EQ(p["mode"], "percent");
    EXPECT_EQ(p["percent"], 20);
    EXPECT_EQ(p["reward"], "20%");
    EXPECT_EQ(p["rewardLong"], "20% of every payment");
    EXPECT_EQ(p["schedule"], "monthly");
    EXPECT_EQ(p["portalUrl"], "https://partners.mentorvale.app");
    const std::string payout = p["nextPayoutDate"];
    EXPECT_TRUE(std::regex_match(payout, std::regex(R"(\d{4}-\d{2}-01)"))) << payout;
    // The payout date must fall after today's local day.
    EXPECT_GT(payout, day_text(study_day(system_now_ms())));
    // The app shows the channels in the order they come.
    const std::vector<std::string> order = {
        R"("whatsapp":"WhatsApp")", R"("instagram":"Instagram")", R"("tiktok":"TikTok")",
        R"("school":"At school")", R"("other":"Somewhere else")"};
    // Each search starts where the previous entry was found, so any channel out of order is not
    // found.
    std::size_t at = 0;
    for (const auto& entry : order) {
        const auto found = r.raw.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry << " after " << at << ": " << r.raw;
        at = found;
    }
}

// Each broken body must be refused with 400, name its field, and keep developer words out of the
// message.
TEST_F(ReferralTest, ApplicationsAreChecked) {
    const Account a = sign_up("form@example.com");
    // A null value removes the field; any other value replaces it.
    auto with = [](const char* field, const json& value) {
        json b = kApplication;
        if (value.is_null()) {
            b.erase(field);
        } else {
            b[field] = value;
        }
        return b;
    };
    const std::vector<std::pair<json, std::string>> refused = {
        {with("accept", nullptr), "accept"},
        {with("accept", false), "accept"},
        {with("accept", "true"), "accept"},
        {with("channel", nullptr), "channel"},
        {with("channel", "facebook"), "channel"},
        {with("channel", "WhatsApp"), "channel"},
        {with("note", std::string(601, 'n')), "note"},
        {with("note", 5), "note"},
        {with("phone", "0803-123-4567"), "phone"},
        {with("phone", "+234 803 123 4567 890"), "phone"},
        {with("phone", "+ +"), "phone"},
    };
    for (const auto& [body, field] : refused) {
        const Res r = call("POST", "/api/referral/apply", body, a.token);
        EXPECT_EQ(r.status, 400) << body.dump();
        EXPECT_EQ(r.body.value("field", ""), field) << r.raw;
        EXPECT_EQ(developer_words(r.body.value("message", "")), std::vector<std::string>{})
            << r.raw;
    }
    // The screen shows the message as it is.
    EXPECT_EQ(call("POST", "/api/referral/apply", with("phone", "0803-123-4567"), a.token)
                  .body.value("message", ""),
              "Enter a phone number using digits, spaces and + only (up to 20 characters).");
    // Without a token the answer is 401. No refused body above created a row.
    EXPECT_EQ(call("POST", "/api/referral/apply", kApplication).status, 401);
    EXPECT_TRUE(state(a)["partner"].is_null());

    // 600 characters is the limit, however many bytes they take; the phone is optional.
    std::string note;
    // 600 two-byte characters exceed 600 bytes but sit exactly at the character limit. The empty
    // phone counts as not given.
    for (int i = 0; i < 600; ++i) {
        note += "é";
    }
    const Res r =
        call("POST", "/api/referral/apply",
             {{"phone", ""}, {"channel", "other"}, {"note", note}, {"accept", true}}, a.token);
    EXPECT_EQ(r.status, 201) << r.raw.substr(0, 200);
}

// Approval codes draw on the sign-in code budget: four misses counting down, then 429.
TEST_F(ReferralTest, WrongApprovalCodesAreBoundedLikeSignInCodes) {
    const Account a = sign_up("guesser@example.com");
    const std::string approval = approved(a);
    // wrong is chosen so it always differs from the real code.
    const std::string wrong = approval == "ZZZZZZZZ" ? "YYYYYYYY" : "ZZZZZZZZ";
    for (int left = 4; left >= 1; --left) {
        const Res r = activate(a, wrong);
        EXPECT_EQ(r.status, 400);
        EXPECT_NE(r.body.value("message", "")
                      .find(std::to_string(left) + (left == 1 ? " try" : " tries")),
                  std::string::npos)
            << r.raw;
    }
    Res r = activate(a, wrong);
    // The fifth miss exhausts the budget.
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.body["code"], "OTP_TOO_MANY_ATTEMPTS");
    // The right code waits for the hour to pass.
    EXPECT_EQ(activate(a, approval).status, 429);
    // The fixture clock moves one second past the hour, after which the right code works.
    offset += 3600 * 1000 + 1000;
    r = activate(a, approval);
    EXPECT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["partner"]["status"], "active");
}

// Staff actions touch only pending rows, or approved rows whose code is still unused.
TEST_F(ReferralTest, StaffActOnlyOnApplicationsWaitingForThem) {
    // An unknown address gives exit status 2, and the message names it.
    StaffOutcome done = approve_referral(backend->app, "nobody@example.com");
    EXPECT_EQ(done.exit_code, 2);
    EXPECT_NE(done.message.find("nobody@example.com"), std::string::npos) << done.message;

    // An approval code runs out after 7 days; approving again sends a new one.
    const Account late = sign_up("late@example.com");
    const std::string first = approved(late);
    // Eight days is past the seven-day lifetime, so the next try reports OTP_EXPIRED.
    offset += 8LL * 86400 * 1000;
    Res r = activate(late, first);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "OTP_EXPIRED");
    // Approving again replaces the hash and expiry, so the first code no longer matches and only
    // the second switches the code on.
    done = approve_referral(backend->app, late.email);
    ASSERT_EQ(done.exit_code, 0) << done.message;
    const std::string second = code_for(late.email);
    EXPECT_NE(second, first);
    EXPECT_EQ(activate(late, first).status, 400);
    EXPECT_EQ(activate(late, second).status, 200);
    // Once active, there is nothing left to approve or turn down.
    EXPECT_EQ(approve_referral(backend->app, late.email).exit_code, 2);
    // An active partner cannot be turned down either.
    EXPECT_EQ(reject_referral(backend->app, late.email, "").exit_code, 2);

    const Account turned = sign_up("turned@example.com");
    ASSERT_EQ(call("POST", "/api/referral/apply", kApplication, turned.token).status, 201);
    // The given reason is stored and shown back to the student as rejectionReason.
    done = reject_referral(backend->app, turned.email, "We could not reach you on that number.");
    ASSERT_EQ(done.exit_code, 0) << done.message;
    const json partner = state(turned)["partner"];
    EXPECT_EQ(partner["status"], "rejected");
    EXPECT_EQ(partner["rejectionReason"], "We could not reach you on that number.");
    // A rejected row cannot be approved, applied again (account_id conflict) or switched on.
    EXPECT_EQ(approve_referral(backend->app, turned.email).exit_code, 2);
    EXPECT_EQ(call("POST", "/api/referral/apply", kApplication, turned.token).status, 409);
    EXPECT_EQ(activate(turned, "ABCDEFGH").status, 409);
}

// A friend's join outlives the partner's account.
TEST_F(ReferralTest, AFriendsCodeStaysUsedWhenThePartnerLeaves) {
    const Account partner = sign_up("leaving@example.com");
    const std::string code =
        activate(partner, approved(partner)).body["partner"]["referralCode"].get<std::string>();
    const Account mate = sign_up("stays@example.com");
    ASSERT_EQ(call("POST", "/api/referral/use-code", {{"code", code}}, mate.token).status, 200);
    // The partner deletes their account through the profile route.
    ASSERT_EQ(call("DELETE", "/api/users/profile", nullptr, partner.token).status, 200);
    const json s = state(mate);
    // The friend still shows as joined, since referral_uses holds its own copy of the code.
    EXPECT_EQ(s["referredBy"]["code"], code);
    EXPECT_EQ(s["canUseCode"], false);
    // The partner's code is gone with the account.
    const Account late = sign_up("after@example.com");
    // No active partner holds the code any more, so a new account gets 404.
    EXPECT_EQ(call("POST", "/api/referral/use-code", {{"code", code}}, late.token).status, 404);
}

TEST_F(ReferralTest, ACodeGivenAtSignUpIsTriedWithinTheBudgetsOfTheCodeRoute) {
    // A code given at sign-up is the new account's first try at a referral code: a wrong one
    // leaves it four more before /referral/use-code refuses it, as that route's own tries would.
    const Account stranger = sign_up_with("stranger@example.com", "ZZZZZZ");
    // Four unknown codes each give 404, using the four tries left after the sign-up's one.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(
            call("POST", "/api/referral/use-code", {{"code", "ZZZZZ8"}}, stranger.token).status,
            404)
            << i;
    }
    const Res refused =
        call("POST", "/api/referral/use-code", {{"code", "ZZZZZ7"}}, stranger.token);
    // The fifth try overall, counting the sign-up, is refused.
    EXPECT_EQ(refused.status, 429) << refused.raw;
    EXPECT_EQ(refused.body["code"], "REFERRAL_CODE_TOO_MANY_ATTEMPTS");

    // So codes can be tried only as fast as accounts can be made, and one network address makes
    // at most 500 an hour, a class signing up together among them.
    const auto register_as = [&](const std::string& email) {
        // Each registration carries a different unknown code, "Q" plus the first five characters
        // of its address, so each new account spends one referral try.
        return call("POST", "/api/auth/register",
                    {{"name", "Guess"},
                     {"email", email},
                     {"password", "password-1"},
                     {"referralCode", "Q" + email.substr(0, 5)}});
    };
    // Together with the stranger's sign-up, these 499 registrations make 500 from one address
    // within the hour.
    for (int i = 1; i < 500; ++i) {
        ASSERT_EQ(register_as("g" + std::to_string(i) + "@example.com").status, 201) << i;
    }
    // The 501st registration in the hour is refused.
    const Res full = register_as("g500@example.com");
    EXPECT_EQ(full.status, 429) << full.raw;
    EXPECT_EQ(full.body["code"], "TOO_MANY_SIGN_UPS");
    EXPECT_EQ(full.body["message"],
              "Many new accounts have been made from this network in the last hour. Please try "
              "again in 60 minutes.");
    EXPECT_EQ(developer_words(full.body.value("message", "")), std::vector<std::string>{});
    // An hour later the same address may register again.
    offset += 60 * 60 * 1000;
    EXPECT_EQ(register_as("g500@example.com").status, 201);
}
