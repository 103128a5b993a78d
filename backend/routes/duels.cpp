// Duels: presence beats, matching (a random opponent asked one at a time, or a friend with a
// code), and the rounds of a live duel. Rounds run on a fixed schedule from the duel's start on
// this server's clock, so a duel's state is worked out from the clock whenever it is read; both
// players see the same question from the same moment whatever their own clocks say. A window
// closed sends nothing, so a player is also judged gone by when their screen last polled.
#include "routes/duels.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <utility>

#include "crypto.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/games.hpp"
#include "routes/quiz_logic.hpp"
#include "routes/routes.hpp"
#include "seed/bank.hpp"
#include "timeutil.hpp"

namespace {

constexpr std::int64_t kOnlineWindowMs = 20000;
constexpr int kRounds = 7;
constexpr std::int64_t kRoundMs = 15000;
// The pause after each round, while the players see its answer, and before the first.
constexpr std::int64_t kBetweenMs = 3000;
constexpr std::int64_t kIntroMs = 3000;
constexpr std::int64_t kStepMs = kRoundMs + kBetweenMs;
// How long an asked student has to accept, and how long a search goes on.
constexpr std::int64_t kAskMs = 20000;
constexpr std::int64_t kSearchMs = 60000;
constexpr std::int64_t kInviteMs = 30 * 60000;
// How long a friend who joined waits for a host who is away from the app.
constexpr std::int64_t kHostAwayMs = 60000;
// The app beats every 6 s while it is in front; a beat this recent means the host is in it.
constexpr std::int64_t kInAppMs = 8000;
// The duel screen polls every second or so; a player heard from this recently is connected.
constexpr std::int64_t kConnectedMs = 5000;
// The screen polls at least every 1.5 s while searching and every second while live. A player
// not heard from for eight such polls has closed the window (or lost the network for good): a
// search or invite of theirs closes, a duel waiting for them is called off, and a duel under way
// is lost by them. Presence beats do not count: they tell of the app, not of this duel.
constexpr std::int64_t kGoneMs = 12000;
// Silence of both players is not leaving: when neither was heard from while this much of a duel
// ran, the server or the network between them was out of reach (a closed window would have left
// the other polling). The duel is put back where it stood when it went quiet and goes on from
// there, a round under way with the time it had left; quiet for both this long in all, it is
// over for both, abandoned, won and lost by nobody.
constexpr std::int64_t kOutageMs = kGoneMs;
constexpr std::int64_t kAbandonedMs = 60000;
constexpr std::int64_t kBasePoints = 10;
constexpr std::int64_t kSpeedPoints = 10;
constexpr const char* kLinkBase = "https://mentorvale.app/duel/";

struct Duel {
    std::int64_t id = 0;
    std::int64_t subject_id = 0;
    bool friend_duel = false;
    std::optional<std::string> code;
    std::string status;
    std::int64_t host_id = 0;
    std::optional<std::int64_t> guest_id;
    std::vector<std::int64_t> questions;
    std::int64_t created_at = 0;
    std::int64_t expires_at = 0;
    std::optional<std::int64_t> joined_at;
    std::optional<std::int64_t> starts_at;
    std::int64_t host_seen_at = 0;
    std::optional<std::int64_t> guest_seen_at;
    std::optional<std::int64_t> asking_id;
    std::optional<std::int64_t> asking_since;
    std::vector<std::int64_t> asked;
    std::optional<std::int64_t> left_by;
    std::optional<std::int64_t> winner_id;
    std::optional<std::string> ended_reason;
    std::optional<std::int64_t> ended_at;
    std::optional<std::int64_t> resumed_at;
};

db::Value or_null(const std::optional<std::int64_t>& v) {
    return v ? db::Value(*v) : db::Value(nullptr);
}
db::Value or_null(const std::optional<std::string>& v) {
    return v ? db::Value(*v) : db::Value(nullptr);
}

std::vector<std::int64_t> ids_of(const std::string& text) {
    std::vector<std::int64_t> out;
    for (const auto& v : json::parse(text)) {
        out.push_back(v.get<std::int64_t>());
    }
    return out;
}

constexpr const char* kColumns =
    "id, subject_id, friend, code, status, host_id, guest_id, questions, created_at, expires_at, "
    "joined_at, starts_at, host_seen_at, guest_seen_at, asking_id, asking_since, asked, left_by, "
    "winner_id, ended_reason, ended_at, resumed_at";

Duel read_duel(const db::Statement& st) {
    Duel d;
    d.id = st.integer(0);
    d.subject_id = st.integer(1);
    d.friend_duel = st.integer(2) != 0;
    d.code = st.optional_text(3);
    d.status = st.text(4);
    d.host_id = st.integer(5);
    d.guest_id = st.optional_integer(6);
    d.questions = ids_of(st.text(7));
    d.created_at = st.integer(8);
    d.expires_at = st.integer(9);
    d.joined_at = st.optional_integer(10);
    d.starts_at = st.optional_integer(11);
    d.host_seen_at = st.integer(12);
    d.guest_seen_at = st.optional_integer(13);
    d.asking_id = st.optional_integer(14);
    d.asking_since = st.optional_integer(15);
    d.asked = ids_of(st.text(16));
    d.left_by = st.optional_integer(17);
    d.winner_id = st.optional_integer(18);
    d.ended_reason = st.optional_text(19);
    d.ended_at = st.optional_integer(20);
    d.resumed_at = st.optional_integer(21);
    return d;
}

std::vector<Duel> duels_where(db::Connection& c, const std::string& where,
                              const std::vector<db::Value>& params) {
    std::vector<Duel> out;
    db::for_each(c, std::string("SELECT ") + kColumns + " FROM duels WHERE " + where, params,
                 [&](const db::Statement& st) { out.push_back(read_duel(st)); });
    return out;
}

void save(db::Connection& c, const Duel& d) {
    db::execute(
        c,
        "UPDATE duels SET status = ?, guest_id = ?, joined_at = ?, starts_at = ?, "
        "host_seen_at = ?, guest_seen_at = ?, asking_id = ?, asking_since = ?, asked = ?, "
        "left_by = ?, winner_id = ?, ended_reason = ?, ended_at = ?, resumed_at = ? "
        "WHERE id = ?",
        {d.status, or_null(d.guest_id), or_null(d.joined_at), or_null(d.starts_at), d.host_seen_at,
         or_null(d.guest_seen_at), or_null(d.asking_id), or_null(d.asking_since),
         json(d.asked).dump(), or_null(d.left_by), or_null(d.winner_id), or_null(d.ended_reason),
         or_null(d.ended_at), or_null(d.resumed_at), d.id});
}

std::int64_t insert(db::Connection& c, const Duel& d) {
    db::execute(c,
                "INSERT INTO duels (subject_id, friend, code, status, host_id, questions, "
                "created_at, expires_at, host_seen_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {d.subject_id, std::int64_t{d.friend_duel ? 1 : 0}, or_null(d.code), d.status,
                 d.host_id, json(d.questions).dump(), d.created_at, d.expires_at, d.host_seen_at});
    return c.last_insert_id();
}

