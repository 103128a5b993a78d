// /notifications: the caller's notices, newest first, marking them read, and the push token.
#include "routes/notifications.hpp"

#include <vector>

#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"
#include "timeutil.hpp"

namespace {

// Caps the listing at this many notices, chosen newest first; older ones stay stored but are not
// returned.
constexpr int kListed = 100;
// Upper bound for a push token as text_length counts it: a token of exactly 4096 is accepted and
// 4097 is refused.
constexpr std::size_t kTokenLength = 4096;

// "Mathematics", "Biology and Economics", "English, Physics and Chemistry".
std::string joined_names(const std::vector<std::string>& names) {
    // Joins with ", " and puts " and " before the last name only: for three names, i=1 gives ", "
    // because 2 is not 3, and i=2 gives " and " because 3 equals the size. One name gets no
    // separator, and an empty list returns an empty string.
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out += i + 1 == names.size() ? " and " : ", ";
        }
        out += names[i];
    }
    return out;
}

// Lists only the caller's notices, newest first. Ties on created_at fall back to the higher id, so
// notices written in the same millisecond still come in the order they were inserted.
Reply list_notifications(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    json data = json::array();
    db::for_each(*c,
                 "SELECT id, title, message, type, is_read, created_at FROM notifications "
                 "WHERE account_id = ? ORDER BY created_at DESC, id DESC LIMIT ?",
                 {caller.account_id, std::int64_t{kListed}}, [&](const db::Statement& st) {
                     // is_read is stored as an integer and becomes a boolean, while created_at is
                     // stored in milliseconds and leaves as an ISO time string.
                     data.push_back({{"id", st.integer(0)},
                                     {"title", st.text(1)},
                                     {"message", st.text(2)},
                                     {"type", st.text(3)},
                                     {"isRead", st.integer(4) != 0},
                                     {"createdAt", iso_time(st.integer(5))}});
                 });
    return json_reply(json{{"data", std::move(data)}});
}

// The update filters on both account_id and is_read = 0, so it changes only this caller's unread
// rows and leaves every other account's notices as they were.
Reply mark_all_read(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    // The body is parsed only as a check that it is a JSON object; none of its content is used.
    parse_object(r.body);
    db::execute(*c, "UPDATE notifications SET is_read = 1 WHERE account_id = ? AND is_read = 0",
                {caller.account_id});
    return json_reply(json{{"ok", true}});
}

// One token per account: a new registration replaces the last.
Reply register_push_token(App& app, const Request& r) {
    // The token is read with require_text and then checked for length before anything is written,
    // so a refused token leaves the stored one unchanged.
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const std::string token = require_text(parse_object(r.body), "token");
    if (text_length(token) > kTokenLength) {
        throw field_too_long("token", 4096);
    }
    // The upsert keys on account_id. A second registration overwrites token and updated_at in
    // place, leaving a single row per account.
    db::execute(*c,
                "INSERT INTO push_tokens (account_id, token, updated_at) VALUES (?, ?, ?) "
                "ON CONFLICT (account_id) DO UPDATE SET token = excluded.token, "
                "updated_at = excluded.updated_at",
                {caller.account_id, token, app.clock.now_ms()});
    return json_reply(json{{"ok", true}});
}

}  // namespace

// Takes an open connection instead of acquiring one from the pool, so the insert joins whatever
// transaction the caller already holds on c. created_at is the caller's now_ms.
void notify(db::Connection& c, std::int64_t account_id, const Notice& notice, std::int64_t now_ms) {
    db::execute(c,
                "INSERT INTO notifications (account_id, title, message, type, created_at) "
                "VALUES (?, ?, ?, ?, ?)",
                {account_id, notice.title, notice.message, notice.type, now_ms});
}

Notice welcome_notice() {
    return Notice{"Welcome to Mentorvale",
                  "Your account is ready. Practise past questions, sit timed mock exams and "
                  "watch your scores climb. Good luck with your UTME!",
                  "success"};
}

// Every key is read with at(), which throws when a key is missing. For example mode "exam", 14 of
// 20 with Biology and Economics gives "Mock exam result" and "You scored 14 of 20 in Biology and
// Economics.". With no subjects the message ends at "of 20.", and any mode other than "exam" is
// titled "Practice result".
Notice result_notice(const json& result) {
    std::vector<std::string> names;
    for (const auto& s : result.at("subjectResults")) {
        names.push_back(s.at("subjectName").get<std::string>());
    }
    const bool exam = result.at("mode") == "exam";
    return Notice{exam ? "Mock exam result" : "Practice result",
                  "You scored " + std::to_string(result.at("totalScore").get<std::int64_t>()) +
                      " of " + std::to_string(result.at("totalQuestions").get<std::int64_t>()) +
                      (names.empty() ? "" : " in " + joined_names(names)) + ".",
                  "info"};
}

void add_notification_routes(Router& r) {
    r.add("GET", "/notifications", list_notifications);
    r.add("PUT", "/notifications/all/read", mark_all_read);
    r.add("POST", "/notifications/register-fcm", register_push_token);
}
