// Accounts: sign-up with an e-mailed code, sign-in, sessions, password reset and change.
#include <algorithm>
#include <string>

#include "api.hpp"
#include "json_body.hpp"
#include "mailbox.hpp"
#include "routes/auth.hpp"
#include "routes/auth_limits.hpp"
#include "routes/notifications.hpp"
#include "routes/profile.hpp"
#include "routes/referral.hpp"
#include "routes/routes.hpp"
#include "timeutil.hpp"

namespace {

// Serves the account routes: sign-up with a mailed verification code, verification, code resends,
// sign-in, password reset and change, and the bearer-token check that other routes use to find the
// caller. Each handler parses its JSON body, takes a pooled connection and draws on shared use
// budgets (take_use, peek_use, restore_uses, return_use) keyed by hashed subject strings. These
// budgets bound code requests, code tries, sign-ins, sign-ups and referral-code guesses. Codes are
// stored salted and keyed-hashed, one row per account and purpose, so a new code overwrites the
// old one and a spent code is deleted. Sessions keep only digests of their random tokens, and
// require_caller finds a presented token through that digest.
constexpr std::int64_t kSessionLifetimeMs = 30LL * 24 * 3600 * 1000;
// Ten minutes, 600,000 ms. The mailed text states the same figure, so the two must change
// together.
constexpr std::int64_t kCodeLifetimeMs = 10LL * 60 * 1000;

// Timestamps for code expiry, session start and budget windows come from the app's clock in
// milliseconds; require_caller reads the same clock directly.
std::int64_t now(App& app) {
    return app.clock.now_ms();
}

// Whole units, rounded up: "in 1 minute" rather than "in 0".
std::int64_t rounded_up(std::int64_t ms, std::int64_t unit) {
    // Ceiling division with a floor of one. For example, 1,500 ms in seconds gives (1500 + 999) /
    // 1000 = 2, and 0 ms gives 0 before max raises it to 1.
    return std::max<std::int64_t>(1, (ms + unit - 1) / unit);
}

// Budgets name an address by its keyed hash, so that the table holds no addresses of people
// without an account.
std::string address_subject(App& app, const std::string& email) {
    // The "address:" prefix keeps these subjects apart from the "network:" ones, which are hashed
    // with the same code key.
    return "address:" + crypto::keyed_digest(app.code_key, email);
}

// Takes one of the address's code requests for this hour, or answers 429. The front end reads
// "in N seconds" to count its resend button down.
void take_code_request(App& app, db::Connection& c, const std::string& email) {
    // The request stays taken whether or not a mail then goes out. The wait is rounded up, so 400
    // ms left reads as 1 second.
    const Use use = take_use(c, kCodeRequests, address_subject(app, email), now(app));
    if (!use.taken) {
        throw ApiError(429,
                       "Too many codes have been sent to this address. You can ask for another "
                       "in " +
                           std::to_string(rounded_up(use.ends_in_ms, 1000)) + " seconds.",
                       "OTP_TOO_MANY_REQUESTS");
    }
}

// The minute count is rounded up, so 61 seconds left reads as "2 minutes". spend_code replaces
// this message with one that points to a new code.
ApiError too_many_code_tries(std::int64_t ends_in_ms) {
    const auto minutes = rounded_up(ends_in_ms, 60 * 1000);
    return ApiError(429,
                    "Too many wrong codes for this address. Please try again in " +
                        std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes."),
                    "OTP_TOO_MANY_ATTEMPTS");
}

// Gives no remaining time, unlike the code errors. login throws it both when no try is left and
// when the last try has just been spent on a wrong password.
ApiError sign_in_locked() {
    return ApiError(429, "Too many sign-in attempts. Please wait a few minutes and try again.",
                    "ACCOUNT_LOCKED");
}

// Lengths are string sizes in bytes, so multibyte characters reach 8 with fewer letters. The field
// name chooses the wording and is attached to the WEAK_PASSWORD error. The upper bound limits what
// is handed to hashing.
void check_password_rule(const std::string& password, std::string_view field) {
    if (password.size() < 8) {
        throw ApiError(400,
                       std::string(field == "newPassword" ? "Your new password" : "Your password") +
                           " needs at least 8 characters.",
                       "WEAK_PASSWORD", std::string(field));
    }
    if (password.size() > 1024) {
        throw field_too_long(field, 1024);
    }
}

// Holds only the columns that sign-in and verification read. verified comes from an integer
// column, where any nonzero value means true.
struct AccountRow {
    std::int64_t id = 0;
    std::string password_hash;
    bool verified = false;
    std::string name;
};

// An empty result means no row has exactly this address, so matching depends on callers passing
// the normalised e-mail. If several rows matched, the last one read would win.
std::optional<AccountRow> find_account(db::Connection& c, const std::string& email) {
    std::optional<AccountRow> out;
    db::for_each(c, "SELECT id, password_hash, verified, name FROM accounts WHERE email = ?",
                 {email}, [&](const db::Statement& st) {
                     out = AccountRow{st.integer(0), st.text(1), st.integer(2) != 0, st.text(3)};
                 });
    return out;
}

// Starts a session; with one session per account, every other open one is marked replaced.
json start_session(App& app, db::Connection& c, std::int64_t account_id, bool single) {
    // Both tokens are random. Only their digests are stored, so the plain values exist only in the
    // reply below.
    const std::string access = crypto::random_token();
    const std::string refresh = crypto::random_token();
    const auto t = now(app);
    // Earlier sessions are ended before the insert, so the new session is never caught by its own
    // update. Both statements run inside the caller's transaction.
    if (single) {
        db::execute(c,
                    "UPDATE sessions SET ended_at = ?, ended_reason = 'replaced' "
                    "WHERE account_id = ? AND ended_at IS NULL",
                    {t, account_id});
    }
    db::execute(
        c,
        "INSERT INTO sessions (account_id, access_hash, refresh_hash, created_at, "
        "expires_at) VALUES (?, ?, ?, ?, ?)",
        {account_id, crypto::digest(access), crypto::digest(refresh), t, t + kSessionLifetimeMs});
    // The access token is sent twice, under accessToken and under token, with the same value.
    return json{{"accessToken", access}, {"token", access}, {"refreshToken", refresh}};
}

// Only the exact value 1, after trimming, limits an account to one session. A missing header or
// any other value lets sessions accumulate.
bool single_session(const Request& r) {
    return trim(r.header("x-mv-sessions")) == "1";
}

// Replaces any earlier code of that purpose and writes the message to the mailbox. The new code
// gets tries of its own: one mailed after the last were spent would be refused whatever was
// typed. Guessing stays bounded by the address's five codes an hour.
bool issue_code(App& app, db::Connection& c, std::int64_t account_id, const std::string& email,
                const std::string& purpose) {
    // The subject is the account's subject joined to the purpose with ":". spend_code builds the
    // same string, and the two must stay identical for the new tries to apply.
    restore_uses(c, kCodeTries, account_subject(account_id) + ":" + purpose);
    const std::string code = crypto::random_code();
    // A fresh salt for each code makes equal codes store different hashes. try_code recomputes the
    // hash from the salt and the trimmed input.
    const std::string salt = crypto::random_id();
    // The upsert keeps one row per account and purpose, so the earlier code of that purpose stops
    // working once this runs.
    db::execute(c,
                "INSERT INTO codes (account_id, purpose, salt, code_hash, expires_at) "
                "VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id, purpose) DO UPDATE SET "
                "salt = excluded.salt, code_hash = excluded.code_hash, "
                "expires_at = excluded.expires_at",
                {account_id, purpose, salt, crypto::keyed_digest(app.code_key, salt + code),
                 now(app) + kCodeLifetimeMs});
    // Any purpose other than "reset" gets the verification wording.
    const bool reset = purpose == "reset";
    const std::string subject =
        reset ? "Your Mentorvale password reset code" : "Your Mentorvale verification code";
    const std::string text =
        std::string(reset ? "Use this code to reset your Mentorvale password:\r\n\r\n"
                          : "Use this code to verify your Mentorvale account:\r\n\r\n") +
        "    " + code +
        "\r\n\r\nThe code expires in 10 minutes. If you did not ask for it, "
        "you can ignore this message.\r\n";
    // Returns whether the mailbox accepted the message. The code row is written either way, so a
    // failed send still leaves a usable code behind.
    return deliver(app.mailbox, email, subject, text);
}

// Checks a code and uses it up.
void spend_code(App& app, db::Connection& c, std::int64_t account_id, const std::string& purpose,
                const std::string& otp) {
    // The same error covers both a missing row and a row that is gone by the time of the delete,
    // so a caller cannot tell them apart.
    const ApiError invalid(400, "That code is not valid. Request a new code.", "OTP_INVALID");
    std::optional<WaitingCode> row;
    db::for_each(c,
                 "SELECT salt, code_hash, expires_at FROM codes WHERE account_id = ? AND "
                 "purpose = ?",
                 {account_id, purpose}, [&](const db::Statement& st) {
                     row = WaitingCode{st.text(0), st.text(1), st.integer(2)};
                 });
    // There is no stored code, either because none was issued or because it was already spent.
    if (!row) {
        throw invalid;
    }
    try {
        // try_code throws on an exhausted budget, an expired code or a wrong code, and returns
        // only when the code matches.
        try_code(app, c, account_subject(account_id) + ":" + purpose, *row, otp);
    } catch (const ApiError& e) {
        // Expiry and wrong-code errors pass through unchanged; only the exhaustion message is
        // rewritten.
        if (e.code != "OTP_TOO_MANY_ATTEMPTS") {
            throw;
        }
        // A new code brings new tries, so that is the way on, not waiting out the hour.
        throw ApiError(429, "Too many wrong codes. Ask for a new code and enter that one.",
                       "OTP_TOO_MANY_ATTEMPTS");
    }
    // Deleting by the hash read above means only one of two concurrent correct submissions removes
    // the row. The other, or one racing a newly issued code, affects 0 rows and is refused.
    if (db::execute(c, "DELETE FROM codes WHERE account_id = ? AND purpose = ? AND code_hash = ?",
                    {account_id, purpose, row->hash}) != 1) {
        throw invalid;
    }
}

// Adds message and user to the object from start_session. The reply then carries accessToken,
// token, refreshToken, message and user.
json signed_in_reply(db::Connection& c, std::int64_t account_id, json tokens,
                     const std::string& message) {
    tokens["message"] = message;
    tokens["user"] = profile_json(c, account_id);
    return tokens;
}

Reply register_account(App& app, const Request& r) {
    const json b = parse_object(r.body);
    const std::string name = require_text(b, "name");
    const std::string email = normalise_email(b, "email");
    const std::string password = require_string(b, "password");
    const auto referral = optional_string(b, "referralCode");
    check_password_rule(password, "password");
    // The name limit is checked before any connection is taken or any budget is spent.
    if (name.size() > 200) {
        throw field_too_long("name", 200);
    }
    auto c = app.pool.acquire();
    // Checked before any budget is used, so trying an address that is already taken costs no
    // sign-up or code request.
    if (find_account(*c, email)) {
        throw ApiError(409, "An account already exists for this email.", "EMAIL_TAKEN");
    }
    // Every account brings budgets of its own for entering other students' codes, so the
    // accounts an address may make bound how fast codes can be tried from it.
    if (const Use made = take_use(*c, kSignUps, network_subject(app, r), now(app)); !made.taken) {
        const auto minutes = rounded_up(made.ends_in_ms, 60 * 1000);
        throw ApiError(429,
                       "Many new accounts have been made from this network in the last hour. "
                       "Please try again in " +
                           std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes."),
                       "TOO_MANY_SIGN_UPS");
    }
    // The code request is counted before the transaction, even though the code itself is issued
    // inside it.
    take_code_request(app, *c, email);
    // Hashing at the configured cost happens before the transaction opens, so it is not done while
    // the transaction is held.
    const std::string hash = crypto::hash_password(password, app.hash_cost);
    db::Transaction t(*c);
    // Checked again inside the transaction, because a concurrent registration of the same address
    // may have inserted a row since the first check.
    if (find_account(*c, email)) {
        throw ApiError(409, "An account already exists for this email.", "EMAIL_TAKEN");
    }
    // A referral code that is blank after trimming is stored as NULL.
    db::execute(
        *c,
        "INSERT INTO accounts (email, name, password_hash, referral_code, created_at) "
        "VALUES (?, ?, ?, ?, ?)",
        {email, name, hash,
         referral && !trim(*referral).empty() ? db::Value(trim(*referral)) : db::Value(nullptr),
         now(app)});
    // The new account's id keys its notice, its referral guess budget and its verification code.
    const auto id = c->last_insert_id();
    notify(*c, id, welcome_notice(), now(app));
    // A partner's code counts the sign-up for them; an unknown one is kept on the account only,
    // and is one of the account's wrong referral codes, as at /referral/use-code.
    if (referral && !trim(*referral).empty()) {
        // Throws 429 when the account's referral budget is spent; the throw comes before commit,
        // so the whole sign-up request fails.
        take_guess(app, *c, kReferralCodeGuessing, id);
        if (record_sign_up_code(*c, id, *referral, now(app))) {
            // Paired with take_guess: it is called only when record_sign_up_code reports that the
            // code counted, and it acts on the same budget and subject.
            right_guess(*c, kReferralCodeGuessing, id);
        }
    }
    // The code is issued inside the transaction. An unsent mail still commits the account and is
    // reported through emailSent.
    const bool sent = issue_code(app, *c, id, email, "verify");
    t.commit();
    // Created accounts answer 201 without tokens; signing in waits for verify.
    return json_reply(
        json{{"message", sent ? "Account created. Check your email for the code."
                              : "Account created, but the code email could not be sent."},
             {"email", email},
             {"emailSent", sent}},
        201);
}

Reply verify(App& app, const Request& r) {
    const json b = parse_object(r.body);
    const std::string email = normalise_email(b, "email");
    const std::string otp = require_string(b, "otp");
    auto c = app.pool.acquire();
    const auto account = find_account(*c, email);
    // An unknown address gets the same error as a wrong code.
    if (!account) {
        throw ApiError(400, "That code is not valid. Request a new code.", "OTP_INVALID");
    }
    if (account->verified) {
        throw ApiError(400, "This email is already verified. Please sign in.", "ALREADY_VERIFIED");
    }
    // The code is deleted here, before the transaction that marks the account verified and opens
    // its first session.
    spend_code(app, *c, account->id, "verify", otp);
    db::Transaction t(*c);
    db::execute(*c, "UPDATE accounts SET verified = 1 WHERE id = ?", {account->id});
    // Verification signs the user in at once, honouring the one-session header like login does.
    auto tokens = start_session(app, *c, account->id, single_session(r));
    t.commit();
    return json_reply(signed_in_reply(*c, account->id, std::move(tokens), "Email verified."));
}

Reply request_code(App& app, const Request& r) {
    const json b = parse_object(r.body);
    const std::string email = normalise_email(b, "email");
    auto c = app.pool.acquire();
    // Counted for every address, so that the answer says nothing about which have accounts.
    take_code_request(app, *c, email);
    const auto account = find_account(*c, email);
    // Stays true when no mail is needed, so emailSent is false only for an address whose
    // verification mail failed to send.
    bool sent = true;
    if (account && !account->verified) {
        sent = issue_code(app, *c, account->id, email, "verify");
    }
    // The same answer whether or not the address has an account that needs a code.
    return json_reply(
        json{{"message", "If this account still needs verification, a new code is on its way."},
             {"emailSent", sent}});
}

Reply login(App& app, const Request& r) {
    const json b = parse_object(r.body);
    const std::string email = normalise_email(b, "email");
    const std::string password = require_string(b, "password");
    auto c = app.pool.acquire();
    const auto account = find_account(*c, email);
    // An unknown address is answered before any sign-in budget is touched.
    if (!account) {
        throw ApiError(404, "No account uses that email.", "USER_NOT_FOUND");
    }
    // A try is taken before the password is checked, so that concurrent guesses cannot take
    // more; the fifth wrong one in 15 minutes locks sign-in until the window ends.
    const std::string subject = account_subject(account->id);
    const Use use = take_use(*c, kSignIns, subject, now(app));
    if (!use.taken) {
        throw sign_in_locked();
    }
    if (!crypto::verify_password(account->password_hash, password)) {
        // Counted for the address too: past its budget its sign-ins are paced (AddressPace).
        if (app.sign_in_pace) {
            app.sign_in_pace->wrong(r.peer);
        }
        // A left count of 0 after a wrong password means this was the last try, so the answer is
        // the lock rather than the credential error.
        if (use.left <= 0) {
            throw sign_in_locked();
        }
        throw ApiError(401, "Invalid email or password.", "INVALID_CREDENTIALS");
    }
    // The right password restores the budget before the verified check, so an unverified account
    // with the correct password also clears its count.
    restore_uses(*c, kSignIns, subject);
    // The not-verified answer comes only after a correct password.
    if (!account->verified) {
        throw ApiError(403, "This account is not verified yet. Please verify your email.",
                       "EMAIL_NOT_VERIFIED");
    }
    db::Transaction t(*c);
    auto tokens = start_session(app, *c, account->id, single_session(r));
    t.commit();
    return json_reply(signed_in_reply(*c, account->id, std::move(tokens), "Signed in."));
}

Reply forgot_password(App& app, const Request& r) {
    const json b = parse_object(r.body);
    const std::string email = normalise_email(b, "email");
    auto c = app.pool.acquire();
    // The request is counted before the lookup, and the reply below is the same whether or not a
    // code went out.
    take_code_request(app, *c, email);
    if (const auto account = find_account(*c, email)) {
        issue_code(app, *c, account->id, email, "reset");
    }
    return json_reply(
        json{{"message", "If an account uses this email, a reset code is on its way."}});
}

Reply reset_password(App& app, const Request& r) {
    const json b = parse_object(r.body);
    const std::string email = normalise_email(b, "email");
    const std::string otp = require_string(b, "otp");
    const std::string password = require_string(b, "newPassword");
    // Checked before the code is spent, so a too-short password leaves the code usable.
    check_password_rule(password, "newPassword");
    auto c = app.pool.acquire();
    const auto account = find_account(*c, email);
    if (!account) {
        throw ApiError(400, "That code is not valid. Request a new code.", "OTP_INVALID");
    }
    // The code is spent before the slow hash and before the transaction below opens.
    spend_code(app, *c, account->id, "reset", otp);
    const std::string hash = crypto::hash_password(password, app.hash_cost);
    db::Transaction t(*c);
    // The code reached the address, so it is verified too; old sessions end.
    db::execute(*c, "UPDATE accounts SET password_hash = ?, verified = 1 WHERE id = ?",
                {hash, account->id});
    // Every open session ends and none is started, so the user must sign in again with the new
    // password.
    db::execute(*c,
                "UPDATE sessions SET ended_at = ?, ended_reason = 'password_reset' "
                "WHERE account_id = ? AND ended_at IS NULL",
                {now(app), account->id});
    // A reset opens a locked sign-in again straight away, as the sign-in screen promises.
    restore_uses(*c, kSignIns, account_subject(account->id));
    t.commit();
    return json_reply(json{{"message", "Password reset. You can sign in with your new password."}});
}

Reply change_password(App& app, const Request& r) {
    auto c = app.pool.acquire();
    // The caller is checked before the body is parsed, so a request without a valid token gets 401
    // whatever its body holds.
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string current = require_string(b, "currentPassword");
    const std::string next = require_string(b, "newPassword");
    check_password_rule(next, "newPassword");
    std::string stored;
    db::for_each(*c, "SELECT password_hash FROM accounts WHERE id = ?", {caller.account_id},
                 [&](const db::Statement& st) { stored = st.text(0); });
    if (!crypto::verify_password(stored, current)) {
        // 400, not 401: the session is still good.
        throw ApiError(400, "Your current password is incorrect.", "WRONG_PASSWORD");
    }
    const std::string hash = crypto::hash_password(next, app.hash_cost);
    db::Transaction t(*c);
    db::execute(*c, "UPDATE accounts SET password_hash = ? WHERE id = ?",
                {hash, caller.account_id});
    // This ends the caller's current session too. The session started next, with single set to
    // false, supplies the tokens the client should switch to.
    db::execute(*c,
                "UPDATE sessions SET ended_at = ?, ended_reason = 'password_changed' "
                "WHERE account_id = ? AND ended_at IS NULL",
                {now(app), caller.account_id});
    auto tokens = start_session(app, *c, caller.account_id, false);
    t.commit();
    tokens["message"] = "Password updated.";
    return json_reply(std::move(tokens));
}

// Bound to three routes below, and each always answers 503.
Reply google_unavailable(App&, const Request&) {
    throw ApiError(503,
                   "Google sign-in isn't available here yet. Sign in with your email and "
                   "password.",
                   "GOOGLE_NOT_CONFIGURED");
}

}  // namespace

