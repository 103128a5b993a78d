// Quizzes: start, submit, and the sync of results taken offline.
#include <random>
#include <set>
#include <tuple>

#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/notifications.hpp"
#include "routes/quiz_logic.hpp"
#include "routes/routes.hpp"
#include "seed/bank.hpp"
#include "timeutil.hpp"

namespace {

std::optional<int> optional_small(const json& o, std::string_view field) {
    const auto v = optional_integer(o, field);
    if (v && (*v < 1 || *v > 100000)) {
        throw field_out_of_range(field, 1, 100000);
    }
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

// A quiz's length in minutes, taken alike by a start and by an offline result: absent, or a
// whole number from 0 to 600.
std::optional<std::int64_t> read_duration(const json& b) {
    const auto v = optional_integer(b, "durationInMinutes");
    if (v && (*v < 0 || *v > 600)) {
        throw field_error("durationInMinutes",
                          "The quiz's time needs to be from 0 to 600 minutes.");
    }
    return v;
}

std::string require_mode(const json& b) {
    const std::string mode = require_string(b, "mode");
    if (mode != "exam" && mode != "practice") {
        throw field_error("mode", "Choose practice or exam mode.");
    }
    return mode;
}

std::map<std::int64_t, std::int64_t> read_seconds(const json& b) {
    std::map<std::int64_t, std::int64_t> out;
    if (!b.contains("timeSpentPerSubject") || b["timeSpentPerSubject"].is_null()) {
        return out;
    }
    for (const auto& [key, value] : require_object(b, "timeSpentPerSubject").items()) {
        const auto id = id_value(json(key));
        if (!id || !value.is_number() || value.get<double>() < 0 || value.get<double>() > 864000) {
            throw field_unreadable("timeSpentPerSubject." + key);
        }
        out[*id] = static_cast<std::int64_t>(value.get<double>());
    }
    return out;
}

std::map<std::int64_t, std::string> read_answers(const json& b) {
    std::map<std::int64_t, std::string> out;
    for (const auto& [key, value] : require_object(b, "answers").items()) {
        const auto id = id_value(json(key));
        if (!id) {
            throw field_unreadable("answers." + key);
        }
        if (value.is_null()) {
            continue;
        }
        if (!value.is_string()) {
            throw field_unreadable("answers." + key);
        }
        out[*id] = value.get<std::string>();
    }
    return out;
}

// A started quiz's row; a row already stored (written again after a restart) is left as it is.
constexpr const char* kStoreStart =
    "INSERT OR IGNORE INTO quizzes (id, account_id, mode, duration_minutes, started_at, "
    "questions) VALUES (?, ?, ?, ?, ?, ?)";

struct StoredQuiz {
    std::string mode;
    bool submitted = false;
    std::string questions;
};

// The account's quiz of that id; another account's reads exactly like a missing one. A quiz
// started a moment ago may still be on its way from the start log: a miss waits for that once.
// Never called inside a transaction, which would hold the writer the log waits for.
std::optional<StoredQuiz> find_quiz(App& app, db::Connection& c, const std::string& id,
                                    std::int64_t account) {
    const auto read = [&] {
        std::optional<StoredQuiz> out;
        db::for_each(c,
                     "SELECT mode, submitted_at, questions FROM quizzes WHERE id = ? AND "
                     "account_id = ?",
                     {id, account}, [&](const db::Statement& st) {
                         out = StoredQuiz{st.text(0), !st.is_null(1), st.text(2)};
                     });
        return out;
    };
    auto found = read();
    if (!found && app.quiz_starts) {
        // A start answered a moment ago may still be in the log only. A log that cannot be
        // written out (the disk is full) holds it still: not found would be untrue.
        if (!app.quiz_starts->settle()) {
            throw db::StorageError("the quiz start log could not be written to the database");
        }
        found = read();
    }
    return found;
}

// A quiz's questions as stored: [[subject id, question id], ...] in the order shown.
std::string question_list(
    const std::vector<std::pair<const Subject*, std::vector<const Question*>>>& drawn) {
    std::string out = "[";
    for (const auto& [s, questions] : drawn) {
        for (const Question* q : questions) {
            out += (out.size() > 1 ? ",[" : "[") + std::to_string(s->id) + "," +
                   std::to_string(q->id) + "]";
        }
    }
    return out + "]";
}

// The stored form of a result: its figures without the per-question details.
std::string result_summary(const json& result) {
    json summary = json::object();
    for (const auto& [key, value] : result.items()) {
        if (key != "detailedResults") {
            summary[key] = value;
        }
    }
    return summary.dump();
}

Reply start_quiz(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string mode = require_mode(b);
    const json& list = require_array(b, "subjects");
    if (list.empty()) {
        throw field_error("subjects", "Choose at least one subject.");
    }
    const auto duration = read_duration(b).value_or(0);
    std::vector<std::pair<SubjectRequest, const Subject*>> asked;
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = "subjects[" + std::to_string(i) + "]";
        const json& item = list[i];
        if (!item.is_object()) {
            throw field_unreadable(at);
        }
        SubjectRequest req;
        try {
            req.subject_id = require_id(item, "subjectId");
            req.year = optional_small(item, "year");
            req.paper = optional_small(item, "paperModel");
            const auto n = optional_small(item, "numberOfQuestions");
            if (!n) {
                throw field_missing("numberOfQuestions");
            }
            req.count = *n;
        } catch (const ApiError& e) {
            throw ApiError(400, e.what(), e.code, at + "." + e.field);
        }
        const Subject* s = app.bank.subject(req.subject_id);
        if (!s) {
            throw field_error(
                at + ".subjectId",
                "We couldn't find one of the subjects you chose. Please choose again.");
        }
        if (!seen.insert(s->id).second) {
            throw field_error(at + ".subjectId",
                              "You chose the same subject twice. Choose each subject once.");
        }
        asked.emplace_back(req, s);
    }
    std::mt19937_64 rng(crypto::random_u64());
    std::vector<std::pair<const Subject*, std::vector<const Question*>>> drawn;
    for (const auto& [req, s] : asked) {
        auto pool = matching_questions(app.bank, req);
        if (pool.size() < static_cast<std::size_t>(req.count)) {
            throw ApiError(400,
                           "Not enough questions available for subject " + s->name +
                               ": you asked for " + std::to_string(req.count) + ", and there are " +
                               std::to_string(pool.size()) + " for that choice.",
                           "NOT_ENOUGH_QUESTIONS");
        }
        drawn.emplace_back(s, draw(std::move(pool), static_cast<std::size_t>(req.count), rng));
    }
    const std::string id = crypto::random_id();
    const auto started = app.clock.now_ms();
    const std::vector<db::Value> row{
        id,      caller.account_id,
        mode,    mode == "exam" ? db::Value(duration) : db::Value(nullptr),
        started, question_list(drawn)};
    // Kept before the reply goes, so a quiz the student was told has started outlives the server
    // stopping right after, however it stops; the log takes it to the database in batches.
    if (app.quiz_starts) {
        app.quiz_starts->add(row);
    } else {
        db::execute(*c, kStoreStart, row);
    }
    std::vector<DrawnGroup> groups;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const auto& req = asked[i].first;
        groups.push_back(DrawnGroup{drawn[i].first, req.year, req.year ? req.paper : std::nullopt,
                                    std::move(drawn[i].second)});
    }
    Reply out;
    out.status = 201;
    out.json_text = start_reply_text(app.bank, id, mode,
                                     mode == "exam" ? std::optional(duration) : std::nullopt,
                                     iso_time(started), groups);
    return out;
}