struct Answer {
    std::string key;
    bool correct = false;
    std::int64_t points = 0;
};
// (account, round) -> answer
using Answers = std::map<std::pair<std::int64_t, int>, Answer>;

Answers answers_of(db::Connection& c, std::int64_t duel_id) {
    Answers out;
    db::for_each(c,
                 "SELECT account_id, round, answer_key, correct, points FROM duel_answers WHERE "
                 "duel_id = ?",
                 {duel_id}, [&](const db::Statement& st) {
                     out[{st.integer(0), static_cast<int>(st.integer(1))}] =
                         Answer{st.text(2), st.integer(3) != 0, st.integer(4)};
                 });
    return out;
}

struct Score {
    std::int64_t points = 0;
    std::int64_t correct = 0;
};

Score score_of(const Answers& answers, std::int64_t account_id) {
    Score s;
    for (const auto& [who, a] : answers) {
        if (who.first == account_id) {
            s.points += a.points;
            s.correct += a.correct ? 1 : 0;
        }
    }
    return s;
}

std::int64_t round_start(const Duel& d, int index) {
    return *d.starts_at + index * kStepMs;
}
std::int64_t duel_end(const Duel& d) {
    return round_start(d, kRounds - 1) + kRoundMs;
}
// The round being played or next to start; kRounds once the last one has run out.
int current_round(const Duel& d, std::int64_t now) {
    if (now < *d.starts_at) {
        return 0;
    }
    const auto since = now - *d.starts_at;
    const auto index = static_cast<int>(since / kStepMs) + (since % kStepMs >= kRoundMs ? 1 : 0);
    return std::min(index, kRounds);
}

