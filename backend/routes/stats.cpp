// The dashboard and the subject-by-subject performance, computed from the account's quizzes and
// activity records.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "api.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"
#include "routes/stats.hpp"
#include "seed/bank.hpp"
#include "timeutil.hpp"

// Collects every day the account studied, from submitted quizzes (unsubmitted ones have a null
// submitted_at) and from activity records. Both sources go through study_day into one set. UNION
// ALL keeps duplicate rows, but the set stores each day once, so a day with both a quiz and an
// activity counts a single time.
StudyDays study_days(db::Connection& c, std::int64_t account) {
    StudyDays out;
    db::for_each(c,
                 "SELECT submitted_at FROM quizzes WHERE account_id = ? AND submitted_at IS NOT "
                 "NULL UNION ALL SELECT at_ms FROM activity WHERE account_id = ?",
                 {account, account},
                 [&](const db::Statement& st) { out.days.insert(study_day(st.integer(0))); });
    return out;
}

// Scales by ten, rounds, then scales back. For example, 72.46 becomes 724.6, rounds to 725, and
// gives 72.5. std::round sends halves away from zero, so 0.05 times ten rounds up to 1.
double one_decimal(double v) {
    return std::round(v * 10.0) / 10.0;
}

namespace {

// The number of most recent attempts shown in a subject's history. Older attempts still count
// toward accuracy, best and trend.
constexpr std::size_t kHistory = 8;

// An id the bank does not know still gets a name, the literal "Subject", so such a row is listed
// instead of dropped.
std::string subject_name(const App& app, std::int64_t id) {
    const Subject* s = app.bank.subject(id);
    return s ? s->name : "Subject";
}

// Each table is read once, in the order of its index: the dashboard stays one pass per table
// however many results and activity records an account holds.
Reply dashboard(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    const auto today = study_day(now);
    // The week shown runs for seven days from today's study day less its weekday; the dashboard
    // tests check that the first day is a Monday.
    const auto monday = today - weekday(today);

    double percent_sum = 0;
    int quizzes = 0;
    std::map<std::int64_t, std::int64_t> questions_per_day;
    StudyDays days;
    json last = nullptr;
    std::string last_id;
    // Rows arrive newest first, so the first row becomes lastSession. rowid DESC breaks a tie
    // between quizzes submitted in the same millisecond in favour of the later insert. percent_sum
    // adds each quiz's stored whole-number percentage.
    db::for_each(*c,
                 "SELECT id, mode, score, total, percentage, submitted_at FROM quizzes WHERE "
                 "account_id = ? AND submitted_at IS NOT NULL ORDER BY submitted_at DESC, rowid "
                 "DESC",
                 {caller.account_id}, [&](const db::Statement& st) {
                     const auto day = study_day(st.integer(5));
                     percent_sum += static_cast<double>(st.integer(4));
                     ++quizzes;
                     days.days.insert(day);
                     // Only the newest quiz fills `last`. Its subjects array starts empty and is
                     // filled in the next pass by matching last_id.
                     if (last.is_null()) {
                         last_id = st.text(0);
                         last = json{{"mode", st.text(1)},
                                     {"correctAnswers", st.integer(2)},
                                     {"totalQuestions", st.integer(3)},
                                     {"endedAt", iso_time(st.integer(5))},
                                     {"subjects", json::array()}};
                     }
                 });

    struct Totals {
        std::int64_t right = 0;
        std::int64_t out_of = 0;
        std::int64_t answered = 0;
    };
    std::map<std::int64_t, Totals> per_subject;
    // Questions count as answered only when they were; a row stored before that was kept counts
    // its whole paper. Accuracy stays right answers over the paper: a blank is a wrong answer.
    db::for_each(*c,
                 "SELECT s.quiz_id, s.subject_id, s.score, s.out_of, COALESCE(s.answered, "
                 "s.out_of), q.submitted_at FROM quizzes q JOIN quiz_subjects s ON s.quiz_id = "
                 "q.id WHERE q.account_id = ? AND q.submitted_at IS NOT NULL ORDER BY "
                 "q.submitted_at, q.rowid, s.position",
                 {caller.account_id}, [&](const db::Statement& st) {
                     // per_subject is keyed by subject id, so the reply's subjects come out in
                     // ascending id order, not by name or accuracy.
                     const auto id = st.integer(1);
                     auto& t = per_subject[id];
                     t.right += st.integer(2);
                     t.out_of += st.integer(3);
                     t.answered += st.integer(4);
                     // Questions are credited to the day the quiz was submitted, counting answered
                     // ones only. So a quiz submitted yesterday adds to yesterday's bar, not
                     // today's.
                     questions_per_day[study_day(st.integer(5))] += st.integer(4);
                     // The query orders each quiz's rows by s.position, so the newest quiz's
                     // subjects are appended in paper order.
                     if (st.text(0) == last_id) {
                         last["subjects"].push_back({{"id", id}, {"name", subject_name(app, id)}});
                     }
                 });
    json subjects = json::array();
    for (const auto& [id, t] : per_subject) {
        subjects.push_back(
            {{"id", id},
             {"name", subject_name(app, id)},
             {"accuracy", t.out_of > 0 ? one_decimal(100.0 * t.right / t.out_of) : 0.0},
             {"questionsAnswered", t.answered}});
    }

    // Activity records add study days for the streak and the week but no questions.
    db::for_each(*c, "SELECT at_ms FROM activity WHERE account_id = ?", {caller.account_id},
                 [&](const db::Statement& st) { days.days.insert(study_day(st.integer(0))); });
    json week_days = json::array();
    int studied = 0;
    for (std::int64_t d = monday; d < monday + 7; ++d) {
        const bool future = d > today;
        // Days after today are marked future and never count as studied, even if the set holds
        // them.
        studied += days.days.count(d) && !future ? 1 : 0;
        week_days.push_back({{"date", day_text(d)},
                             {"questions", questions_per_day[d]},
                             {"isToday", d == today},
                             {"isFuture", future}});
    }
    // This averages the quizzes' own percentages, not their questions. Quizzes at 40 % and 75 %
    // give 57.5 whatever their sizes.
    const double avg = quizzes > 0 ? one_decimal(percent_sum / quizzes) : 0.0;
    return json_reply(json{{"avgScore", avg},
                           {"quizzesTaken", quizzes},
                           {"subjects", subjects},
                           {"lastSession", last},
                           {"studyStreak", {{"current", days.current_streak(today)}}},
                           {"today", {{"questionsAnswered", questions_per_day[today]}}},
                           {"week", {{"days", week_days}, {"daysStudied", studied}}}});
}

// One subject's submitted attempts, oldest first.
struct SubjectAttempts {
    std::int64_t id = 0;
    std::string name;
    std::int64_t right = 0;
    std::int64_t out_of = 0;
    std::int64_t answered = 0;
    std::vector<double> accuracies;  // one per quiz that held the subject
    // open_quiz, open_right and open_out_of gather the quiz currently being read for this subject.
    // close_attempt turns that quiz into one entry of accuracies.
    std::string open_quiz;
    std::int64_t open_right = 0;
    std::int64_t open_out_of = 0;