// Stores a marked quiz's figures; the caller holds the transaction.
// Answers false when the quiz was submitted meanwhile.
bool store_result(db::Connection& c, const std::string& quiz_id, const json& result,
                  std::int64_t submitted_at) {
    const int changed = db::execute(
        c,
        "UPDATE quizzes SET submitted_at = ?, score = ?, total = ?, percentage = ?, "
        "seconds = ?, result = ? WHERE id = ? AND submitted_at IS NULL",
        {submitted_at, result["totalScore"].get<std::int64_t>(),
         result["totalQuestions"].get<std::int64_t>(),
         result["totalPercentage"].get<std::int64_t>(),
         result["totalTimeSpentSeconds"].get<std::int64_t>(), result_summary(result), quiz_id});
    if (changed != 1) {
        return false;
    }
    auto add = c.prepare(
        "INSERT INTO quiz_subjects (quiz_id, position, subject_id, score, out_of, answered, "
        "seconds) VALUES (?, ?, ?, ?, ?, ?, ?)");
    std::int64_t position = 0;
    for (const auto& s : result["subjectResults"]) {
        add.reset();
        add.bind_all({quiz_id, position++, s["subjectId"].get<std::int64_t>(),
                      s["score"].get<std::int64_t>(), s["outOf"].get<std::int64_t>(),
                      s["answered"].get<std::int64_t>(), s["timeSpentSeconds"].get<std::int64_t>()})
            .run();
    }
    return true;
}

// A stored quiz's questions, grouped by subject in the order shown, ready to mark.
MarkInput stored_quiz(const App& app, const std::string& quiz_id, const std::string& mode,
                      const std::string& questions) {
    MarkInput in{quiz_id, mode, {}, {}, {}, {}};
    for (const auto& pair : json::parse(questions)) {
        const auto sid = pair[0].get<std::int64_t>();
        if (in.subjects.empty() || in.subjects.back().subject_id != sid) {
            const Subject* s = app.bank.subject(sid);
            in.subjects.push_back({sid, s ? s->name : "Subject", {}});
        }
        if (const Question* q = app.bank.question(pair[1].get<std::int64_t>())) {
            in.subjects.back().questions.push_back(q);
        }
    }
    return in;
}

