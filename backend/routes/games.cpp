// /games: bank questions for the revision rounds, Brain Ladder's general-knowledge set, and each
// account's game results with the statistics made from them.
#include "routes/games.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "crypto.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/duels.hpp"
#include "routes/quiz_logic.hpp"
#include "routes/routes.hpp"
#include "seed/general_knowledge.hpp"

namespace {

// What a round of each game can give, as the app plays it (frontend/games/).
struct GameRules {
    const char* type;
    // The questions a round asks: Brain Ladder climbs ten rungs, the guess games show ten
    // pictures, Beat the Clock and Survival draw sixty questions of a subject.
    std::int64_t questions;
    // The guess games score points; the others count right answers.
    bool points;
    // Beat the Clock lasts a minute.
    std::int64_t max_seconds;
};
constexpr std::int64_t kMaxDurationSeconds = 86400;
// A result's id from the app: plain letters, digits, '-' and '_', so it is never more than a key.
constexpr std::size_t kMaxResultIdLength = 64;
// The most questions one bank round may ask for.
constexpr std::int64_t kMaxRoundQuestions = 100;
constexpr std::array<GameRules, 5> kGames = {{
    {"millionaire", 10, false, kMaxDurationSeconds},
    {"country-guess", 10, true, kMaxDurationSeconds},
    {"car-guess", 10, true, kMaxDurationSeconds},
    {"beat-the-clock", 60, false, 60},
    {"survival", 60, false, kMaxDurationSeconds},
}};

const GameRules* rules_of(const std::string& type) {
    const auto it = std::find_if(kGames.begin(), kGames.end(),
                                 [&](const GameRules& g) { return type == g.type; });
    return it == kGames.end() ? nullptr : &*it;
}

// A right guess earns 100 points and up to 50 for speed, then 1.5 times that from three in a
// row and twice from five, to the nearest 5: at most 150, 225 or 300.
std::int64_t best_points(std::int64_t in_a_row) {
    return in_a_row >= 5 ? 300 : in_a_row >= 3 ? 225 : 150;
}
// The most `right` right guesses earn: all in one run, each at full speed.
std::int64_t most_points(std::int64_t right) {
    std::int64_t sum = 0;
    for (std::int64_t i = 1; i <= right; ++i) {
        sum += best_points(i);
    }
    return sum;
}
// A guess round is won with seven right answers (two stars), each worth at least 100 points.
constexpr std::int64_t kRightToWin = 7;
constexpr std::int64_t kLeastPoints = 100;

// A result that play cannot give is not saved: the student is told so, the reply names the field.
[[noreturn]] void invalid(std::string_view field, const std::string& why) {
    throw field_error(field, why + ", so this result wasn't saved.");
}

Reply bank_round(App& app, const Request& r) {
    auto c = app.pool.acquire();
    require_caller(app, *c, r);
    const auto text = r.query_value("subjectId");
    const auto id = text ? id_value(json(trim(*text))) : std::nullopt;
    if (!id || *id <= 0) {
        throw field_missing("subjectId");
    }
    const auto count = query_integer(r, "count", 60, 1, kMaxRoundQuestions);
    const Subject* s = app.bank.subject(*id);
    if (!s) {
        throw ApiError(404, kNoSuchSubject, "NOT_FOUND");
    }
    std::vector<const Question*> pool;
    for (const auto i : s->questions) {
        if (fits_quick_round(app.bank.questions[i])) {
            pool.push_back(&app.bank.questions[i]);
        }
    }
    std::mt19937_64 rng(crypto::random_u64());
    json questions = json::array();
    for (const Question* q : draw(std::move(pool), static_cast<std::size_t>(count), rng)) {
        questions.push_back(quick_round_question(*q));
    }
    return json_reply(json{{"questions", std::move(questions)}});
}

json stats_of(db::Connection& c, std::int64_t account_id, std::int64_t now_ms) {
    json games = json::object();
    for (const auto& g : kGames) {
        games[g.type] = {{"played", 0}, {"wins", 0}, {"bestScore", 0}};
    }
    db::for_each(c,
                 "SELECT game_type, COUNT(*), SUM(won), MAX(score) FROM game_results WHERE "
                 "account_id = ? GROUP BY game_type",
                 {account_id}, [&](const db::Statement& st) {
                     games[st.text(0)] = {{"played", st.integer(1)},
                                          {"wins", st.integer(2)},
                                          {"bestScore", st.integer(3)}};
                 });
    games["duel"] = duel_stats(c, account_id, now_ms);
    return games;
}

Reply stats(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    return json_reply(json{{"games", stats_of(*c, caller.account_id, app.clock.now_ms())}});
}

// Every result is kept; the statistics are counted from all of them, so a worse round never
// lowers a best. A result whose id the account has sent before (its reply was lost) is not
// counted again: the reply is the statistics of the game first stored under that id.
Reply record_result(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const GameResult g = read_game_result(parse_object(r.body));
    auto or_null = [](const auto& v) { return v ? db::Value(*v) : db::Value(nullptr); };
    const int added = db::execute(
        *c,
        "INSERT INTO game_results (account_id, game_type, score, total_questions, won, "
        "duration_seconds, at_ms, client_result_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (account_id, client_result_id) DO NOTHING",
        {caller.account_id, g.game_type, g.score, g.total_questions, std::int64_t{g.won ? 1 : 0},
         or_null(g.duration_seconds), app.clock.now_ms(), or_null(g.client_result_id)});
    std::string type = g.game_type;
    if (added == 0) {
        db::for_each(*c,
                     "SELECT game_type FROM game_results WHERE account_id = ? AND "
                     "client_result_id = ?",
                     {caller.account_id, *g.client_result_id},
                     [&](const db::Statement& st) { type = st.text(0); });
    }
    json game = stats_of(*c, caller.account_id, app.clock.now_ms())[type];
    game["gameType"] = type;
    return json_reply(std::move(game), added == 0 ? 200 : 201);
}

}  // namespace

