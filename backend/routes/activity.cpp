// Study-activity records (reading, videos, flashcards, games), the resume points they leave, and
// the study-activity summary computed from them and the account's quizzes.
#include <cmath>
#include <map>
#include <set>

#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"
#include "routes/stats.hpp"
#include "timeutil.hpp"

namespace {

constexpr std::size_t kMaxEvents = 300;

// A number field that is absent, or finite and within [low, high]: what the summaries add up
// must make sense when they do.
std::optional<double> number_in(const json& e, const char* field, double low, double high) {
    const auto v = optional_number(e, field);
    if (v && (!std::isfinite(*v) || *v < low || *v > high)) {
        auto text = [](double x) { return json(static_cast<std::int64_t>(x)).dump(); };
        throw ApiError(
            400, std::string(field) + " must be a number from " + text(low) + " to " + text(high),
            "VALIDATION_ERROR");
    }
    return v;
}

struct Event {
    std::string kind, item, title, url, at_text;
    std::int64_t seconds, at_ms;
    std::optional<std::int64_t> count;
    std::optional<double> position, total, progress;
};

// One event of a batch, checked field by field; throws the first field that is wrong.
Event read_event(const json& e, std::int64_t now) {
    static const std::set<std::string> kinds = {"pdf", "video", "flashcards", "game"};
    if (!e.is_object()) {
        throw ApiError(400, "must be an object", "VALIDATION_ERROR");
    }
    Event ev;
    ev.kind = require_string(e, "kind");
    if (!kinds.count(ev.kind)) {
        throw ApiError(400, "kind must be pdf, video, flashcards or game", "VALIDATION_ERROR");
    }
    const json& item = e.contains("itemId") ? e["itemId"] : json(nullptr);
    if (item.is_string()) {
        ev.item = item.get<std::string>();
    } else if (item.is_number()) {
        ev.item = item.dump();
    } else {
        throw ApiError(400, "itemId must be a string or a number", "VALIDATION_ERROR");
    }
    ev.title = cut(optional_string(e, "title").value_or(""), 300);
    ev.url = cut(optional_string(e, "url").value_or(""), 2000);
    ev.seconds = std::llround(number_in(e, "seconds", 0, 86400).value_or(0));
    if (const auto count = number_in(e, "count", 0, 100000)) {
        ev.count = std::llround(*count);
    }
    ev.position = number_in(e, "position", 0, 1e9);
    ev.total = number_in(e, "total", 0, 1e9);
    ev.progress = number_in(e, "progress", 0, 1);
    ev.at_text = optional_string(e, "at").value_or(iso_time(now));
    ev.at_ms = std::min(parse_iso_time(ev.at_text).value_or(now), now);
    return ev;
}

// Stores the batch's good events and names the refused ones by index, so that one bad event
// costs only itself: the app drops what was answered either way.
Reply post_activity(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const json& events = require_array(b, "events");
    if (events.size() > kMaxEvents) {
        throw ApiError(400, "events must hold at most 300 records", "VALIDATION_ERROR");
    }
    std::vector<Event> good;
    json rejected = json::array();
    const auto now = app.clock.now_ms();
    for (std::size_t i = 0; i < events.size(); ++i) {
        try {
            good.push_back(read_event(events[i], now));
        } catch (const ApiError& err) {
            const std::string at = "events[" + std::to_string(i) + "]";
            const std::string what = err.what();
            rejected.push_back(
                {{"index", i}, {"reason", at + (what.rfind("must ", 0) == 0 ? " " : ".") + what}});
        }
    }
    auto value = [](const auto& v) { return v ? db::Value(*v) : db::Value(nullptr); };
    db::Transaction t(*c);
    int stored = 0;
    // A batch sent again after a lost reply is recognised by kind, item and time: stored once.
    auto add = c->prepare(
        "INSERT OR IGNORE INTO activity (account_id, kind, item_id, title, seconds, count, "
        "position, total, progress, url, at_ms, at_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)");
    for (const auto& ev : good) {
        add.reset();
        add.bind_all({caller.account_id, ev.kind, ev.item, ev.title, ev.seconds, value(ev.count),
                      value(ev.position), value(ev.total), value(ev.progress), ev.url, ev.at_ms,
                      ev.at_text})
            .run();
        stored += c->changes();
    }
    t.commit();
    return json_reply(
        json{{"accepted", good.size()}, {"stored", stored}, {"rejected", std::move(rejected)}});
}

Reply resume_points(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    json items = json::array();
    std::set<std::pair<std::string, std::string>> seen;
    db::for_each(*c,
                 "SELECT kind, item_id, title, position, total, progress, url, at_ms FROM activity "
                 "WHERE account_id = ? AND kind IN ('pdf', 'video') ORDER BY at_ms DESC, id DESC",
                 {caller.account_id}, [&](const db::Statement& st) {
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
Reply progress(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    const auto today = study_day(now);
    const auto monday = today - weekday(today);
    const auto days = study_days(*c, caller.account_id);

    std::map<std::int64_t, double> minutes_per_day;
    struct Kind {
        std::set<std::string> items;
        std::set<std::string> completed;
        double minutes = 0;
        int sessions = 0;
        std::int64_t count = 0;
    };
    std::map<std::string, Kind> kinds;
    json recent = json::array();
    std::set<std::pair<std::string, std::string>> recent_seen;
    db::for_each(
        *c,
        "SELECT kind, item_id, title, seconds, count, progress, at_ms FROM activity "
        "WHERE account_id = ? ORDER BY at_ms DESC, id DESC",
        {caller.account_id}, [&](const db::Statement& st) {
            const std::string kind = st.text(0);
            const std::string item = st.text(1);
            const double minutes = static_cast<double>(st.integer(3)) / 60.0;
            auto& k = kinds[kind];
            k.items.insert(item);
            k.minutes += minutes;
            k.sessions += 1;
            k.count += st.is_null(4) ? 0 : st.integer(4);
            if (!st.is_null(5) && st.real(5) >= 0.999) {
                k.completed.insert(item);
            }
            minutes_per_day[study_day(st.integer(6))] += minutes;
            if (recent.size() < 10 && recent_seen.insert({kind, item}).second) {
                recent.push_back({{"kind", kind},
                                  {"itemId", item},
                                  {"title", st.text(2)},
                                  {"day", day_text(study_day(st.integer(6)))},
                                  {"progress", st.is_null(5) ? json(nullptr) : json(st.real(5))}});
            }
        });
    int quizzes = 0;
    std::int64_t questions = 0;
    double percent_sum = 0;
    db::for_each(*c,
                 "SELECT percentage, seconds, submitted_at FROM quizzes WHERE account_id = ? AND "
                 "submitted_at IS NOT NULL",
                 {caller.account_id}, [&](const db::Statement& st) {
                     ++quizzes;
                     percent_sum += static_cast<double>(st.integer(0));
                     minutes_per_day[study_day(st.integer(2))] +=
                         static_cast<double>(st.integer(1)) / 60.0;
                 });
    // The questions answered, not the papers' size; a row stored before that was kept counts its
    // whole paper.
    db::for_each(*c,
                 "SELECT COALESCE(SUM(COALESCE(s.answered, s.out_of)), 0) FROM quizzes q JOIN "
                 "quiz_subjects s ON s.quiz_id = q.id WHERE q.account_id = ? AND q.submitted_at "
                 "IS NOT NULL",
                 {caller.account_id}, [&](const db::Statement& st) { questions = st.integer(0); });
    json week_days = json::array();
    int studied = 0;
    for (std::int64_t d = monday; d < monday + 7; ++d) {
        const bool future = d > today;
        studied += days.days.count(d) && !future ? 1 : 0;
        week_days.push_back({{"date", day_text(d)},
                             {"minutes", static_cast<int>(std::lround(minutes_per_day[d]))},
                             {"isFuture", future},
                             {"isToday", d == today}});
    }
    auto minutes = [&](const std::string& kind) {
        return static_cast<int>(std::lround(kinds[kind].minutes));
    };
    return json_reply(
        json{{"streak",
              {{"current", days.current_streak(today)},
               {"best", days.best_streak()},
               {"studiedToday", days.days.count(today) > 0}}},
             {"week", {{"days", week_days}, {"daysStudied", studied}}},
             {"cbt",
              {{"quizzes", quizzes},
               {"questions", questions},
               {"averageScore", quizzes > 0 ? one_decimal(percent_sum / quizzes) : 0.0}}},
             {"pdf", {{"items", kinds["pdf"].items.size()}, {"minutes", minutes("pdf")}}},
             {"video",
              {{"items", kinds["video"].items.size()},
               {"completed", kinds["video"].completed.size()},
               {"minutes", minutes("video")}}},
             {"flashcards",
              {{"count", kinds["flashcards"].count},
               {"sessions", kinds["flashcards"].sessions},
               {"minutes", minutes("flashcards")}}},
             {"games", {{"sessions", kinds["game"].sessions}}},
             {"recent", recent}});
}
}  // namespace

void add_activity_routes(Router& r) {
    r.add("POST", "/activity", post_activity);
    r.add("GET", "/activity/resume", resume_points);
    r.add("GET", "/activity/progress", progress);
}