Reply submit_quiz(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const auto answers = read_answers(b);
    const auto seconds = read_seconds(b);
    const std::string& quiz_id = r.params.at("id");
    const auto quiz = find_quiz(app, *c, quiz_id, caller.account_id);
    if (!quiz) {
        throw ApiError(404, "We couldn't find that quiz.", "NOT_FOUND");
    }
    const auto already = [] {
        return ApiError(409, "This quiz has already been submitted.", "QUIZ_ALREADY_SUBMITTED");
    };
    if (quiz->submitted) {
        throw already();
    }
    // Marking runs outside the write transaction, which then only stores the figures.
    MarkInput in = stored_quiz(app, quiz_id, quiz->mode, quiz->questions);
    in.answers = answers;
    in.seconds = seconds;
    in.completed_at = iso_time(app.clock.now_ms());
    json result = mark_quiz(in);
    db::Transaction t(*c);
    if (!store_result(*c, quiz_id, result, app.clock.now_ms())) {
        throw already();
    }
    notify(*c, caller.account_id, result_notice(result), app.clock.now_ms());
    t.commit();
    return json_reply(json{{"message", "Quiz submitted."}, {"result", std::move(result)}});
}

// Marks one offline result; answers the stored quiz id, or throws a message for a rejection.
std::pair<std::string, json> accept_offline(App& app, db::Connection& c, std::int64_t account,
                                            const json& s, const std::string& client_id) {
    const std::string mode = require_mode(s);
    std::map<std::int64_t, std::size_t> subject_at;
    MarkInput in;
    in.mode = mode;
    for (const auto& item : require_array(s, "subjects")) {
        if (!item.is_object()) {
            throw field_unreadable("subjects");
        }
        const auto sid = require_id(item, "subjectId");
        const Subject* subject = app.bank.subject(sid);
        if (!subject) {
            throw field_error("subjectId",
                              "One of this quiz's subjects isn't available any more, so "
                              "its result couldn't be counted.");
        }
        if (!subject_at.count(sid)) {
            subject_at[sid] = in.subjects.size();
            in.subjects.push_back({sid, subject->name, {}});
        }
    }
    std::set<std::int64_t> seen;
    for (const auto& qid : require_array(s, "questions")) {
        const auto id = id_value(qid);
        const Question* q = id ? app.bank.question(*id) : nullptr;
        if (!q || !subject_at.count(q->subject_id)) {
            throw field_error("questions",
                              "One of this quiz's questions isn't available any more, "
                              "so its result couldn't be counted.");
        }
        if (seen.insert(q->id).second) {
            in.subjects[subject_at[q->subject_id]].questions.push_back(q);
        }
    }
    if (seen.empty()) {
        throw field_error("questions",
                          "This quiz has no questions, so its result couldn't be counted.");
    }
    std::erase_if(in.subjects, [](const MarkSubject& m) { return m.questions.empty(); });
    in.answers = read_answers(s);
    in.seconds = read_seconds(s);
    const auto now = app.clock.now_ms();
    const auto ended = optional_string(s, "endedAt");
    const auto started = optional_string(s, "startedAt");
    const auto ended_ms = ended ? parse_iso_time(*ended).value_or(now) : now;
    const auto started_ms = started ? parse_iso_time(*started).value_or(ended_ms) : ended_ms;
    const auto duration = read_duration(s);
    const std::string id = crypto::random_id();
    in.quiz_id = id;
    in.completed_at = iso_time(std::min(ended_ms, now));
    json result = mark_quiz(in);
    std::string list = "[";
    for (const auto& m : in.subjects) {
        for (const Question* q : m.questions) {
            list += (list.size() > 1 ? ",[" : "[") + std::to_string(m.subject_id) + "," +
                    std::to_string(q->id) + "]";
        }
    }
    list += "]";
    db::execute(c,
                "INSERT INTO quizzes (id, account_id, mode, duration_minutes, started_at, "
                "client_quiz_id, questions) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {id, account, mode, duration ? db::Value(*duration) : db::Value(nullptr),
                 std::min(started_ms, now), client_id, list});
    store_result(c, id, result, std::min(ended_ms, now));
    notify(c, account, result_notice(result), now);
    return {id, result};
}