// The tries belong to the subject (an account and purpose) for an hour; a mailed code's subject
// gets them back when a new code is sent, an approval code's does not. Each try is taken before the
// code is compared, in one statement, so concurrent guesses cannot take more, and it stays taken
// when the request fails.
void try_code(App& app, db::Connection& c, const std::string& subject, const WaitingCode& code,
              const std::string& given) {
    // Peeking first means an exhausted budget is reported before expiry, and an expired code costs
    // no try.
    if (const Use left = peek_use(c, kCodeTries, subject, now(app)); !left.taken) {
        throw too_many_code_tries(left.ends_in_ms);
    }
    if (code.expires_at < now(app)) {
        throw ApiError(400, "That code has expired. Request a new code.", "OTP_EXPIRED");
    }
    // A try can run out between the peek and this take, which is why both are checked.
    const Use use = take_use(c, kCodeTries, subject, now(app));
    if (!use.taken) {
        throw too_many_code_tries(use.ends_in_ms);  // the last try was taken meanwhile
    }
    // Only the submitted code is trimmed before hashing. The comparison takes the same time
    // however many leading characters match.
    if (!crypto::equal_constant_time(crypto::keyed_digest(app.code_key, code.salt + trim(given)),
                                     code.hash)) {
        // A wrong last try reports exhaustion with its wait instead of "0 tries left".
        if (use.left <= 0) {
            throw too_many_code_tries(use.ends_in_ms);
        }
        // For example, with 3 left the message reads "3 tries left", and with 1 left it reads "1
        // try left".
        throw ApiError(400,
                       "That code is not right. " + std::to_string(use.left) +
                           (use.left == 1 ? " try" : " tries") + " left.",
                       "OTP_INVALID");
    }
    // A right code gives the subject back its full budget.
    restore_uses(c, kCodeTries, subject);
}