    // An attempt that set no questions adds no entry. The counters are reset but open_quiz is left
    // for the caller to replace. Calling this twice in a row adds nothing the second time.
    void close_attempt() {
        if (open_out_of > 0) {
            accuracies.push_back(100.0 * static_cast<double>(open_right) / open_out_of);
        }
        open_right = open_out_of = 0;
    }
};

// Needs s.out_of above zero; subject_performance skips subjects without it. The trend compares the
// last attempt with the mean of the earlier ones, rounded to a whole number first. For example,
// with 61, 60 and 63 the mean is 60.5, the gap 2.5 rounds to 3, and 3 is above 2, so the trend is
// "up".
json subject_summary(const SubjectAttempts& s) {
    const double accuracy = one_decimal(100.0 * s.right / s.out_of);
    const auto n = s.accuracies.size();
    json trend = nullptr;
    std::int64_t delta = 0;
    if (n > 1) {
        double before = 0;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            before += s.accuracies[i];
        }
        delta = std::llround(s.accuracies.back() - before / static_cast<double>(n - 1));
        trend = delta > 2 ? "up" : delta < -2 ? "down" : "flat";
    }
    json history = json::array();
    // With nine attempts, i starts at 1, so the oldest drops out and the last eight remain in
    // order.
    for (std::size_t i = n > kHistory ? n - kHistory : 0; i < n; ++i) {
        history.push_back({{"accuracy", one_decimal(s.accuracies[i])}});
    }
    // Starting from 0 is enough because accuracies are never negative.
    double best = 0;
    for (const double a : s.accuracies) {
        best = std::max(best, a);
    }
    // Accuracy counts the questions set, so the reply carries that count beside the answered one.
    return json{{"id", s.id},
                {"name", s.name},
                {"accuracy", accuracy},
                {"questionsAnswered", s.answered},
                {"questionsSet", s.out_of},
                {"attempts", n},
                {"marksLost", std::llround(100.0 - accuracy)},
                {"trend", trend},
                {"trendDelta", delta},
                {"history", history},
                {"bestAccuracy", one_decimal(best)}};
}