// When an offline result names a quiz this server started for the account (`quizId`: one the
// device marked after its submission found no network), that quiz is the one it counts for: one
// submitted meanwhile (the submission's reply was lost) is counted once, and one never submitted
// is marked with the result's answers. Answers the quiz's id and result, with whether it was
// already counted; nothing when the account holds no such quiz (another account's included),
// and the result is then taken as a quiz of its own. The caller holds the transaction, and has
// let the start log settle before taking it.
std::optional<std::tuple<std::string, json, bool>> accept_started(App& app, db::Connection& c,
                                                                  std::int64_t account,
                                                                  const json& s,
                                                                  const std::string& client_id) {
    const auto quiz_id = optional_string(s, "quizId");
    if (!quiz_id) {
        return std::nullopt;
    }
    std::optional<std::string> mode;
    std::optional<std::string> stored;
    std::string questions;
    db::for_each(c, "SELECT mode, result, questions FROM quizzes WHERE id = ? AND account_id = ?",
                 {*quiz_id, account}, [&](const db::Statement& st) {
                     mode = st.text(0);
                     stored = st.optional_text(1);
                     questions = st.text(2);
                 });
    if (!mode) {
        return std::nullopt;
    }
    if (stored) {
        return std::tuple{*quiz_id, json::parse(*stored, nullptr, false), true};
    }
    const auto now = app.clock.now_ms();
    const auto ended = optional_string(s, "endedAt");
    const auto ended_ms = std::min(ended ? parse_iso_time(*ended).value_or(now) : now, now);
    MarkInput in = stored_quiz(app, *quiz_id, *mode, questions);
    in.answers = read_answers(s);
    in.seconds = read_seconds(s);
    in.completed_at = iso_time(ended_ms);
    json result = mark_quiz(in);
    store_result(c, *quiz_id, result, ended_ms);
    db::execute(c, "UPDATE quizzes SET client_quiz_id = ? WHERE id = ?", {client_id, *quiz_id});
    notify(c, account, result_notice(result), now);
    return std::tuple{*quiz_id, std::move(result), false};
}

Reply sync_quizzes(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const json& sessions = require_array(b, "sessions");
    // A session may name a quiz started a moment ago, whose row the start log still holds; the
    // transactions below hold the writer the log needs.
    if (app.quiz_starts && !app.quiz_starts->settle()) {
        throw db::StorageError("the quiz start log could not be written to the database");
    }
    json results = json::array();
    json rejected = json::array();
    for (const auto& s : sessions) {
        std::string client_id;
        if (s.is_object() && s.contains("clientQuizId") && s["clientQuizId"].is_string()) {
            client_id = trim(s["clientQuizId"].get<std::string>());
        }
        if (client_id.empty() || client_id.size() > 100) {
            rejected.push_back(
                {{"clientQuizId", client_id.empty() ? json(nullptr) : json(client_id)},
                 {"permanent", true},
                 {"message", "We couldn't read this saved quiz, so it wasn't sent."},
                 {"field", "clientQuizId"}});
            continue;
        }
        db::Transaction t(*c);
        std::optional<std::pair<std::string, std::string>> known;
        db::for_each(*c,
                     "SELECT id, result FROM quizzes WHERE account_id = ? AND client_quiz_id = ?",
                     {caller.account_id, client_id},
                     [&](const db::Statement& st) { known.emplace(st.text(0), st.text(1)); });
        if (known) {
            // Sent again (the earlier reply was lost): accepted, but counted once.
            results.push_back({{"clientQuizId", client_id},
                               {"quizId", known->first},
                               {"duplicate", true},
                               {"result", json::parse(known->second, nullptr, false)}});
            continue;
        }
        try {
            if (auto started = accept_started(app, *c, caller.account_id, s, client_id)) {
                auto& [id, result, counted] = *started;
                t.commit();
                json item{{"clientQuizId", client_id}, {"quizId", id}, {"result", result}};
                if (counted) {
                    item["duplicate"] = true;
                }
                results.push_back(std::move(item));
                continue;
            }
            auto [id, result] = accept_offline(app, *c, caller.account_id, s, client_id);
            t.commit();
            results.push_back({{"clientQuizId", client_id}, {"quizId", id}, {"result", result}});
        } catch (const ApiError& e) {
            json refusal{{"clientQuizId", client_id}, {"permanent", true}, {"message", e.what()}};
            if (!e.field.empty()) {
                refusal["field"] = e.field;
            }
            rejected.push_back(std::move(refusal));
        }
    }
    return json_reply(json{{"results", results}, {"rejected", rejected}});
}

}  // namespace

std::unique_ptr<db::InsertLog> open_quiz_start_log(db::Pool& pool,
                                                   const std::filesystem::path& database) {
    std::filesystem::path base = database;
    base += ".quiz-starts";
    return std::make_unique<db::InsertLog>(pool, base, kStoreStart);
}

void add_quiz_routes(Router& r) {
    r.add("POST", "/quiz/start", start_quiz);
    r.add("POST", "/quiz/:id/submit", submit_quiz);
    r.add("POST", "/quiz/sync", sync_quizzes);
}