// The peer address is hashed with the code key, so budgets keyed by network hold no raw addresses.
std::string network_subject(App& app, const Request& r) {
    return "network:" + crypto::keyed_digest(app.code_key, r.peer);
}

namespace {

// Builds its text from the budget's plural noun, as in "Too many wrong referral codes".
ApiError too_many_guesses(const CodeGuessing& g, std::int64_t ends_in_ms) {
    const auto minutes = rounded_up(ends_in_ms, 60 * 1000);
    return ApiError(429,
                    std::string("Too many wrong ") + g.codes + ". Please try again in " +
                        std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes."),
                    g.error_code);
}

}  // namespace

// Referral guessing draws on the kReferralCodeTries budget, and its errors carry
// REFERRAL_CODE_TOO_MANY_ATTEMPTS.
const CodeGuessing kReferralCodeGuessing{kReferralCodeTries, "REFERRAL_CODE_TOO_MANY_ATTEMPTS",
                                         "referral codes"};

// Each guess takes one use from the account's own budget, whether it turns out right or wrong.
void take_guess(App& app, db::Connection& c, const CodeGuessing& g, std::int64_t account_id) {
    const Use mine = take_use(c, g.account, account_subject(account_id), now(app));
    if (!mine.taken) {
        throw too_many_guesses(g, mine.ends_in_ms);
    }
}

