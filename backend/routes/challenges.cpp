// The weekly challenge. Every week (Monday 00:00 UTC to the next) has one, made from the seeded
// bank: two subjects taken in turn from the bank's order, ten questions of each drawn with the
// week as the seed, so every student sits the same paper. It opens on Monday at 07:00 UTC and
// closes on Sunday at 19:00 UTC (08:00 and 20:00 in Lagos). A sitting is one exam-mode quiz per
// account, submitted through the ordinary quiz route; its clock runs from the start, so leaving
// the app does not stop it. Replies about the current week carry `serverNow`, the clock the
// app counts the time left on.
#include <algorithm>
#include <random>

#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/quiz_logic.hpp"
#include "routes/routes.hpp"
#include "seed/bank.hpp"
#include "timeutil.hpp"

namespace {

// 1970-01-01 was a Thursday: the first Monday is four days on.
constexpr std::int64_t kFirstMonday = 4 * kDayMs;
constexpr std::int64_t kOpensAfter = 7 * kHourMs;
constexpr std::int64_t kClosesAfter = 6 * kDayMs + 19 * kHourMs;
constexpr int kSubjects = 2;
constexpr int kPerSubject = 10;
constexpr std::int64_t kMinutes = 25;
// A submit that the app sent as the clock ran out still reaches us a moment later.
constexpr std::int64_t kSubmitGraceMs = 15 * 1000;

struct Week {
    std::int64_t index = 0;  // weeks since the first Monday
    std::string id;          // "week-2026-12-14": the Monday's date
    std::int64_t starts = 0;
    std::int64_t ends = 0;
    std::vector<DrawnGroup> groups;
};

std::int64_t week_of(std::int64_t ms) {
    return floor_div(ms - kFirstMonday, kWeekMs);
}

std::string week_id(std::int64_t index) {
    return "week-" + iso_time(kFirstMonday + index * kWeekMs).substr(0, 10);
}

// The week's paper, or no groups when the bank has too few subjects with enough questions.
Week make_week(const Bank& bank, std::int64_t index) {
    Week w;
    w.index = index;
    w.id = week_id(index);
    const std::int64_t monday = kFirstMonday + index * kWeekMs;
    w.starts = monday + kOpensAfter;
    w.ends = monday + kClosesAfter;
    std::vector<const Subject*> usable;
    for (const Subject& s : bank.subjects) {
        if (s.questions.size() >= static_cast<std::size_t>(kPerSubject)) {
            usable.push_back(&s);
        }
    }
    if (usable.size() < static_cast<std::size_t>(kSubjects)) {
        return w;
    }
    std::mt19937_64 rng(static_cast<std::uint64_t>(index));
    const auto n = static_cast<std::int64_t>(usable.size());
    for (int k = 0; k < kSubjects; ++k) {
        const Subject* s = usable[static_cast<std::size_t>(((index * kSubjects + k) % n + n) % n)];
        std::vector<const Question*> pool;
        for (std::size_t at : s->questions) {
            pool.push_back(&bank.questions[at]);
        }
        w.groups.push_back(
            DrawnGroup{s, std::nullopt, std::nullopt, draw(std::move(pool), kPerSubject, rng)});
    }
    return w;
}

// The week a path id names, if it is a week that has begun by now (a later one is not told).
std::optional<Week> week_named(const Bank& bank, const std::string& id, std::int64_t now) {
    const std::int64_t current = week_of(now);
    for (std::int64_t i = current; i > current - 520; --i) {
        if (week_id(i) == id) {
            return make_week(bank, i);
        }
        if (week_id(i) < id) {  // a later week, or no week's id at all
            break;
        }
    }
    return std::nullopt;
}

std::string status_of(const Week& w, std::int64_t now) {
    if (now < w.starts) {
        return "upcoming";
    }
    return now < w.ends ? "live" : "closed";
}

std::string long_date(std::int64_t ms) {
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    const std::string iso = iso_time(ms);
    const int month = std::stoi(iso.substr(5, 2));
    return std::to_string(std::stoi(iso.substr(8, 2))) + " " + kMonths[month - 1];
}

struct Sitting {
    std::int64_t account = 0;
    std::string name;
    std::string quiz_id;
    std::int64_t started = 0;
    std::optional<std::int64_t> submitted;
    std::int64_t score = 0;
    std::int64_t total = 0;
    std::string questions;
    bool late() const {
        return submitted && *submitted - started > kMinutes * 60 * 1000 + kSubmitGraceMs;
    }
    std::int64_t seconds(std::int64_t now) const {
        return ((submitted ? *submitted : now) - started) / 1000;
    }
};

// Every sitting of the week, the finished ones first in ranking order: on-time before late, then
// by score, then by time taken, then by who finished first.
std::vector<Sitting> sittings(db::Connection& c, const std::string& challenge) {
    std::vector<Sitting> out;
    db::for_each(c,
                 "SELECT a.account_id, acc.name, q.id, q.started_at, q.submitted_at, q.score, "
                 "q.total, q.questions FROM challenge_attempts a JOIN quizzes q ON q.id = "
                 "a.quiz_id JOIN accounts acc ON acc.id = a.account_id WHERE a.challenge_id = ?",
                 {challenge}, [&](const db::Statement& st) {
                     Sitting s;
                     s.account = st.integer(0);
                     s.name = st.text(1);
                     s.quiz_id = st.text(2);
                     s.started = st.integer(3);
                     if (!st.is_null(4)) {
                         s.submitted = st.integer(4);
                         s.score = st.integer(5);
                         s.total = st.integer(6);
                     }
                     s.questions = st.text(7);
                     out.push_back(std::move(s));
                 });
    std::stable_sort(out.begin(), out.end(), [](const Sitting& a, const Sitting& b) {
        if (a.submitted.has_value() != b.submitted.has_value()) {
            return a.submitted.has_value();
        }
        if (!a.submitted) {
            return false;
        }
        if (a.late() != b.late()) {
            return !a.late();
        }
        if (a.score != b.score) {
            return a.score > b.score;
        }
        if (a.seconds(0) != b.seconds(0)) {
            return a.seconds(0) < b.seconds(0);
        }
        return *a.submitted < *b.submitted;
    });
    return out;
}

std::int64_t finished_count(const std::vector<Sitting>& all) {
    return std::count_if(all.begin(), all.end(), [](const Sitting& s) { return s.submitted; });
}

json challenge_json(const Week& w, std::int64_t now, std::size_t participants) {
    json subjects = json::array();
    std::string names;
    for (const DrawnGroup& g : w.groups) {
        subjects.push_back({{"id", g.subject->id}, {"name", g.subject->name}});
        names += (names.empty() ? "" : " and ") + g.subject->name;
    }
    return json{
        {"id", w.id},
        {"status", status_of(w, now)},
        {"title", "Week of " + long_date(w.starts) + ": " + names},
        {"description", std::to_string(kPerSubject) + " questions from each subject, the same for "
                                                      "everyone taking part."},
        {"subjects", std::move(subjects)},
        {"questionCount", kSubjects * kPerSubject},
        {"durationMinutes", kMinutes},
        {"participants", participants},
        {"startsAt", iso_time(w.starts)},
        {"endsAt", iso_time(w.ends)},
    };
}

json attempt_json(const std::vector<Sitting>& all, std::int64_t account, std::int64_t now) {
    const auto finished = finished_count(all);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Sitting& s = all[i];
        if (s.account != account) {
            continue;
        }
        if (!s.submitted) {
            return json{
                {"status", "in-progress"}, {"score", 0},    {"total", kSubjects * kPerSubject},
                {"outOf", finished},       {"late", false}, {"timeSeconds", s.seconds(now)}};
        }
        return json{{"status", "done"},
                    {"score", s.score},
                    {"total", s.total},
                    {"rank", i + 1},
                    {"outOf", finished},
                    {"late", s.late()},
                    {"timeSeconds", s.seconds(now)}};
    }
    return nullptr;
}