bool fits_quick_round(const Question& q) {
    if (q.image || q.options.size() < 2 || q.correct < 0 ||
        static_cast<std::size_t>(q.correct) >= q.options.size() || trim(q.text).empty()) {
        return false;
    }
    return std::none_of(q.options.begin(), q.options.end(), [](const Option& o) {
        return o.image.has_value() || trim(o.text).empty();
    });
}

json quick_round_question(const Question& q) {
    json options = json::array();
    for (const auto& o : q.options) {
        options.push_back({{"text", o.text}});
    }
    return json{{"id", q.id},
                {"question", q.text},
                {"options", std::move(options)},
                {"correctOption", option_letter(q.correct)}};
}

GameResult read_game_result(const json& b) {
    GameResult g;
    g.game_type = require_string(b, "gameType");
    const GameRules* game = rules_of(g.game_type);
    if (!game) {
        invalid("gameType", "We couldn't tell which game this was");
    }
    g.total_questions = require_integer(b, "totalQuestions");
    if (g.total_questions < 1 || g.total_questions > game->questions) {
        invalid("totalQuestions",
                "A round of this game asks 1 to " + std::to_string(game->questions) + " questions");
    }
    g.score = require_integer(b, "score");
    if (game->points) {
        const std::int64_t most = most_points(g.total_questions);
        if (g.score < 0 || g.score > most || g.score % 5 != 0) {
            invalid("score", "That score isn't one " + std::to_string(g.total_questions) +
                                 " guesses can earn");
        }
    } else {
        // A streak in Survival ends at its first wrong answer, the last one answered.
        const std::int64_t least = g.game_type == "survival" ? g.total_questions - 1 : 0;
        if (g.score < least || g.score > g.total_questions) {
            invalid("score", "That score isn't one " + std::to_string(g.total_questions) +
                                 " questions can give");
        }
    }
    const auto won = optional_bool(b, "won");
    if (!won) {
        invalid("won", "We couldn't tell whether you won");
    }
    g.won = *won;
    if (g.game_type == "millionaire") {
        // A climb is won by answering every rung, and only so.
        if (g.won != (g.score == g.total_questions)) {
            invalid("won", "A climb is won by answering every question, and only so");
        }
    } else if (game->points) {
        if (g.won && (g.total_questions < kRightToWin || g.score < kRightToWin * kLeastPoints)) {
            invalid("won", "A win takes seven right guesses");
        }
        if (!g.won && g.score > most_points(kRightToWin - 1)) {
            invalid("won", "A score above " + std::to_string(most_points(kRightToWin - 1)) +
                               " points is a win");
        }
    } else if (g.won && g.score == 0) {
        // Won is a new best, which a round without a right answer never is.
        invalid("won", "A round without a right answer is not a win");
    }
    if (const auto d = optional_number(b, "durationSeconds")) {
        if (!std::isfinite(*d) || *d < 0 || *d > static_cast<double>(game->max_seconds)) {
            invalid("durationSeconds", "A round of this game lasts at most " +
                                           std::to_string(game->max_seconds) + " seconds");
        }
        g.duration_seconds = std::llround(*d);
    }
    if (auto id = optional_string(b, "clientResultId")) {
        const bool plain = std::all_of(id->begin(), id->end(), [](char ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                   (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
        });
        if (id->empty() || id->size() > kMaxResultIdLength || !plain) {
            throw field_unreadable("clientResultId");
        }
        g.client_result_id = std::move(*id);
    }
    return g;
}

void add_games_routes(Router& r) {
    json ladder = json::array();
    for (const auto& q : seeded_ladder_questions()) {
        ladder.push_back({{"id", q.id},
                          {"question", q.question},
                          {"options", q.options},
                          {"answer", q.answer},
                          {"difficulty", q.difficulty}});
    }
    const auto set = std::make_shared<const std::string>(json{{"questions", ladder}}.dump());
    r.add("GET", "/games/questions", bank_round);
    // The whole set; the app picks a climb from it by difficulty.
    r.add("GET", "/games/millionaire", [set](App& app, const Request& req) {
        auto c = app.pool.acquire();
        require_caller(app, *c, req);
        Reply out;
        out.json_text = *set;
        return out;
    });
    r.add("GET", "/games/stats", stats);
    r.add("POST", "/games/results", record_result);
}