// Gives back through return_use, on the same budget and subject that take_guess drew from.
void right_guess(db::Connection& c, const CodeGuessing& g, std::int64_t account_id) {
    return_use(c, g.account, account_subject(account_id));
}

// Any ApiError from the check, including expired or replaced sessions, becomes "no caller". Other
// exceptions still propagate.
std::optional<Caller> optional_caller(App& app, db::Connection& c, const Request& request) {
    try {
        return require_caller(app, c, request);
    } catch (const ApiError&) {
        return std::nullopt;
    }
}

// Expects "Bearer" in any letter case, a space, then a 64-character token. A header with no space
// leaves the token empty and is refused.
Caller require_caller(App& app, db::Connection& c, const Request& request) {
    const std::string header = trim(request.header("authorization"));
    const auto space = header.find(' ');
    const std::string scheme = lower_ascii(header.substr(0, space));
    const std::string token = space == std::string::npos ? "" : trim(header.substr(space + 1));
    if (scheme != "bearer" || token.size() != 64) {
        throw ApiError(401, "You are not signed in.", "UNAUTHORIZED");
    }
    std::optional<Caller> caller;
    std::optional<std::string> ended;
    std::int64_t expires = 0;
    db::for_each(c,
                 "SELECT id, account_id, ended_reason, ended_at, expires_at FROM sessions "
                 "WHERE access_hash = ?",
                 {crypto::digest(token)}, [&](const db::Statement& st) {
                     caller = Caller{st.integer(1), st.integer(0)};
                     // ended_at decides whether the session has ended. A NULL reason falls back to
                     // "ended" and gets the generic message.
                     if (!st.is_null(3)) {
                         ended = st.optional_text(2).value_or("ended");
                     }
                     expires = st.integer(4);
                 });
    if (!caller) {
        throw ApiError(401, "You are not signed in.", "UNAUTHORIZED");
    }
    // Sessions ended by a newer single-session sign-in get their own code, so clients can explain
    // the sign-out.
    if (ended && *ended == "replaced") {
        throw ApiError(401, "Your account was signed in on another device, so this session ended.",
                       "SESSION_REPLACED");
    }
    if (ended) {
        throw ApiError(401, "Your session has ended. Please sign in again.", "SESSION_ENDED");
    }
    // Expiry is checked last and strictly, so a session whose expires_at equals the current time
    // still passes.
    if (expires < app.clock.now_ms()) {
        throw ApiError(401, "Your session has expired. Please sign in again.", "SESSION_EXPIRED");
    }
    return *caller;
}

// Every auth route is a POST. The two desktop paths and the Google path all reach the same 503
// handler.
void add_auth_routes(Router& r) {
    r.add("POST", "/auth/register", register_account);
    r.add("POST", "/auth/verify", verify);
    r.add("POST", "/auth/request-otp", request_code);
    r.add("POST", "/auth/login", login);
    r.add("POST", "/auth/forgot-password", forgot_password);
    r.add("POST", "/auth/reset-password", reset_password);
    r.add("POST", "/auth/change-password", change_password);
    r.add("POST", "/auth/google", google_unavailable);
    r.add("POST", "/auth/desktop/start", google_unavailable);
    r.add("POST", "/auth/desktop/poll", google_unavailable);
}