std::optional<std::int64_t> opponent_of(const Duel& d, std::int64_t account_id) {
    if (account_id == d.host_id) {
        return d.guest_id;
    }
    return d.host_id;
}

void end(Duel& d, const std::string& status, std::int64_t now) {
    d.status = status;
    d.ended_at = now;
    d.asking_id.reset();
    d.asking_since.reset();
}

// The higher score wins; level scores are a draw. A player who left loses whatever the scores.
void finish(db::Connection& c, Duel& d, std::int64_t now) {
    end(d, "finished", now);
    if (d.left_by) {
        d.winner_id = opponent_of(d, *d.left_by);
        return;
    }
    const Answers answers = answers_of(c, d.id);
    const auto host = score_of(answers, d.host_id).points;
    const auto guest = score_of(answers, *d.guest_id).points;
    if (host != guest) {
        d.winner_id = host > guest ? d.host_id : *d.guest_id;
    }
}

std::optional<std::int64_t> beat_of(db::Connection& c, std::int64_t account_id) {
    std::optional<std::int64_t> at;
    db::for_each(c, "SELECT beat_at FROM presence WHERE account_id = ?", {account_id},
                 [&](const db::Statement& st) { at = st.integer(0); });
    return at;
}

// Online, available, in no other duel, not being asked by another search (one invite on screen
// at a time), and not asked by this search before. A duel its player has gone from holds them no
// longer, though nothing may have read it since to close it.
std::optional<std::int64_t> next_to_ask(db::Connection& c, const Duel& d, std::int64_t now) {
    std::optional<std::int64_t> found;
    const auto heard = now - kGoneMs;
    db::for_each(c,
                 "SELECT p.account_id FROM presence p WHERE p.beat_at >= ? AND p.status = "
                 "'available' AND p.account_id <> ? AND NOT EXISTS (SELECT 1 FROM duels o WHERE "
                 "o.id <> ? AND ((o.status IN ('searching', 'live') AND ((o.host_id = "
                 "p.account_id AND o.host_seen_at > ?) OR (o.guest_id = p.account_id AND "
                 "o.guest_seen_at > ?))) OR (o.status = 'searching' AND o.asking_id = "
                 "p.account_id AND o.asking_since >= ? AND o.host_seen_at > ?))) ORDER BY "
                 "p.beat_at DESC, p.account_id",
                 {now - kOnlineWindowMs, d.host_id, d.id, heard, heard, now - kAskMs, heard},
                 [&](const db::Statement& st) {
                     const auto id = st.integer(0);
                     if (!found && std::find(d.asked.begin(), d.asked.end(), id) == d.asked.end()) {
                         found = id;
                     }
                 });
    return found;
}

struct Gone {
    std::int64_t who = 0;
    std::int64_t at = 0;
};

// When a player was last heard from, as judging who has gone counts it: a silence both players
// shared is neither's, so it counts from the moment the duel came back from it.
std::int64_t heard(const Duel& d, std::int64_t seen) {
    return std::max(seen, d.resumed_at.value_or(seen));
}

// The player of a duel under way who went quiet while the other stayed: gone kGoneMs after they
// were last heard from, once the other has been heard from since, and only before the last round
// is over. Only the one heard from earlier can be. When both went quiet neither is gone.
std::optional<Gone> gone_player(const Duel& d, std::int64_t now) {
    const auto host = heard(d, d.host_seen_at);
    const auto guest = heard(d, *d.guest_seen_at);
    const bool host_first = host <= guest;
    const auto seen = host_first ? host : guest;
    const auto other_seen = host_first ? guest : host;
    const auto at = seen + kGoneMs;
    if (at <= now && at < duel_end(d) && other_seen >= at) {
        return Gone{host_first ? d.host_id : *d.guest_id, at};
    }
    return std::nullopt;
}

// A live duel (under way, or a friend waiting for the host) that neither player was heard from
// in while kOutageMs of it ran. Quiet for both kAbandonedMs in all, it is abandoned; else it is
// put back where it stood when it went quiet (its rounds, or the wait for the host, move on by
// the silence) and each player's silence counts from now. A silence that took less of it (both
// went quiet just before its end) changes nothing.
void after_silence(Duel& d, std::int64_t now) {
    const auto last = std::max({d.host_seen_at, *d.guest_seen_at, d.resumed_at.value_or(0)});
    const auto ran = (d.starts_at ? std::min(now, duel_end(d)) : now) - last;
    if (ran < kOutageMs) {
        return;
    }
    const auto heard_from = std::max(d.host_seen_at, *d.guest_seen_at);
    if (now - heard_from >= kAbandonedMs) {
        end(d, "cancelled", heard_from + kAbandonedMs);
        d.ended_reason = "abandoned";
        return;
    }
    if (d.starts_at) {
        *d.starts_at += now - last;
    } else {
        *d.joined_at += now - last;
    }
    d.resumed_at = now;
}

