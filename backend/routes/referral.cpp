// /referral/...: the programme's terms, the caller's partner record, applying, switching the code
// on, and joining with a friend's code; and the staff actions that approve or turn down an
// application. The stand-in takes no payments, so every partner's earnings are 0.
#include "routes/referral.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "json_body.hpp"
#include "mailbox.hpp"
#include "routes/auth.hpp"
#include "routes/auth_limits.hpp"
#include "routes/notifications.hpp"
#include "routes/routes.hpp"
#include "timeutil.hpp"

namespace {

// Replies keep the order of the channels, which the app shows as they come.
using ordered = nlohmann::ordered_json;

// How long an approval code stays usable: seven days in milliseconds, added to the clock's time in
// approve_referral and stored as approval_expires_at.
constexpr std::int64_t kApprovalLifetimeMs = 7LL * 24 * 3600 * 1000;
// Length of the approval code that goes out by e-mail; the tests expect eight characters from A–Z
// and 0–9.
constexpr std::size_t kApprovalCodeLength = 8;
// Length of a partner's public referral code, drawn by fresh_referral_code; the tests expect six
// characters from A–Z and 0–9.
constexpr std::size_t kReferralCodeLength = 6;
// Most characters a trimmed note may have. It is counted with text_length, not bytes, so 600
// two-byte letters still pass.
constexpr std::size_t kNoteLength = 600;
// Most characters of a trimmed phone number; phone_text checks it and the apply error message
// quotes it.
constexpr std::size_t kPhoneLength = 20;

// One place an applicant heard of the programme. key is what the apply body must send, exactly;
// label is what the terms reply shows for it.
struct Channel {
    const char* key;
    const char* label;
};
// The only accepted channels, in the order program_json writes them. apply compares against the
// keys alone, so a label or a key in another case is refused.
constexpr std::array kChannels = {
    Channel{"whatsapp", "WhatsApp"},    Channel{"instagram", "Instagram"},
    Channel{"tiktok", "TikTok"},        Channel{"school", "At school"},
    Channel{"other", "Somewhere else"},
};

// One referral_partners row as find_partner reads it. status moves from pending to approved to
// active, or from pending or approved to rejected. approval is filled only while an approval code
// is waiting.
struct Partner {
    std::int64_t id = 0;
    std::int64_t account_id = 0;
    std::string status;
    std::string email;
    std::optional<std::string> referral_code;
    std::optional<std::string> bank_name;
    std::optional<std::string> bank_account;
    std::optional<std::string> rejection_reason;
    std::optional<WaitingCode> approval;
};

// Columns are read by position, so this order must match the SELECT in find_partner: 0 id through
// 7 rejection_reason, then 8 salt, 9 hash and 10 expiry.
Partner partner_row(const db::Statement& st) {
    Partner p{st.integer(0),       st.integer(1),       st.text(2),
              st.text(3),          st.optional_text(4), st.optional_text(5),
              st.optional_text(6), st.optional_text(7), std::nullopt};
    // approval is set only when both salt and hash are present. activate and reject_referral clear
    // all three columns together, so an active or rejected partner has none.
    if (!st.is_null(8) && !st.is_null(9)) {
        p.approval = WaitingCode{st.text(8), st.text(9), st.integer(10)};
    }
    return p;
}

// The one partner that `condition` (fixed text with one parameter) picks, if any.
std::optional<Partner> find_partner(db::Connection& c, std::string_view condition,
                                    const db::Value& value) {
    // for_each calls the lambda once per row, so no match leaves this empty, and with several
    // matches the last row read would be kept.
    std::optional<Partner> out;
    // Only the fixed condition text is pasted into the SQL; the value is always bound as the
    // single parameter.
    db::for_each(c,
                 "SELECT id, account_id, status, email, referral_code, bank_name, bank_account, "
                 "rejection_reason, approval_salt, approval_hash, approval_expires_at "
                 "FROM referral_partners WHERE " +
                     std::string(condition),
                 {value}, [&](const db::Statement& st) { out = partner_row(st); });
    return out;
}

std::optional<Partner> partner_of_account(db::Connection& c, std::int64_t account_id) {
    return find_partner(c, "account_id = ?", account_id);
}

// Addresses are unique among accounts, and an account applies once.
std::optional<Partner> partner_by_email(db::Connection& c, const std::string& email) {
    return find_partner(c, "email = ?", email);
}

// Only active partners are found. A code that is pending, approved or rejected, or whose partner
// row is gone, reads as unknown to use_code and at sign-up.
std::optional<Partner> active_partner_by_code(db::Connection& c, const std::string& code) {
    return find_partner(c, "referral_code = ? AND status = 'active'", code);
}

// The terms are fixed here. Only portalUrl, from the app settings, and nextPayoutDate, from the
// app clock, differ between replies.
ordered program_json(const App& app) {
    ordered channels = ordered::object();
    for (const auto& ch : kChannels) {
        // ordered_json keeps insertion order, so the channels reach the client in kChannels order.
        channels[ch.key] = ch.label;
    }
    return ordered{{"open", true},
                   {"mode", "percent"},
                   {"percent", 20},
                   {"reward", "20%"},
                   {"rewardLong", "20% of every payment"},
                   {"schedule", "monthly"},
                   {"minPayout", 5000},
                   {"channels", std::move(channels)},
                   {"portalUrl", app.partner_portal_url},
                   {"nextPayoutDate", next_payout_date(app.clock.now_ms())}};
}

// An empty optional becomes JSON null, so the reply always carries the key.
ordered optional_text(const std::optional<std::string>& text) {
    return text ? ordered(*text) : ordered(nullptr);
}

// The full account number never leaves the server: the app shows only its last digits.
ordered partner_json(db::Connection& c, const Partner& p) {
    // referrals counts every referral_uses row for this partner, whether it came through use-code
    // or sign-up. The money totals below stay 0.
    std::int64_t referrals = 0;
    db::for_each(c, "SELECT COUNT(*) FROM referral_uses WHERE partner_id = ?", {p.id},
                 [&](const db::Statement& st) { referrals = st.integer(0); });
    ordered bank = nullptr;
    // bank appears only when both the name and the number are set; with either missing it is null.
    if (p.bank_name && p.bank_account) {
        bank = ordered{{"bankName", *p.bank_name}, {"account", masked_account(*p.bank_account)}};
    }
    return ordered{{"status", p.status},
                   {"email", p.email},
                   {"referralCode", optional_text(p.referral_code)},
                   {"totals",
                    {{"referrals", referrals},
                     {"subscribers", 0},
                     {"unpaid", 0},
                     {"processing", 0},
                     {"paid", 0}}},
                   {"bank", std::move(bank)},
                   {"rejectionReason", optional_text(p.rejection_reason)}};
}

// The ordered object is dumped as it is, so its key order reaches the client unchanged.
Reply ordered_reply(const ordered& body, int status = 200) {
    Reply r;
    r.status = status;
    r.json_text = body.dump();
    return r;
}

// referral_uses keeps its own copy of the code, so the code the caller joined with still shows
// after the partner's row is gone.
std::optional<std::string> used_code(db::Connection& c, std::int64_t account_id) {
    std::optional<std::string> out;
    db::for_each(c, "SELECT code FROM referral_uses WHERE account_id = ?", {account_id},
                 [&](const db::Statement& st) { out = st.text(0); });
    return out;
}

// Works for any signed-in caller. partner is null until they apply, and canUseCode is true exactly
// when no referral_uses row exists for them.
Reply referral_state(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto partner = partner_of_account(*c, caller.account_id);
    const auto code = used_code(*c, caller.account_id);
    return ordered_reply(
        ordered{{"program", program_json(app)},
                {"partner", partner ? partner_json(*c, *partner) : ordered(nullptr)},
                {"referredBy", code ? ordered{{"code", *code}} : ordered(nullptr)},
                {"canUseCode", !code}});
}

// A field that is absent or only blanks counts as not given; otherwise the trimmed text is
// returned. So a phone of "" is simply left out.
std::optional<std::string> optional_trimmed(const json& b, std::string_view field) {
    const auto v = optional_string(b, field);
    if (!v || trim(*v).empty()) {
        return std::nullopt;
    }
    return trim(*v);
}

// Allows up to 20 characters of digits, spaces and '+', with at least one digit. "+234 803 123
// 4567" passes; "0803-123-4567" fails on the hyphens, "+ +" has no digit, and "+234 803 123 4567
// 890" is 21 characters.
bool phone_text(const std::string& phone) {
    return text_length(phone) <= kPhoneLength &&
           phone.find_first_not_of("0123456789 +") == std::string::npos &&
           phone.find_first_of("0123456789") != std::string::npos;
}

Reply apply(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    // Anything but a JSON true is refused on the accept field; the tests check a missing field,
    // false and the string "true".
    if (optional_bool(b, "accept") != true) {
        throw field_error("accept", "Tick the box to agree to the referral program's terms.");
    }
    const std::string channel = require_string(b, "channel");
    const bool known = std::any_of(kChannels.begin(), kChannels.end(),
                                   [&](const Channel& ch) { return channel == ch.key; });
    if (!known) {
        throw field_missing("channel");
    }
    // Note and phone are optional, and each is checked only after trimming.
    const auto note = optional_trimmed(b, "note");
    if (note && text_length(*note) > kNoteLength) {
        throw field_too_long("note", kNoteLength);
    }
    const auto phone = optional_trimmed(b, "phone");
    if (phone && !phone_text(*phone)) {
        throw field_error("phone", "Enter a phone number using digits, spaces and + only (up to " +
                                       std::to_string(kPhoneLength) + " characters).");
    }
    // The application keeps a copy of the account's address, because the staff actions find
    // applications by that address.
    std::string email;
    db::for_each(*c, "SELECT email FROM accounts WHERE id = ?", {caller.account_id},
                 [&](const db::Statement& st) { email = st.text(0); });
    const auto now = app.clock.now_ms();
    // ON CONFLICT on account_id allows one row per account. A second apply, even after a
    // rejection, inserts nothing and gets 409 ALREADY_APPLIED.
    const int added = db::execute(
        *c,
        "INSERT INTO referral_partners (account_id, status, email, phone, channel, note, "
        "created_at, updated_at) VALUES (?, 'pending', ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (account_id) DO NOTHING",
        {caller.account_id, email, phone ? db::Value(*phone) : db::Value(nullptr), channel,
         note ? db::Value(*note) : db::Value(nullptr), now, now});
    if (added != 1) {
        throw ApiError(409, "You have already applied to the referral program.", "ALREADY_APPLIED");
    }
    // The row was just inserted, so partner_of_account finds it. The reply shows it pending, with
    // no code and no bank.
    return ordered_reply(
        ordered{{"partner", partner_json(*c, *partner_of_account(*c, caller.account_id))},
                {"program", program_json(app)}},
        201);
}

// A referral code no partner holds yet. Called inside the writer's transaction, so no other
// request can take the same one meanwhile.
std::string fresh_referral_code(db::Connection& c) {
    // Draws again until no row holds the code. The check runs on the caller's connection inside
    // activate's transaction, before the UPDATE that stores the code.
    for (;;) {
        const std::string code = crypto::random_letters(kReferralCodeLength);
        bool taken = false;
        db::for_each(c, "SELECT 1 FROM referral_partners WHERE referral_code = ?", {code},
                     [&](const db::Statement&) { taken = true; });
        if (!taken) {
            return code;
        }
    }
}

Reply activate(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    // The code is normalised before it is checked, so " abcd efgh " and "ABCDEFGH" count as the
    // same code.
    const std::string code = normalise_code(require_text(parse_object(r.body), "code"));
    const auto partner = partner_of_account(*c, caller.account_id);
    if (!partner) {
        throw ApiError(404, "You have not applied to the referral program.", "NOT_APPLIED");
    }
    // Only an approved row that still holds an approval code can be switched on. An active row
    // gets the "already switched on" message and any other row the "not approved" one; both are
    // 409 NOT_APPROVED.
    if (partner->status != "approved" || !partner->approval) {
        throw ApiError(409,
                       partner->status == "active" ? "Your referral code is already switched on."
                                                   : "Your application has not been approved.",
                       "NOT_APPROVED");
    }
    // The same budget of tries as the sign-in codes: five an hour.
    try_code(app, *c, account_subject(caller.account_id) + ":referral", *partner->approval, code);
    // The transaction covers both the uniqueness check in fresh_referral_code and the write of
    // that code.
    db::Transaction t(*c);
    // The WHERE repeats the status and the hash that try_code checked. If staff re-approved in
    // between (new hash), or another request already switched the code on, no row changes.
    const int changed = db::execute(
        *c,
        "UPDATE referral_partners SET status = 'active', referral_code = ?, "
        "approval_salt = NULL, approval_hash = NULL, approval_expires_at = NULL, "
        "updated_at = ? WHERE id = ? AND status = 'approved' AND approval_hash = ?",
        {fresh_referral_code(*c), app.clock.now_ms(), partner->id, partner->approval->hash});
    // Zero changed rows means the checked code no longer matches the row. The transaction is left
    // uncommitted and the caller gets OTP_INVALID.
    if (changed != 1) {
        throw ApiError(400, "That code is not valid any more.", "OTP_INVALID");
    }
    t.commit();
    return ordered_reply(
        ordered{{"partner", partner_json(*c, *partner_of_account(*c, caller.account_id))}});
}

// One code per student: answers false when the student already has one.
bool record_use(db::Connection& c, std::int64_t account_id, const Partner& partner,
                const std::string& via, std::int64_t now_ms) {
    // Stores the partner's own code from its row, and via names the route ("code" or "sign-up").
    // Answers true only when exactly one row was inserted.
    return db::execute(c,
                       "INSERT INTO referral_uses (account_id, partner_id, code, via, "
                       "created_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id) DO NOTHING",
                       {account_id, partner.id, *partner.referral_code, via, now_ms}) == 1;
}

Reply use_code(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const std::string code = normalise_code(require_text(parse_object(r.body), "code"));
    // Partners' codes never run out, so every try is taken before the look-up.
    take_guess(app, *c, kReferralCodeGuessing, caller.account_id);
    // The lookup uses the normalised code, so a friend's lower-case, spaced entry still matches.
    const auto partner = active_partner_by_code(*c, code);
    if (!partner) {
        throw ApiError(404, "No referral code like that is in use. Check it with your friend.",
                       "REFERRAL_CODE_NOT_FOUND");
    }
    // The own-code refusal comes before record_use, so it does not use up the partner's one chance
    // to join with someone else's code.
    if (partner->account_id == caller.account_id) {
        throw ApiError(400, "That is your own referral code: your own payments earn you nothing.",
                       "OWN_REFERRAL_CODE");
    }
    // The conflict on account_id in record_use limits each student to one code in all, including a
    // code recorded at sign-up.
    if (!record_use(*c, caller.account_id, *partner, "code", app.clock.now_ms())) {
        throw ApiError(409, "You have already joined with a referral code.",
                       "REFERRAL_CODE_ALREADY_USED");
    }
    // Reached only after the use is recorded. Every refusal above leaves the guess taken before
    // the lookup in place.
    right_guess(*c, kReferralCodeGuessing, caller.account_id);
    // The reply echoes the normalised code, not what was typed.
    return ordered_reply(ordered{{"referredBy", {{"code", code}}}});
}

// Exit status 2 tells the staff command there was nothing to act on. That covers no row at all, or
// a row that is active or rejected.
StaffOutcome no_application(const std::string& email) {
    return StaffOutcome{2, "No pending referral application uses " + email +
                               " (an approved one still waiting to be switched on counts too)."};
}

// Uses CRLF line ends and sets the code on its own indented line. The seven days in the text match
// kApprovalLifetimeMs.
std::string approval_text(const std::string& code) {
    return "Your application to the Mentorvale referral program is approved.\r\n\r\n"
           "Enter this code in the app, under Profile > Earn with Mentorvale, to switch on your "
           "referral code:\r\n\r\n    " +
           code +
           "\r\n\r\nThe code expires in 7 days. If you did not apply, you can ignore this "
           "message.\r\n";
}

}  // namespace

