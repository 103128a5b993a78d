// The dashboard and the study-activity summary, computed from the account's quizzes and
// activity records.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "api.hpp"
#include "bank.hpp"
#include "timeutil.hpp"

namespace {

struct StudyDays {
    std::set<std::int64_t> days;
    int current_streak(std::int64_t today) const {
        // A streak still counts when today has no study yet but yesterday had.
        std::int64_t d = days.count(today) ? today : today - 1;
        int n = 0;
        while (days.count(d)) {
            ++n;
            --d;
        }
        return n;
    }
    int best_streak() const {
        int best = 0;
        int run = 0;
        std::int64_t prev = 0;
        for (const auto d : days) {
            run = (run > 0 && d == prev + 1) ? run + 1 : 1;
            best = std::max(best, run);
            prev = d;
        }
        return best;
    }
};

StudyDays study_days(db::Connection& c, std::int64_t account) {
    StudyDays out;
    db::for_each(c,
                 "SELECT submitted_at FROM quizzes WHERE account_id = ? AND submitted_at IS NOT "
                 "NULL UNION ALL SELECT at_ms FROM activity WHERE account_id = ?",
                 {account, account},
                 [&](const db::Statement& st) { out.days.insert(study_day(st.integer(0))); });
    return out;
}

double one_decimal(double v) {
    return std::round(v * 10.0) / 10.0;
}

Reply dashboard(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    const auto today = study_day(now);
    const auto monday = today - weekday(today);

    double percent_sum = 0;
    int quizzes = 0;
    std::map<std::int64_t, int> questions_per_day;
    db::for_each(*c,
                 "SELECT percentage, total, submitted_at FROM quizzes WHERE account_id = ? AND "
                 "submitted_at IS NOT NULL",
                 {caller.account_id}, [&](const db::Statement& st) {
                     percent_sum += static_cast<double>(st.integer(0));
                     ++quizzes;
                     questions_per_day[study_day(st.integer(2))] += static_cast<int>(st.integer(1));
                 });

    json subjects = json::array();
    db::for_each(
        *c,
        "SELECT s.subject_id, SUM(s.score), SUM(s.out_of) FROM quiz_subjects s JOIN "
        "quizzes q ON q.id = s.quiz_id WHERE q.account_id = ? GROUP BY s.subject_id "
        "ORDER BY s.subject_id",
        {caller.account_id}, [&](const db::Statement& st) {
            const Subject* s = app.bank.subject(st.integer(0));
            const auto right = st.integer(1);
            const auto total = st.integer(2);
            subjects.push_back({{"id", st.integer(0)},
                                {"name", s ? s->name : "Subject"},
                                {"accuracy", total > 0 ? one_decimal(100.0 * right / total) : 0.0},
                                {"questionsAnswered", total}});
        });

    json last = nullptr;
    std::string last_id;
    db::for_each(*c,
                 "SELECT id, mode, score, total, submitted_at FROM quizzes WHERE account_id = ? "
                 "AND submitted_at IS NOT NULL ORDER BY submitted_at DESC, rowid DESC LIMIT 1",
                 {caller.account_id}, [&](const db::Statement& st) {
                     last_id = st.text(0);
                     last = json{{"mode", st.text(1)},
                                 {"correctAnswers", st.integer(2)},
                                 {"totalQuestions", st.integer(3)},
                                 {"endedAt", iso_time(st.integer(4))},
                                 {"subjects", json::array()}};
                 });
    if (!last.is_null()) {
        db::for_each(*c, "SELECT subject_id FROM quiz_subjects WHERE quiz_id = ? ORDER BY position",
                     {last_id}, [&](const db::Statement& st) {
                         const Subject* s = app.bank.subject(st.integer(0));
                         last["subjects"].push_back(
                             {{"id", st.integer(0)}, {"name", s ? s->name : "Subject"}});
                     });
    }

    const auto days = study_days(*c, caller.account_id);
    json week_days = json::array();
    int studied = 0;
    for (std::int64_t d = monday; d < monday + 7; ++d) {
        const bool future = d > today;
        studied += days.days.count(d) && !future ? 1 : 0;
        week_days.push_back({{"date", day_text(d)},
                             {"questions", questions_per_day[d]},
                             {"isToday", d == today},
                             {"isFuture", future}});
    }
    const double avg = quizzes > 0 ? one_decimal(percent_sum / quizzes) : 0.0;
    return json_reply(json{{"avgScore", avg},
                           {"quizzesTaken", quizzes},
                           {"subjects", subjects},
                           {"lastSession", last},
                           {"studyStreak", {{"current", days.current_streak(today)}}},
                           {"today", {{"questionsAnswered", questions_per_day[today]}}},
                           {"week", {{"days", week_days}, {"daysStudied", studied}}}});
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
                 "SELECT percentage, total, seconds, submitted_at FROM quizzes WHERE account_id = "
                 "? AND submitted_at IS NOT NULL",
                 {caller.account_id}, [&](const db::Statement& st) {
                     ++quizzes;
                     percent_sum += static_cast<double>(st.integer(0));
                     questions += st.integer(1);
                     minutes_per_day[study_day(st.integer(3))] +=
                         static_cast<double>(st.integer(2)) / 60.0;
                 });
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

void add_stats_routes(Router& r) {
    r.add("GET", "/stats/user-dashboard", dashboard);
    r.add("GET", "/activity/progress", progress);
}