// Moves a duel on to where the clock has taken it: the next student asked, a search or invite
// run out or gone quiet, a host who stayed away, a player gone, a duel whose rounds are over.
void advance(db::Connection& c, Duel& d, std::int64_t now) {
    if (d.status == "live") {
        after_silence(d, now);
        if (d.status != "live") {
            return;
        }
    }
    const auto host_gone = d.host_seen_at + kGoneMs;
    if (d.status == "searching" && host_gone <= now) {
        // Nobody is to join a host who has gone: the search or invite closes, as run out when
        // that came first.
        if (host_gone < d.expires_at) {
            end(d, "cancelled", host_gone);
            d.ended_reason = "host_gone";
        } else {
            end(d, "expired", now);
        }
    } else if (d.status == "searching" && d.friend_duel) {
        if (now >= d.expires_at) {
            end(d, "expired", now);
        }
    } else if (d.status == "searching") {
        if (d.asking_since && now - *d.asking_since >= kAskMs) {
            d.asking_id.reset();
            d.asking_since.reset();
        }
        if (d.asking_id) {
            return;
        }
        if (now >= d.expires_at) {
            end(d, "expired", now);
        } else if (const auto next = next_to_ask(c, d, now)) {
            d.asking_id = *next;
            d.asking_since = now;
            d.asked.push_back(*next);
        }
    } else if (d.status == "live" && !d.starts_at) {
        const auto host_left = heard(d, d.host_seen_at) + kGoneMs;
        const auto guest_left = heard(d, *d.guest_seen_at) + kGoneMs;
        const auto beat = beat_of(c, d.host_id);
        if (std::min(host_left, guest_left) <= now) {
            // A host whose duel screen went quiet is not coming back to it; a friend who went
            // quiet has left, as with a leave.
            end(d, "cancelled", std::min(host_left, guest_left));
            if (host_left <= guest_left) {
                d.ended_reason = "host_away";
            }
        } else if (beat && *beat >= now - kInAppMs) {
            d.starts_at = now + kIntroMs;
        } else if (now - *d.joined_at >= kHostAwayMs) {
            end(d, "cancelled", now);
            d.ended_reason = "host_away";
        }
    } else if (d.status == "live") {
        if (const auto gone = gone_player(d, now)) {
            d.left_by = gone->who;
            finish(c, d, gone->at);
        } else if (now >= duel_end(d)) {
            finish(c, d, duel_end(d));
        }
    }
}

const Subject& subject_of(const App& app, const Duel& d) {
    static const Subject none{};
    const Subject* s = app.bank.subject(d.subject_id);
    return s ? *s : none;
}

std::string name_of(db::Connection& c, std::int64_t account_id) {
    std::string name;
    db::for_each(c, "SELECT name FROM accounts WHERE id = ?", {account_id},
                 [&](const db::Statement& st) { name = st.text(0); });
    return name;
}

json options_of(const Question& q) {
    json options = json::array();
    for (const auto& o : q.options) {
        options.push_back({{"text", o.text}});
    }
    return options;
}

