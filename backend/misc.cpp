// Crash reports, remote settings, activity records, presence beats and the study bot, which
// here has no AI service behind it and says so.
#include <set>

#include "api.hpp"
#include "auth.hpp"
#include "bank.hpp"
#include "json_body.hpp"
#include "quiz_logic.hpp"
#include "timeutil.hpp"

namespace {

// Presence beats newer than this many milliseconds count as online: with now = 100000, every row
// with beat_at of 80000 or later is counted.
constexpr std::int64_t kOnlineWindowMs = 20000;
// Sent as the conversation opener and as every stored model reply, so the client always shows why
// the bot cannot answer.
const char* const kNoAi =
    "Vale can't reply here: this local Mentorvale server has no AI service connected. "
    "Explanations of bank questions in your answer review still work.";

// Cuts text to at most `max` bytes without splitting a UTF-8 sequence.
std::string cut(std::string text, std::size_t max) {
    if (text.size() <= max) {
        return text;
    }
    std::size_t end = max;
    // Steps back over UTF-8 continuation bytes (top bits 10) until `end` sits on a lead byte,
    // which is dropped with the rest: for max = 5 with a two-byte character at bytes 4 and 5, end
    // stops at 4 and the text keeps bytes 0 to 3.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

// Builds a JSON report from the required message and optional text fields, each cut to its own
// byte limit, and stores it with the device header and, when a session resolves, the account.
Reply crash_report(App& app, const Request& r) {
    const json b = parse_object(r.body);
    json report{{"message", cut(require_string(b, "message"), 500)}};
    // Each field is paired with its byte limit; a field with no string value is stored as null, so
    // every stored report carries the same keys.
    const std::pair<const char*, std::size_t> texts[] = {
        {"stack", 6000},  {"componentStack", 4000}, {"source", 40},    {"screen", 200},
        {"platform", 40}, {"osVersion", 100},       {"appVersion", 40}};
    for (const auto& [field, max] : texts) {
        const auto v = optional_string(b, field);
        report[field] = v ? json(cut(*v, max)) : json(nullptr);
    }
    report["fatal"] = optional_bool(b, "fatal").value_or(false);
    auto c = app.pool.acquire();
    // A report is taken with or without a session; an unusable token is not an error here.
    const auto caller = optional_caller(app, *c, r);
    db::execute(*c,
                "INSERT INTO crash_reports (account_id, device_id, received_at, report) VALUES (?, "
                "?, ?, ?)",
                {caller ? db::Value(caller->account_id) : db::Value(nullptr),
                 cut(r.header("x-device-id"), 100), app.clock.now_ms(), report.dump()});
    return json_reply(json{{"message", "Report received."}}, 201);
}

Reply desktop_release(App&, const Request&) {
    // No installer is published by the stand-in, so the update card never shows.
    return json_reply(json{{"enabled", false}, {"version", "1.1.0"}, {"downloadUrl", ""}});
}

// Needs no session; it returns the number configured on the app.
Reply question_reports(App& app, const Request&) {
    return json_reply(json{{"whatsappNumber", app.report_number}});
}

// Like optional_number, but NaN and infinity are rejected with a 400, so later range checks and
// casts only ever see finite values; an absent field stays empty.
std::optional<double> optional_finite(const json& e, const char* field) {
    const auto v = optional_number(e, field);
    if (v && !std::isfinite(*v)) {
        throw ApiError(400, std::string(field) + " must be a finite number", "VALIDATION_ERROR");
    }
    return v;
}

// Every record is validated into a Row before any write, so one bad record rejects the whole batch
// and nothing is stored.
Reply post_activity(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const json& events = require_array(b, "events");
    if (events.size() > 300) {
        throw ApiError(400, "events must hold at most 300 records", "VALIDATION_ERROR");
    }
    struct Row {
        std::string kind, item, title, url, at_text;
        std::int64_t seconds, at_ms;
        std::optional<double> count, position, total, progress;
    };
    std::vector<Row> rows;
    const auto now = app.clock.now_ms();
    static const std::set<std::string> kinds = {"pdf", "video", "flashcards", "game"};
    for (std::size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        // Prefix for errors raised while reading this record, giving messages such as
        // "events[3].kind must be ...".
        const std::string at = "events[" + std::to_string(i) + "].";
        if (!e.is_object()) {
            throw ApiError(400, "events[" + std::to_string(i) + "] must be an object",
                           "VALIDATION_ERROR");
        }
        try {
            Row row;
            row.kind = require_string(e, "kind");
            if (!kinds.count(row.kind)) {
                throw ApiError(400, "kind must be pdf, video, flashcards or game",
                               "VALIDATION_ERROR");
            }
            // A numeric itemId is stored as its JSON text, so 42 becomes "42" and matches a string
            // id "42"; a missing or null itemId is rejected.
            const json& item = e.contains("itemId") ? e["itemId"] : json(nullptr);
            if (item.is_string()) {
                row.item = item.get<std::string>();
            } else if (item.is_number()) {
                row.item = item.dump();
            } else {
                throw ApiError(400, "itemId must be a string or a number", "VALIDATION_ERROR");
            }
            row.title = cut(optional_string(e, "title").value_or(""), 300);
            row.url = cut(optional_string(e, "url").value_or(""), 2000);
            const auto seconds = optional_finite(e, "seconds").value_or(0);
            // Seconds default to 0, must lie within one day and are rounded half away from zero,
            // so 12.5 is stored as 13.
            if (seconds < 0 || seconds > 86400) {
                throw ApiError(400, "seconds must be from 0 to 86400", "VALIDATION_ERROR");
            }
            row.seconds = static_cast<std::int64_t>(std::llround(seconds));
            row.count = optional_finite(e, "count");
            row.position = optional_finite(e, "position");
            row.total = optional_finite(e, "total");
            row.progress = optional_finite(e, "progress");
            // A missing `at` becomes now, an unparsable one is timed at now, and a future time is
            // clamped to now; at_text still keeps the client's own text.
            row.at_text = optional_string(e, "at").value_or(iso_time(now));
            row.at_ms = std::min(parse_iso_time(row.at_text).value_or(now), now);
            rows.push_back(std::move(row));
        } catch (const ApiError& err) {
            throw ApiError(400, at + err.what(), err.code);
        }
    }
    auto number = [](const std::optional<double>& v) {
        return v ? db::Value(*v) : db::Value(nullptr);
    };
    db::Transaction t(*c);
    int stored = 0;
    // A batch sent again after a lost reply is recognised by kind, item and time: stored once.
    auto add = c->prepare(
        "INSERT OR IGNORE INTO activity (account_id, kind, item_id, title, seconds, count, "
        "position, total, progress, url, at_ms, at_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)");
    for (const auto& row : rows) {
        // The prepared statement is reused for every row, so it must be reset before new values
        // are bound.
        add.reset();
        add.bind_all(
               {caller.account_id, row.kind, row.item, row.title, row.seconds,
                row.count ? db::Value(static_cast<std::int64_t>(*row.count)) : db::Value(nullptr),
                number(row.position), number(row.total), number(row.progress), row.url, row.at_ms,
                row.at_text})
            .run();
        // changes() is 1 for an inserted row and 0 for an ignored one, so `stored` counts only new
        // rows while `accepted` counts every valid record.
        stored += c->changes();
    }
    t.commit();
    return json_reply(json{{"accepted", rows.size()}, {"stored", stored}});
}

// Returns the most recent pdf and video rows for the caller, one per kind and item, at most 30.
Reply resume_points(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    json items = json::array();
    std::set<std::pair<std::string, std::string>> seen;
    db::for_each(*c,
                 "SELECT kind, item_id, title, position, total, progress, url, at_ms FROM activity "
                 "WHERE account_id = ? AND kind IN ('pdf', 'video') ORDER BY at_ms DESC, id DESC",
                 {caller.account_id}, [&](const db::Statement& st) {
                     // Rows arrive newest first, so only the first sighting of a kind and item
                     // pair is kept; once 30 items are held, the remaining rows are skipped.
                     if (items.size() >= 30 || !seen.insert({st.text(0), st.text(1)}).second) {
                         return;
                     }
                     auto number = [&](int i) {
                         return st.is_null(i) ? json(nullptr) : json(st.real(i));
                     };
                     items.push_back({{"kind", st.text(0)},
                                      {"itemId", st.text(1)},
                                      {"title", st.text(2)},
                                      {"position", number(3)},
                                      {"total", number(4)},
                                      {"progress", number(5)},
                                      {"url", st.text(6)},
                                      {"updatedAt", iso_time(st.integer(7))}});
                 });
    return json_reply(json{{"items", items}});
}

Reply presence(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string status = require_string(b, "status");
    if (status != "available" && status != "busy") {
        throw ApiError(400, "status must be \"available\" or \"busy\"", "VALIDATION_ERROR");
    }
    const auto now = app.clock.now_ms();
    // The conflict clause keeps a single row per account, replacing its status and beat time.
    db::execute(*c,
                "INSERT INTO presence (account_id, status, beat_at) VALUES (?, ?, ?) "
                "ON CONFLICT (account_id) DO UPDATE SET status = excluded.status, "
                "beat_at = excluded.beat_at",
                {caller.account_id, status, now});
    std::int64_t online = 0;
    // The count includes the caller's own beat written just above.
    db::for_each(*c, "SELECT COUNT(*) FROM presence WHERE beat_at >= ?", {now - kOnlineWindowMs},
                 [&](const db::Statement& st) { online = st.integer(0); });
    return json_reply(json{{"online", online}, {"serverNow", iso_time(now)}});
}

json voices_json() {
    json list = json::array();
    for (const auto& v : voices()) {
        list.push_back(
            {{"key", v.key}, {"name", v.name}, {"blurb", v.blurb}, {"sample", v.sample}});
    }
    return list;
}

Reply characters(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    // Stays "friendly" when the account row is missing or its stored choice is null.
    std::string selected = "friendly";
    db::for_each(*c, "SELECT vale_character FROM accounts WHERE id = ?", {caller.account_id},
                 [&](const db::Statement& st) {
                     if (!st.is_null(0)) {
                         selected = st.text(0);
                     }
                 });
    return json_reply(json{{"characters", voices_json()}, {"selected", selected}});
}

Reply character_list(App&, const Request&) {
    return json_reply(json{{"characters", voices_json()}});
}

Reply set_character(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string key = require_string(b, "character");
    if (!is_voice(key)) {
        throw ApiError(400, "character must be one of the study bot's voices", "VALIDATION_ERROR");
    }
    db::execute(*c, "UPDATE accounts SET vale_character = ? WHERE id = ?",
                {key, caller.account_id});
    return json_reply(json{{"selected", key}});
}

// Reads "B. option text" (the review's form) or a bare option text into an option index.
int chosen_from(const Question& q, const std::string& chosen) {
    const std::string text = trim(chosen);
    if (text.size() >= 2 && text[1] == '.') {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        const int index = letter - 'a';
        if (index >= 0 && index < static_cast<int>(q.options.size())) {
            return index;
        }
    }
    return text.empty() ? -1 : chosen_option(q, text);
}

// Index 0 gives "A" and 2 gives "C".
std::string upper_letter(int index) {
    return std::string(1, static_cast<char>('A' + index));
}

Reply explain(App& app, const Request& r) {
    auto c = app.pool.acquire();
    // A session is required, but the reply depends only on the bank question and the chosen
    // answer.
    require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const auto id = require_id(b, "questionId");
    const std::string chosen = optional_string(b, "chosenAnswer").value_or("");
    const Question* q = app.bank.question(id);
    if (!q) {
        throw ApiError(404, "Question not found", "NOT_FOUND");
    }
    const int picked = chosen_from(*q, chosen);
    const std::string right =
        upper_letter(q->correct) + ". " + q->options[static_cast<std::size_t>(q->correct)].text;
    std::string text =
        "This explanation comes from the Mentorvale question bank; no AI service "
        "is connected to this server.\n\nThe right answer is " +
        right + ".\n\n";
    // Any negative index from chosen_from is reported as no answer.
    if (picked < 0) {
        text += "You did not answer this question.\n\n";
    } else if (picked == q->correct) {
        text += "You chose " + right + ", which is right.\n\n";
    } else {
        text += "You chose " + upper_letter(picked) + ". " +
                q->options[static_cast<std::size_t>(picked)].text + ", which is not right.\n\n";
    }
    text += "Why: " + q->explanation;
    return json_reply(json{{"text", text}, {"source", "bank"}});
}

// Messages come back in insertion order, with ids sent as strings.
json conversation_json(db::Connection& c, std::int64_t account) {
    json messages = json::array();
    db::for_each(c, "SELECT id, role, content FROM vale_messages WHERE account_id = ? ORDER BY id",
                 {account}, [&](const db::Statement& st) {
                     messages.push_back({{"id", std::to_string(st.integer(0))},
                                         {"role", st.text(1)},
                                         {"content", st.text(2)}});
                 });
    return messages;
}

Reply get_conversation(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    return json_reply(json{{"messages", conversation_json(*c, caller.account_id)},
                           {"opener", kNoAi},
                           {"suggestions", json::array()},
                           {"aiAvailable", false}});
}

Reply delete_conversation(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    db::execute(*c, "DELETE FROM vale_messages WHERE account_id = ?", {caller.account_id});
    return json_reply(json{{"message", "Conversation cleared."}});
}

Reply post_message(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string message = require_text(b, "message");
    // The limit is in bytes, not characters.
    if (message.size() > 8000) {
        throw ApiError(400, "message must be at most 8000 characters long", "VALIDATION_ERROR");
    }
    // `reading` is only checked to be an object when present and not null.
    if (b.contains("reading") && !b["reading"].is_null()) {
        require_object(b, "reading");
    }
    const auto now = app.clock.now_ms();
    // Both rows share one transaction and one timestamp; their ids keep the user message before
    // the reply.
    db::Transaction t(*c);
    db::execute(*c,
                "INSERT INTO vale_messages (account_id, role, content, created_at) VALUES (?, "
                "'user', ?, ?)",
                {caller.account_id, message, now});
    db::execute(*c,
                "INSERT INTO vale_messages (account_id, role, content, created_at) VALUES (?, "
                "'model', ?, ?)",
                {caller.account_id, std::string(kNoAi), now});
    t.commit();
    return json_reply(json{{"reply", kNoAi}, {"aiAvailable", false}});
}

Reply post_report(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string kind = require_string(b, "kind");
    const std::string reason = require_string(b, "reason");
    static const std::set<std::string> kinds = {"chat", "quiz", "explain"};
    static const std::set<std::string> reasons = {"offensive", "inappropriate", "wrong", "other"};
    if (!kinds.count(kind)) {
        throw ApiError(400, "kind must be chat, quiz or explain", "VALIDATION_ERROR");
    }
    if (!reasons.count(reason)) {
        throw ApiError(400, "reason must be offensive, inappropriate, wrong or other",
                       "VALIDATION_ERROR");
    }
    // Optional texts default to empty and are cut to their byte limits.
    const std::string content = cut(optional_string(b, "content").value_or(""), 16000);
    const std::string prompt = cut(optional_string(b, "prompt").value_or(""), 8000);
    db::execute(*c,
                "INSERT INTO vale_reports (account_id, kind, reason, content, prompt, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {caller.account_id, kind, reason, content, prompt, app.clock.now_ms()});
    return json_reply(json{{"message", "Thanks. The report is stored for review."}}, 201);
}

}  // namespace

// Each handler decides its own access: crash reports, the release setting, the report setting and
// the plain character list work without a session.
void add_misc_routes(Router& r) {
    r.add("POST", "/crash-reports", crash_report);
    r.add("GET", "/settings/desktop-release", desktop_release);
    r.add("GET", "/settings/question-reports", question_reports);
    r.add("POST", "/activity", post_activity);
    r.add("GET", "/activity/resume", resume_points);
    r.add("POST", "/duels/presence", presence);
    r.add("GET", "/vale/characters", characters);
    r.add("GET", "/vale/characters/list", character_list);
    r.add("PUT", "/vale/character", set_character);
    r.add("POST", "/vale/explain", explain);
    r.add("GET", "/vale/conversation", get_conversation);
    r.add("DELETE", "/vale/conversation", delete_conversation);
    r.add("POST", "/vale/message", post_message);
    r.add("POST", "/vale/report", post_report);
}