// Every subject the account has answered, weakest first, from its submitted quizzes.
Reply subject_performance(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    std::map<std::int64_t, SubjectAttempts> by_subject;
    std::set<std::string> tests;
    db::for_each(
        *c,
        "SELECT q.id, s.subject_id, s.score, s.out_of, COALESCE(s.answered, s.out_of) FROM "
        "quizzes q JOIN quiz_subjects s ON s.quiz_id = q.id WHERE q.account_id = ? AND "
        "q.submitted_at IS NOT NULL ORDER BY q.submitted_at, q.rowid, s.position",
        {caller.account_id}, [&](const db::Statement& st) {
            const std::string quiz = st.text(0);
            auto& s = by_subject[st.integer(1)];
            // A quiz that holds one subject twice is still one attempt of it.
            if (s.open_quiz != quiz) {
                s.close_attempt();
                s.open_quiz = quiz;
            }
            s.open_right += st.integer(2);
            s.open_out_of += st.integer(3);
            s.right += st.integer(2);
            s.out_of += st.integer(3);
            s.answered += st.integer(4);
            // Counts distinct quiz ids across all subjects, so one quiz with three subjects is one
            // test taken.
            tests.insert(quiz);
        });
    std::vector<json> subjects;
    std::int64_t right = 0;
    std::int64_t out_of = 0;
    std::int64_t answered = 0;
    for (auto& [id, s] : by_subject) {
        // The last quiz read for each subject is still open, because no later row closed it.
        s.close_attempt();
        // A subject whose rows set no questions is left out of the list and the overall totals,
        // and it never reaches subject_summary's division.
        if (s.out_of == 0) {
            continue;
        }
        s.id = id;
        s.name = subject_name(app, id);
        right += s.right;
        out_of += s.out_of;
        answered += s.answered;
        subjects.push_back(subject_summary(s));
    }
    // Accuracy ascending puts the weakest first. Equal accuracies go by name, so the order is the
    // same on every call.
    std::stable_sort(subjects.begin(), subjects.end(), [](const json& a, const json& b) {
        const double x = a["accuracy"].get<double>();
        const double y = b["accuracy"].get<double>();
        return x != y ? x < y : a["name"].get<std::string>() < b["name"].get<std::string>();
    });
    // The strongest is the first subject with a strictly higher accuracy, so a tie goes to the
    // alphabetically first one. At 50 % each, the same subject is then both weakest and strongest.
    json strongest = nullptr;
    json weakest = nullptr;
    if (!subjects.empty()) {
        weakest = subjects.front()["name"];
        double best = -1;
        for (const auto& s : subjects) {
            if (s["accuracy"].get<double>() > best) {
                best = s["accuracy"].get<double>();
                strongest = s["name"];
            }
        }
    }
    return json_reply(json{{"subjects", subjects},
                           {"overall",
                            {{"accuracy", out_of > 0 ? one_decimal(100.0 * right / out_of) : 0.0},
                             {"correctAnswers", right},
                             {"questionsAnswered", answered},
                             {"questionsSet", out_of},
                             {"testsTaken", tests.size()},
                             {"subjectsTracked", subjects.size()},
                             {"strongest", strongest},
                             {"weakest", weakest}}}});
}

}  // namespace

void add_stats_routes(Router& r) {
    r.add("GET", "/stats/user-dashboard", dashboard);
    r.add("GET", "/stats/subject-performance", subject_performance);
}
