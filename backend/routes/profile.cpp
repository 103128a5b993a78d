// The account's profile: read, merge the fields given, delete the account with all it owns.
#include "routes/profile.hpp"
#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/auth_limits.hpp"
#include "routes/routes.hpp"
#include "routes/vale.hpp"
#include "timeutil.hpp"

namespace {

Reply get_profile(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    // profile_json rereads the account row and answers 401 if the account no longer exists.
    return json_reply(profile_json(*c, caller.account_id));
}

Reply put_profile(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    // Read and check every field first, so that a bad one changes nothing.
    std::vector<std::pair<std::string, db::Value>> sets;
    // The name may come as "fullName" or "name". When both are given, "name" wins because it is
    // read second, and a null value counts as not given.
    std::optional<std::string> name;
    if (b.contains("fullName") && !b["fullName"].is_null()) {
        name = require_text(b, "fullName");
    }
    if (b.contains("name") && !b["name"].is_null()) {
        name = require_text(b, "name");
    }
    if (name) {
        // size() counts bytes, so the 200 limit applies to encoded bytes, not characters.
        if (name->size() > 200) {
            throw field_too_long("name", 200);
        }
        sets.emplace_back("name", *name);
    }
    // An absent field leaves its column unchanged and null clears it to NULL. A string is checked
    // against max before trimming and stored trimmed, so 40 bytes of phone with padding still
    // passes.
    auto nullable_text = [&](const char* field, const char* column, std::size_t max) {
        if (!b.contains(field)) {
            return;
        }
        const auto v = optional_string(b, field);
        if (v && v->size() > max) {
            throw field_too_long(field, max);
        }
        sets.emplace_back(column, v ? db::Value(trim(*v)) : db::Value(nullptr));
    };
    nullable_text("phone", "phone", 40);
    nullable_text("studyMotivation", "study_motivation", 100);
    nullable_text("onboardingCompletedAt", "onboarding_completed_at", 40);
    // A valeCharacter must pass is_voice, and null clears the choice.
    if (b.contains("valeCharacter")) {
        const auto v = optional_string(b, "valeCharacter");
        if (v && !is_voice(*v)) {
            throw field_error("valeCharacter", "Choose one of Vale's voices.");
        }
        sets.emplace_back("vale_character", v ? db::Value(*v) : db::Value(nullptr));
    }
    // optional_bool yields a value only when the field is present; it is stored as 1 or 0.
    if (const auto v = optional_bool(b, "pushOptOut")) {
        sets.emplace_back("push_opt_out", std::int64_t{*v ? 1 : 0});
    }
    // Each item must be a string of at most 100 bytes. The count limit is checked after the loop,
    // so 51 valid items fail only there, and the list is stored as JSON text.
    if (b.contains("weakSubjects") && !b["weakSubjects"].is_null()) {
        json list = json::array();
        for (const auto& item : require_array(b, "weakSubjects")) {
            if (!item.is_string() || item.get<std::string>().size() > 100) {
                throw field_unreadable("weakSubjects");
            }
            list.push_back(item);
        }
        if (list.size() > 50) {
            throw field_error("weakSubjects", "Choose at most 50 weak subjects.");
        }
        sets.emplace_back("weak_subjects", list.dump());
    }
    // With no recognised field there is no UPDATE, and the reply is simply the current profile.
    if (!sets.empty()) {
        // Column names come from the fixed list above, never from the request.
        std::string sql = "UPDATE accounts SET ";
        std::vector<db::Value> values;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            // For fields name and phone this builds "UPDATE accounts SET name = ?, phone = ? WHERE
            // id = ?" with values [name, phone, account id].
            sql += (i ? ", " : "") + sets[i].first + " = ?";
            values.push_back(sets[i].second);
        }
        sql += " WHERE id = ?";
        values.emplace_back(caller.account_id);
        db::execute(*c, sql, values);
    }
    // The reply is read back from the database, so it shows the stored, trimmed values.
    return json_reply(profile_json(*c, caller.account_id));
}

Reply delete_profile(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    // Quizzes it started a moment ago are stored first, so that they go with it, not later to an
    // account given the same id.
    if (app.quiz_starts && !app.quiz_starts->settle()) {
        throw db::StorageError("the quiz start log could not be written to the database");
    }
    // Every table that holds the account's records cascades from accounts.
    db::execute(*c, "DELETE FROM accounts WHERE id = ?", {caller.account_id});
    // Its budgets of tries go too, so that an account that later gets the same id starts afresh.
    forget_account(*c, caller.account_id);
    return json_reply(json{{"message", "Your account and everything in it has been deleted."}});
}

}  // namespace

// Fills out only if the account row exists; otherwise it throws the 401 session error, as for an
// account deleted while a session was still open.
json profile_json(db::Connection& c, std::int64_t account_id) {
    json out;
    db::for_each(c,
                 "SELECT id, email, name, phone, vale_character, push_opt_out, study_motivation, "
                 "weak_subjects, onboarding_completed_at, verified, created_at FROM accounts "
                 "WHERE id = ?",
                 {account_id}, [&](const db::Statement& st) {
                     auto text_or_null = [&](int col) {
                         return st.is_null(col) ? json(nullptr) : json(st.text(col));
                     };
                     // Parsing with exceptions off returns a discarded value for unreadable text,
                     // and any non-array becomes an empty list instead of failing the whole
                     // profile.
                     json weak = json::parse(st.text(7), nullptr, false);
                     // id and name are each sent under two keys, "id" and "_id", "name" and
                     // "fullName".
                     out = json{{"id", st.integer(0)},
                                {"_id", st.integer(0)},
                                {"email", st.text(1)},
                                {"name", st.text(2)},
                                {"fullName", st.text(2)},
                                {"phone", text_or_null(3)},
                                {"valeCharacter", text_or_null(4)},
                                {"pushOptOut", st.integer(5) != 0},
                                {"studyMotivation", text_or_null(6)},
                                {"weakSubjects", weak.is_array() ? weak : json::array()},
                                {"onboardingCompletedAt", text_or_null(8)},
                                {"isVerified", st.integer(9) != 0},
                                {"createdAt", iso_time(st.integer(10))}};
                 });
    if (out.is_null()) {
        throw ApiError(401, "Your session has ended. Please sign in again.", "SESSION_ENDED");
    }
    return out;
}

void add_profile_routes(Router& r) {
    r.add("GET", "/users/profile", get_profile);
    r.add("PUT", "/users/profile", put_profile);
    r.add("DELETE", "/users/profile", delete_profile);
}