// Accepts a pending application, or an approved one whose code has not been used; approving again
// replaces the earlier code.
StaffOutcome approve_referral(App& app, const std::string& email) {
    auto c = app.pool.acquire();
    const auto partner = partner_by_email(*c, email);
    if (!partner || (partner->status != "pending" && partner->status != "approved")) {
        return no_application(email);
    }
    // again marks a re-send: the student was already told once, so no second notice goes out and
    // the reply says a new code was sent.
    const bool again = partner->status == "approved";
    // Only the salt and a keyed digest of salt followed by code are stored. The plain code exists
    // only in the e-mail, and a test scans the database files to confirm it.
    const std::string code = crypto::random_letters(kApprovalCodeLength);
    const std::string salt = crypto::random_id();
    const auto now = app.clock.now_ms();
    db::Transaction t(*c);
    // Overwrites any earlier salt and hash, so an older approval code stops matching. The seven
    // days start again from now.
    db::execute(*c,
                "UPDATE referral_partners SET status = 'approved', approval_salt = ?, "
                "approval_hash = ?, approval_expires_at = ?, updated_at = ? WHERE id = ?",
                {salt, crypto::keyed_digest(app.code_key, salt + code), now + kApprovalLifetimeMs,
                 now, partner->id});
    if (!again) {
        notify(*c, partner->account_id,
               Notice{"You're approved!",
                      "Enter the code we emailed to " + email +
                          " in Earn with Mentorvale to switch on your referral code.",
                      "success"},
               now);
    }
    // The change stands only once its e-mail is written.
    if (!deliver(app.mailbox, email, "Your Mentorvale referral approval code",
                 approval_text(code))) {
        // Returning without commit leaves the status change and any notice unkept, as the message
        // tells staff.
        return StaffOutcome{1, "The approval e-mail to " + email +
                                   " could not be written to the mailbox " +
                                   app.mailbox.folder.string() + "; nothing was changed."};
    }
    // The commit keeps the new hash, the expiry and the first-time notice together, and only after
    // the mail was written.
    t.commit();
    return StaffOutcome{0, std::string(again ? "Sent a new approval code" : "Approved") +
                               " for the referral application of " + email +
                               ": the code, valid for 7 days, is in the mailbox " +
                               app.mailbox.folder.string() + "."};
}