// The duel as `viewer` sees it.
json state_of(const App& app, db::Connection& c, const Duel& d, std::int64_t viewer,
              std::int64_t now) {
    const Subject& subject = subject_of(app, d);
    json out{{"id", d.id},
             {"status", d.status},
             {"serverNow", iso_time(now)},
             {"friend", d.friend_duel},
             {"subject", {{"id", d.subject_id}, {"name", subject.name}}},
             {"rounds", kRounds}};
    if (d.friend_duel && d.code) {
        out["invite"] = {
            {"code", *d.code},
            {"shareText",
             "Play me in a " + subject.name + " quiz duel on Mentorvale: " + kLinkBase + *d.code +
                 " (or type the code " + *d.code + " under Quiz duel, Join with a code)"},
            {"expiresAt", iso_time(d.expires_at)}};
    }
    if (d.status == "searching" && !d.friend_duel) {
        out["searching"] = {
            {"asking", d.asking_id ? json(name_of(c, *d.asking_id)) : json(nullptr)},
            {"asked", d.asked.size()}};
    }
    const auto other = opponent_of(d, viewer);
    if (d.status == "live" && !d.starts_at && viewer != d.host_id) {
        out["waitingForHost"] = {{"host", name_of(c, d.host_id)}};
    }
    const Answers answers = answers_of(c, d.id);
    const auto answer_of = [&](std::optional<std::int64_t> who, int round) -> const Answer* {
        if (!who) {
            return nullptr;
        }
        const auto it = answers.find({*who, round});
        return it == answers.end() ? nullptr : &it->second;
    };
    const auto question = [&](int round) -> const Question* {
        return round < static_cast<int>(d.questions.size()) ? app.bank.question(d.questions[round])
                                                            : nullptr;
    };
    bool answered_now = false;
    if (d.status == "live" && d.starts_at) {
        const int index = current_round(d, now);
        const auto starts = round_start(d, index);
        json round{{"index", index},
                   {"startsAt", iso_time(starts)},
                   {"endsAt", iso_time(starts + kRoundMs)}};
        const Question* q = question(index);
        if (now >= starts && q) {
            round["question"] = {{"question", q->text}, {"options", options_of(*q)}};
            if (const Answer* mine = answer_of(viewer, index)) {
                round["myAnswer"] = {{"key", mine->key},
                                     {"correct", mine->correct},
                                     {"correctKey", option_letter(q->correct)},
                                     {"points", mine->points}};
            }
            answered_now = answer_of(other, index) != nullptr;
        }
        out["round"] = std::move(round);
        const Question* prev = index > 0 ? question(index - 1) : nullptr;
        if (now < starts && prev) {
            json last{{"question", prev->text},
                      {"options", options_of(*prev)},
                      {"correctKey", option_letter(prev->correct)}};
            if (const Answer* a = answer_of(viewer, index - 1)) {
                last["myKey"] = a->key;
            }
            if (const Answer* a = answer_of(other, index - 1)) {
                last["opponentKey"] = a->key;
            }
            out["last"] = std::move(last);
        }
    }
    const Score mine = score_of(answers, viewer);
    out["me"] = {{"name", name_of(c, viewer)}, {"score", mine.points}, {"correct", mine.correct}};
    if (other) {
        const Score theirs = score_of(answers, *other);
        const auto seen = *other == d.host_id ? std::optional(d.host_seen_at) : d.guest_seen_at;
        out["opponent"] = {{"name", name_of(c, *other)},
                           {"score", theirs.points},
                           {"correct", theirs.correct},
                           {"answeredNow", answered_now},
                           {"connected", seen && *seen >= now - kConnectedMs}};
    }
    if (d.status == "finished") {
        const std::string outcome =
            !d.winner_id ? "draw" : (*d.winner_id == viewer ? "won" : "lost");
        out["result"] = {{"outcome", outcome},
                         {"leftBy", !d.left_by ? json(nullptr)
                                               : json(*d.left_by == viewer ? "me" : "opponent")}};
    }
    if (d.ended_reason) {
        out["endedReason"] = *d.ended_reason;
    }
    return out;
}

bool plays_in(const Duel& d, std::int64_t account_id) {
    return d.host_id == account_id || (d.guest_id && *d.guest_id == account_id);
}

void mark_seen(Duel& d, std::int64_t account_id, std::int64_t now) {
    if (account_id == d.host_id) {
        d.host_seen_at = now;
    } else if (d.guest_id && *d.guest_id == account_id) {
        d.guest_seen_at = now;
    }
}

constexpr const char* kNoSuchDuel = "We couldn't find that duel.";

// The duel of the path, moved on to now and seen by the caller, who must play in it (or, with
// `asked_too`, be the student it asks).
Duel duel_for(db::Connection& c, const Request& r, std::int64_t caller, std::int64_t now,
              bool asked_too = false) {
    const auto id = path_id(r, "id", kNoSuchDuel);
    auto found = duels_where(c, "id = ?", {id});
    if (found.empty()) {
        throw ApiError(404, kNoSuchDuel, "NOT_FOUND");
    }
    Duel d = std::move(found.front());
    const bool asked = std::find(d.asked.begin(), d.asked.end(), caller) != d.asked.end();
    if (!plays_in(d, caller) && !(asked_too && asked)) {
        throw ApiError(404, kNoSuchDuel, "NOT_FOUND");
    }
    // The host of a search or an invite who asks after it has not gone, however long the server
    // or their network kept them from it; whoever else touches it first judges them by then.
    if (d.status == "searching") {
        mark_seen(d, caller, now);
    }
    advance(c, d, now);
    mark_seen(d, caller, now);
    return d;
}