Reply current_challenge(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    const Week w = make_week(app.bank, week_of(now));
    if (w.groups.empty()) {
        return json_reply(
            json{{"challenge", nullptr}, {"mine", nullptr}, {"serverNow", iso_time(now)}});
    }
    const auto all = sittings(*c, w.id);
    return json_reply(json{{"challenge", challenge_json(w, now, all.size())},
                           {"mine", attempt_json(all, caller.account_id, now)},
                           {"serverNow", iso_time(now)}});
}

Week require_week(App& app, const Request& r, std::int64_t now) {
    auto w = week_named(app.bank, r.params.at("id"), now);
    if (!w || w->groups.empty()) {
        throw ApiError(404, "We couldn't find that challenge.", "NOT_FOUND");
    }
    return std::move(*w);
}

// Starts the caller's one sitting, or hands back the one already begun with the time it has left.
Reply start_challenge(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    const Week w = require_week(app, r, now);
    const std::string status = status_of(w, now);
    if (status != "live") {
        throw ApiError(409,
                       status == "upcoming" ? "This challenge has not opened yet."
                                            : "This challenge has closed.",
                       "CHALLENGE_NOT_LIVE");
    }
    db::Transaction t(*c);
    std::optional<Sitting> mine;
    for (const Sitting& s : sittings(*c, w.id)) {
        if (s.account == caller.account_id) {
            mine = s;
        }
    }
    if (mine && mine->submitted) {
        throw ApiError(409, "You have already taken this challenge.", "CHALLENGE_TAKEN");
    }
    std::vector<DrawnGroup> groups;
    if (mine) {
        // The stored paper, so a sitting carries on with exactly its own questions.
        for (const auto& pair : json::parse(mine->questions)) {
            const auto sid = pair[0].get<std::int64_t>();
            if (groups.empty() || groups.back().subject->id != sid) {
                groups.push_back(DrawnGroup{app.bank.subject(sid), std::nullopt, std::nullopt, {}});
            }
            if (const Question* q = app.bank.question(pair[1].get<std::int64_t>())) {
                groups.back().questions.push_back(q);
            }
        }
    } else {
        groups = w.groups;
        std::string list = "[";
        for (const DrawnGroup& g : groups) {
            for (const Question* q : g.questions) {
                list += (list.size() > 1 ? ",[" : "[") + std::to_string(g.subject->id) + "," +
                        std::to_string(q->id) + "]";
            }
        }
        list += "]";
        mine = Sitting{caller.account_id, "", crypto::random_id(), now, std::nullopt, 0, 0, list};
        db::execute(*c,
                    "INSERT INTO quizzes (id, account_id, mode, duration_minutes, started_at, "
                    "questions) VALUES (?, ?, 'exam', ?, ?, ?)",
                    {mine->quiz_id, caller.account_id, kMinutes, now, list});
        db::execute(*c,
                    "INSERT INTO challenge_attempts (account_id, challenge_id, quiz_id) VALUES "
                    "(?, ?, ?)",
                    {caller.account_id, w.id, mine->quiz_id});
    }
    t.commit();
    json reply = json::parse(start_reply_text(app.bank, mine->quiz_id, "exam", kMinutes,
                                              iso_time(mine->started), groups));
    reply["quiz"]["secondsLeft"] = std::max<std::int64_t>(0, kMinutes * 60 - mine->seconds(now));
    return json_reply(std::move(reply));
}

Reply challenge_standings(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    const Week w = require_week(app, r, now);
    const auto limit = query_integer(r, "limit", 20, 1, 100);
    const auto all = sittings(*c, w.id);
    json entries = json::array();
    json own = nullptr;
    for (std::size_t i = 0; i < all.size() && all[i].submitted; ++i) {
        const Sitting& s = all[i];
        const bool me = s.account == caller.account_id;
        const json row{{"rank", i + 1},      {"userId", s.account}, {"name", s.name},
                       {"score", s.score},   {"total", s.total},    {"timeSeconds", s.seconds(now)},
                       {"isCurrentUser", me}};
        if (static_cast<std::int64_t>(i) < limit) {
            entries.push_back(row);
        }
        if (me) {
            own = row;
            own.erase("isCurrentUser");
        }
    }
    return json_reply(json{{"entries", std::move(entries)},
                           {"currentUser", std::move(own)},
                           {"finished", finished_count(all)}});
}

}  // namespace

void add_challenge_routes(Router& r) {
    r.add("GET", "/challenges/current", current_challenge);
    r.add("POST", "/challenges/:id/start", start_challenge);
    r.add("GET", "/challenges/:id/standings", challenge_standings);
}