// Acts on the same rows approve_referral accepts. Clearing the approval columns makes any waiting
// approval code useless.
StaffOutcome reject_referral(App& app, const std::string& email, const std::string& reason) {
    auto c = app.pool.acquire();
    const auto partner = partner_by_email(*c, email);
    if (!partner || (partner->status != "pending" && partner->status != "approved")) {
        return no_application(email);
    }
    const auto now = app.clock.now_ms();
    db::Transaction t(*c);
    // An empty reason is stored as NULL, which partner_json turns into a null rejectionReason.
    db::execute(*c,
                "UPDATE referral_partners SET status = 'rejected', rejection_reason = ?, "
                "approval_salt = NULL, approval_hash = NULL, approval_expires_at = NULL, "
                "updated_at = ? WHERE id = ?",
                {reason.empty() ? db::Value(nullptr) : db::Value(reason), now, partner->id});
    // The notice is written in the same transaction as the status change, so both stand or neither
    // does.
    notify(*c, partner->account_id,
           Notice{"Referral program", "Your application was not approved this time.", "info"}, now);
    t.commit();
    return StaffOutcome{0, "Turned down the referral application of " + email + "."};
}

// Runs inside the sign-up's transaction. Answers true whenever the normalised code belongs to an
// active partner, without looking at what record_use answered; an unknown code changes nothing.
bool record_sign_up_code(db::Connection& c, std::int64_t account_id, const std::string& code,
                         std::int64_t now_ms) {
    if (const auto partner = active_partner_by_code(c, normalise_code(code))) {
        record_use(c, account_id, *partner, "sign-up", now_ms);
        return true;
    }
    return false;
}