Reply state_reply(const App& app, db::Connection& c, const Duel& d, std::int64_t viewer,
                  std::int64_t now, int status = 200) {
    return json_reply(state_of(app, c, d, viewer, now), status);
}

// Subjects with too few playable questions for seven rounds cannot be duelled.
std::vector<std::int64_t> draw_questions(const App& app, const json& body) {
    const auto subject_id = require_id(body, "subjectId");
    const Subject* s = app.bank.subject(subject_id);
    if (!s) {
        throw ApiError(404, kNoSuchSubject, "NOT_FOUND");
    }
    std::vector<const Question*> pool;
    for (const auto i : s->questions) {
        if (fits_quick_round(app.bank.questions[i])) {
            pool.push_back(&app.bank.questions[i]);
        }
    }
    if (pool.size() < kRounds) {
        throw ApiError(409,
                       "This subject has too few questions for a duel yet. Choose another one.",
                       "NOT_ENOUGH_QUESTIONS");
    }
    std::mt19937_64 rng(crypto::random_u64());
    std::vector<std::int64_t> ids;
    for (const Question* q : draw(std::move(pool), kRounds, rng)) {
        ids.push_back(q->id);
    }
    return ids;
}

Duel new_duel(const App& app, const json& body, std::int64_t host, std::int64_t now) {
    Duel d;
    d.subject_id = require_id(body, "subjectId");
    d.questions = draw_questions(app, body);
    d.status = "searching";
    d.host_id = host;
    d.created_at = now;
    d.host_seen_at = now;
    return d;
}

void begin(Duel& d, std::int64_t guest, std::int64_t now) {
    d.status = "live";
    d.guest_id = guest;
    d.guest_seen_at = now;
    d.joined_at = now;
    d.starts_at = now + kIntroMs;
    d.asking_id.reset();
    d.asking_since.reset();
}

// The caller's own searches end when they open another: one duel screen, one duel.
void drop_own_searches(db::Connection& c, std::int64_t account_id, std::int64_t now) {
    db::execute(c,
                "UPDATE duels SET status = 'cancelled', ended_at = ?, asking_id = NULL, "
                "asking_since = NULL WHERE host_id = ? AND status = 'searching'",
                {now, account_id});
}

// A student who opens a duel on a subject that someone is already searching on joins them.
Reply start(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json body = parse_object(r.body);
    const auto now = app.clock.now_ms();
    Duel d = new_duel(app, body, caller.account_id, now);
    db::Transaction t(*c);
    drop_own_searches(*c, caller.account_id, now);
    for (Duel& open : duels_where(*c,
                                  "status = 'searching' AND friend = 0 AND subject_id = ? AND "
                                  "host_id <> ? ORDER BY created_at",
                                  {d.subject_id, caller.account_id})) {
        advance(*c, open, now);
        if (open.status == "searching") {
            begin(open, caller.account_id, now);
            save(*c, open);
            t.commit();
            return state_reply(app, *c, open, caller.account_id, now);
        }
        save(*c, open);
    }
    d.expires_at = now + kSearchMs;
    d.id = insert(*c, d);
    advance(*c, d, now);
    save(*c, d);
    t.commit();
    return state_reply(app, *c, d, caller.account_id, now, 201);
}

Reply invite(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json body = parse_object(r.body);
    const auto now = app.clock.now_ms();
    Duel d = new_duel(app, body, caller.account_id, now);
    d.friend_duel = true;
    d.expires_at = now + kInviteMs;
    db::Transaction t(*c);
    drop_own_searches(*c, caller.account_id, now);
    do {
        d.code = crypto::random_letters(6);
    } while (!duels_where(*c, "code = ?", {*d.code}).empty());
    d.id = insert(*c, d);
    t.commit();
    return state_reply(app, *c, d, caller.account_id, now, 201);
}

constexpr CodeGuessing kInviteGuessing{kDuelCodeTries, "DUEL_CODE_TOO_MANY_ATTEMPTS", "duel codes"};

