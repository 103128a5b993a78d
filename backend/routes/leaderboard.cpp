// The leaderboards, computed on each request from submitted quizzes and finished duels. Points: one
// per right answer plus a fixed number per duel won. The average board ranks by the mean quiz
// percentage and only takes students with enough quizzes in the period, so one lucky score cannot
// top it. Periods are study days (West Africa Time): this week from Monday, this month from the
// 1st, or all time.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"
#include "routes/stats.hpp"
#include "timeutil.hpp"

namespace {

constexpr std::int64_t kPerCorrectAnswer = 1;
constexpr std::int64_t kPerDuelWin = 5;
constexpr std::int64_t kMinQuizzesForAverage = 3;
constexpr std::int64_t kDefaultLimit = 50;
constexpr std::int64_t kMaxLimit = 100;

struct Standing {
    std::int64_t account_id = 0;
    std::string name;
    std::int64_t quizzes = 0;
    std::int64_t percent_sum = 0;
    std::int64_t correct = 0;
    std::int64_t duel_wins = 0;

    std::int64_t points() const { return correct * kPerCorrectAnswer + duel_wins * kPerDuelWin; }
    double average() const {
        return quizzes == 0
                   ? 0.0
                   : one_decimal(static_cast<double>(percent_sum) / static_cast<double>(quizzes));
    }
};

// The first study day the period counts; none for all time.
std::optional<std::int64_t> period_start(const std::string& period, std::int64_t now_ms) {
    const auto today = study_day(now_ms);
    if (period == "week") {
        return today - weekday(today);
    }
    if (period == "month") {
        const int day_of_month = std::stoi(day_text(today).substr(8, 2));
        return today - (day_of_month - 1);
    }
    return std::nullopt;
}

constexpr const char* kLeaderboardLimit = "Choose how many students to show: at least 1.";

std::int64_t limit_of(const Request& r) {
    const auto text = r.query_value("limit");
    if (!text || text->empty()) {
        return kDefaultLimit;
    }
    try {
        std::size_t used = 0;
        const long long n = std::stoll(*text, &used);
        if (used != text->size() || n < 1) {
            throw ApiError(400, kLeaderboardLimit);
        }
        return std::min<std::int64_t>(n, kMaxLimit);
    } catch (const std::logic_error&) {
        throw ApiError(400, kLeaderboardLimit);
    }
}

json row_of(const Standing& s, std::int64_t rank, std::int64_t caller) {
    return json{{"rank", rank},
                {"userId", s.account_id},
                {"name", s.name},
                {"avatarUrl", nullptr},
                {"averageScore", s.average()},
                {"quizzesTaken", s.quizzes},
                {"points", s.points()},
                {"correctAnswers", s.correct},
                {"duelWins", s.duel_wins},
                {"isCurrentUser", s.account_id == caller}};
}

Reply leaderboard(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const std::string period = r.query_value("period").value_or("week");
    if (period != "week" && period != "month" && period != "all") {
        throw ApiError(400, "Choose this week, this month or all time.");
    }
    const std::string sort = r.query_value("sort").value_or("points");
    if (sort != "points" && sort != "average") {
        throw ApiError(400, "Choose to rank by points or by average score.");
    }
    const std::int64_t limit = limit_of(r);
    const auto from = period_start(period, app.clock.now_ms());

    std::map<std::int64_t, Standing> standings;
    db::for_each(*c,
                 "SELECT q.account_id, a.name, q.score, q.percentage, q.submitted_at FROM "
                 "quizzes q JOIN accounts a ON a.id = q.account_id WHERE q.submitted_at IS NOT "
                 "NULL AND q.total > 0",
                 {}, [&](const db::Statement& st) {
                     if (from && study_day(st.integer(4)) < *from) {
                         return;
                     }
                     Standing& s = standings[st.integer(0)];
                     s.account_id = st.integer(0);
                     s.name = st.text(1);
                     ++s.quizzes;
                     s.correct += st.integer(2);
                     s.percent_sum += st.integer(3);
                 });

    // A duel counts once it is settled as finished; one nobody has read since its last round ran
    // out is settled, and so counted, on its players' next read.
    db::for_each(*c,
                 "SELECT d.winner_id, a.name, COALESCE(d.ended_at, d.starts_at, d.created_at) "
                 "FROM duels d JOIN accounts a ON a.id = d.winner_id WHERE d.status = 'finished'",
                 {}, [&](const db::Statement& st) {
                     if (from && study_day(st.integer(2)) < *from) {
                         return;
                     }
                     Standing& s = standings[st.integer(0)];
                     s.account_id = st.integer(0);
                     s.name = st.text(1);
                     ++s.duel_wins;
                 });

    std::vector<Standing> ranked;
    for (auto& [id, s] : standings) {
        if (sort == "points" ? (s.quizzes > 0 || s.duel_wins > 0)
                             : s.quizzes >= kMinQuizzesForAverage) {
            ranked.push_back(std::move(s));
        }
    }
    // Ties fall to the other measure, then to the steadier record, then to the earlier account.
    std::sort(ranked.begin(), ranked.end(), [&](const Standing& a, const Standing& b) {
        if (sort == "points" && a.points() != b.points()) {
            return a.points() > b.points();
        }
        if (a.average() != b.average()) {
            return a.average() > b.average();
        }
        if (a.quizzes != b.quizzes) {
            return a.quizzes > b.quizzes;
        }
        return a.account_id < b.account_id;
    });

    json entries = json::array();
    json own = nullptr;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const auto rank = static_cast<std::int64_t>(i) + 1;
        if (rank <= limit) {
            entries.push_back(row_of(ranked[i], rank, caller.account_id));
        }
        if (ranked[i].account_id == caller.account_id) {
            own = row_of(ranked[i], rank, caller.account_id);
        }
    }
    return json_reply(
        json{{"period", period},
             {"sort", sort},
             {"rankedStudents", ranked.size()},
             {"minQuizzesForRanking", kMinQuizzesForAverage},
             {"points", {{"perCorrectAnswer", kPerCorrectAnswer}, {"perDuelWin", kPerDuelWin}}},
             {"entries", std::move(entries)},
             {"currentUser", std::move(own)}});
}

}  // namespace

void add_leaderboard_routes(Router& r) {
    r.add("GET", "/leaderboard", leaderboard);
}
