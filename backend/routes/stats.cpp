// The dashboard, computed from the account's quizzes and activity records.
#include <cmath>
#include <map>

#include "api.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"
#include "routes/stats.hpp"
#include "seed/bank.hpp"
#include "timeutil.hpp"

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

namespace {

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

}  // namespace

void add_stats_routes(Router& r) {
    r.add("GET", "/stats/user-dashboard", dashboard);
}