// The friend duel of the code, joined by `guest`, in one transaction; throws the refusal.
Duel join_by_code(db::Connection& c, const std::string& code, std::int64_t guest,
                  std::int64_t now) {
    db::Transaction t(c);
    auto found = duels_where(c, "code = ? AND friend = 1", {code});
    if (found.empty()) {
        throw ApiError(404, "No duel has that code. Check it and try again.", "NOT_FOUND");
    }
    Duel d = std::move(found.front());
    advance(c, d, now);
    if (d.guest_id && *d.guest_id == guest) {
        mark_seen(d, guest, now);
        save(c, d);
        t.commit();
        return d;
    }
    if (d.host_id == guest) {
        throw ApiError(409, "That is your own invite. Send the code to a friend.", "OWN_DUEL");
    }
    if (d.status != "searching") {
        save(c, d);
        t.commit();
        throw ApiError(410, "That invite has run out or been used.", "DUEL_GONE");
    }
    begin(d, guest, now);
    d.starts_at.reset();
    advance(c, d, now);
    save(c, d);
    t.commit();
    return d;
}

// A friend joins; the duel starts at once when the host is in the app, else it waits for them.
Reply join(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const std::string code = upper_ascii(trim(require_string(parse_object(r.body), "code")));
    const auto now = app.clock.now_ms();
    // Six characters of 32 are found by trying: every try is taken before the look-up.
    take_guess(app, *c, kInviteGuessing, caller.account_id);
    const Duel d = join_by_code(*c, code, caller.account_id, now);
    right_guess(*c, kInviteGuessing, caller.account_id);
    return state_reply(app, *c, d, caller.account_id, now);
}

// Runs `act` on the caller's duel of the path in one transaction. The duel, moved on to now and
// seen by the caller, is kept whatever `act` decides, a refusal included.
template <typename Act>
Reply on_duel(App& app, const Request& r, bool asked_too, Act act) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    db::Transaction t(*c);
    Duel d = duel_for(*c, r, caller.account_id, now, asked_too);
    std::optional<Reply> reply;
    try {
        reply = act(*c, d, caller.account_id, now);
    } catch (const ApiError&) {
        save(*c, d);
        t.commit();
        throw;
    }
    save(*c, d);
    t.commit();
    return std::move(*reply);
}

Reply get_duel(App& app, const Request& r) {
    return on_duel(app, r, false,
                   [&](db::Connection& c, Duel& d, std::int64_t caller, std::int64_t now) {
                       return state_reply(app, c, d, caller, now);
                   });
}

Reply accept(App& app, const Request& r) {
    return on_duel(app, r, true,
                   [&](db::Connection& c, Duel& d, std::int64_t caller, std::int64_t now) {
                       if (d.status != "searching" || d.asking_id != caller) {
                           throw ApiError(409, "That duel has gone.", "DUEL_GONE");
                       }
                       begin(d, caller, now);
                       return state_reply(app, c, d, caller, now);
                   });
}

Reply decline(App& app, const Request& r) {
    return on_duel(app, r, true,
                   [&](db::Connection& c, Duel& d, std::int64_t caller, std::int64_t now) {
                       if (d.status == "searching" && d.asking_id == caller) {
                           d.asking_id.reset();
                           d.asking_since.reset();
                           advance(c, d, now);
                       }
                       return json_reply(json{{"declined", true}, {"serverNow", iso_time(now)}});
                   });
}

// One answer per player per round, taken only while the round runs; speed earns up to
// kSpeedPoints on top of a right answer.
Reply answer(App& app, const Request& r) {
    return on_duel(
        app, r, false, [&](db::Connection& c, Duel& d, std::int64_t caller, std::int64_t now) {
            const json body = parse_object(r.body);
            const auto round = require_integer(body, "round");
            const std::string key = lower_ascii(trim(require_string(body, "answer")));
            const bool running = d.status == "live" && d.starts_at && round >= 0 &&
                                 round < kRounds && current_round(d, now) == round &&
                                 now >= round_start(d, static_cast<int>(round));
            if (!running) {
                throw ApiError(409, "That question has closed.", "ROUND_CLOSED");
            }
            const Question* q = app.bank.question(d.questions[static_cast<std::size_t>(round)]);
            const auto chosen = key.size() == 1 ? key[0] - 'a' : -1;
            if (!q || chosen < 0 || chosen >= static_cast<int>(q->options.size())) {
                throw field_error("answer", "Choose one of the options.");
            }
            const bool correct = chosen == q->correct;
            const auto left = round_start(d, static_cast<int>(round)) + kRoundMs - now;
            const std::int64_t points =
                correct ? kBasePoints +
                              std::llround(static_cast<double>(kSpeedPoints * left) / kRoundMs)
                        : 0;
            const int added =
                db::execute(c,
                            "INSERT OR IGNORE INTO duel_answers (duel_id, account_id, round, "
                            "answer_key, correct, points, at_ms) VALUES (?, ?, ?, ?, ?, ?, ?)",
                            {d.id, caller, round, key, std::int64_t{correct ? 1 : 0}, points, now});
            if (added == 0) {
                throw ApiError(409, "You have already answered this question.", "ALREADY_ANSWERED");
            }
            return json_reply(
                json{{"state", state_of(app, c, d, caller, now)}, {"serverNow", iso_time(now)}});
        });
}