// Upper-cases ASCII, then drops spaces, tabs and line breaks anywhere in the text. For example, "
// ab c12\t" becomes "ABC12".
std::string normalise_code(std::string_view code) {
    std::string out;
    for (const char ch : upper_ascii(code)) {
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') {
            out += ch;
        }
    }
    return out;
}

// Only the digits are kept, so separators do not matter. "0123 456 789" gives "•••• 6789", and
// "12345" gives "•••• 2345".
std::string masked_account(std::string_view account) {
    std::string digits;
    for (const char ch : account) {
        if (ch >= '0' && ch <= '9') {
            digits += ch;
        }
    }
    // A number of four digits or fewer would be shown whole: show none of it.
    return digits.size() > 4 ? "•••• " + digits.substr(digits.size() - 4) : "••••";
}

// study_day gives the day number the moment falls on, a UTC+1 day as the tests show. At 23:30 UTC
// on 31 January 2026 that day is already 1 February, so the answer is 2026-03-01.
std::string next_payout_date(std::int64_t now_ms) {
    using namespace std::chrono;
    const year_month_day today{sys_days{days{study_day(now_ms)}}};
    // Adding a month to day 1 is always a valid date. So 31 December gives 1 January of the next
    // year, and 29 February 2024 gives 1 March.
    const year_month_day first{today.year() / today.month() / day{1} + months{1}};
    return day_text(sys_days{first}.time_since_epoch().count());
}

// Each of these handlers needs a signed-in caller. The staff actions are not routes; they are
// called directly with the App.
void add_referral_routes(Router& r) {
    r.add("GET", "/referral/me", referral_state);
    r.add("POST", "/referral/apply", apply);
    r.add("POST", "/referral/activate", activate);
    r.add("POST", "/referral/use-code", use_code);
}