// Leaving a search or an invite calls it off; leaving a duel under way loses it.
Reply leave(App& app, const Request& r) {
    return on_duel(app, r, false,
                   [&](db::Connection& c, Duel& d, std::int64_t caller, std::int64_t now) {
                       if (d.status == "searching" || (d.status == "live" && !d.starts_at)) {
                           end(d, "cancelled", now);
                       } else if (d.status == "live") {
                           d.left_by = caller;
                           finish(c, d, now);
                       }
                       return state_reply(app, c, d, caller, now);
                   });
}

// A beat also moves the searches on, so that a student asked hears of it in this reply.
Reply presence(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string status = require_string(b, "status");
    if (status != "available" && status != "busy") {
        throw field_unreadable("status");
    }
    const auto now = app.clock.now_ms();
    db::Transaction t(*c);
    db::execute(*c,
                "INSERT INTO presence (account_id, status, beat_at) VALUES (?, ?, ?) "
                "ON CONFLICT (account_id) DO UPDATE SET status = excluded.status, "
                "beat_at = excluded.beat_at",
                {caller.account_id, status, now});
    json reply{{"serverNow", iso_time(now)}};
    for (Duel& d : duels_where(*c, "status = 'searching' AND friend = 0", {})) {
        advance(*c, d, now);
        save(*c, d);
        if (status == "available" && d.status == "searching" && d.asking_id == caller.account_id) {
            reply["invite"] = {{"duelId", d.id},
                               {"expiresAt", iso_time(*d.asking_since + kAskMs)},
                               {"from", name_of(*c, d.host_id)},
                               {"subject", subject_of(app, d).name}};
        }
    }
    // A host who comes back to the app starts the duel a friend is waiting in.
    for (Duel& d : duels_where(*c, "status = 'live' AND starts_at IS NULL AND host_id = ?",
                               {caller.account_id})) {
        advance(*c, d, now);
        save(*c, d);
    }
    std::int64_t online = 0;
    db::for_each(*c, "SELECT COUNT(*) FROM presence WHERE beat_at >= ?", {now - kOnlineWindowMs},
                 [&](const db::Statement& st) { online = st.integer(0); });
    t.commit();
    reply["online"] = online;
    return json_reply(std::move(reply));
}

}  // namespace

json duel_stats(db::Connection& c, std::int64_t account_id, std::int64_t now_ms) {
    {
        db::Transaction t(c);
        for (Duel& d : duels_where(c,
                                   "status = 'live' AND starts_at IS NOT NULL AND (host_id = ? OR "
                                   "guest_id = ?)",
                                   {account_id, account_id})) {
            advance(c, d, now_ms);
            save(c, d);
        }
        t.commit();
    }
    json out{{"played", 0}, {"wins", 0}};
    db::for_each(c,
                 "SELECT COUNT(*), COALESCE(SUM(winner_id = ?), 0) FROM duels WHERE status = "
                 "'finished' AND (host_id = ? OR guest_id = ?)",
                 {account_id, account_id, account_id}, [&](const db::Statement& st) {
                     out = {{"played", st.integer(0)}, {"wins", st.integer(1)}};
                 });
    return out;
}

void add_duels_routes(Router& r) {
    r.add("POST", "/duels/presence", presence);
    r.add("POST", "/duels", start);
    r.add("POST", "/duels/invite", invite);
    r.add("POST", "/duels/join", join);
    r.add("GET", "/duels/:id", get_duel);
    r.add("POST", "/duels/:id/accept", accept);
    r.add("POST", "/duels/:id/decline", decline);
    r.add("POST", "/duels/:id/answer", answer);
    r.add("POST", "/duels/:id/leave", leave);
}
