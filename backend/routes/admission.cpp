// Universities, courses, cut-off marks and the account's admission goal.
#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"

namespace {

json university_row(const db::Statement& st) {
    return json{{"id", st.integer(0)}, {"name", st.text(1)}, {"shortName", st.text(2)},
                {"state", st.text(3)}, {"city", st.text(4)}, {"ownership", st.text(5)}};
}

constexpr const char* kNoSuchUniversity = "We couldn't find that university.";

std::string search_text(const Request& r) {
    // The query value is trimmed, and an absent one counts as empty. Anything over 100 bytes after
    // trimming is refused, so the same cap holds for the university search and the course search.
    const std::string q = trim(r.query_value("q").value_or(""));
    if (q.size() > 100) {
        throw field_too_long("q", 100);
    }
    return q;
}

// Filters by an exact state and by a case-insensitive substring of the name or short name. An
// empty state or q turns its filter off through the ?1 = '' and ?2 = '' tests. The limit defaults
// to 60 and is bounded to 1..500 by query_integer.
Reply universities(App& app, const Request& r) {
    const std::string state = trim(r.query_value("state").value_or(""));
    const std::string q = search_text(r);
    const auto limit = query_integer(r, "limit", 60, 1, 500);
    auto c = app.pool.acquire();
    json rows = json::array();
    // instr() on lower-cased text: the search text is matched literally, never as a pattern.
    db::for_each(*c,
                 "SELECT id, name, short_name, state, city, ownership FROM universities "
                 "WHERE (?1 = '' OR state = ?1) AND (?2 = '' OR instr(lower(name), lower(?2)) > 0 "
                 "OR instr(lower(short_name), lower(?2)) > 0) ORDER BY id LIMIT ?3",
                 {state, q, limit},
                 [&](const db::Statement& st) { rows.push_back(university_row(st)); });
    // meta.count is the number of rows returned, not the number of matches, so a count equal to
    // the limit may hide further rows.
    return json_reply(
        json{{"data", rows},
             {"meta", {{"count", rows.size()}, {"limit", limit}, {"source", "database"}}}});
}

// Lists a university's courses through the university_courses join, optionally narrowed by a name
// substring. The limit defaults to 300 within 1..1000.
Reply courses(App& app, const Request& r) {
    const auto id = path_id(r, "id", kNoSuchUniversity);
    const std::string q = search_text(r);
    const auto limit = query_integer(r, "limit", 300, 1, 1000);
    auto c = app.pool.acquire();
    bool exists = false;
    // The existence check comes first so an unknown university answers 404. Otherwise it would get
    // the same empty list as a real university whose courses don't match q.
    db::for_each(*c, "SELECT 1 FROM universities WHERE id = ?", {id},
                 [&](const db::Statement&) { exists = true; });
    if (!exists) {
        throw ApiError(404, kNoSuchUniversity, "NOT_FOUND");
    }
    json rows = json::array();
    db::for_each(*c,
                 "SELECT c.id, c.name, c.slug, c.category FROM courses c "
                 "JOIN university_courses uc ON uc.course_id = c.id "
                 "WHERE uc.university_id = ?1 AND (?2 = '' OR instr(lower(c.name), lower(?2)) > 0) "
                 "ORDER BY c.id LIMIT ?3",
                 {id, q, limit}, [&](const db::Statement& st) {
                     rows.push_back({{"id", st.integer(0)},
                                     {"name", st.text(1)},
                                     {"slug", st.text(2)},
                                     {"category", st.text(3)}});
                 });
    return json_reply(
        json{{"data", rows}, {"meta", {{"source", "university"}, {"count", rows.size()}}}});
}

Reply cutoff(App& app, const Request& r) {
    // Each id defaults to 0 when absent and must otherwise be from 1, so 0 below means the caller
    // left it out. A year of 0 likewise means any year.
    const auto university = query_integer(r, "universityId", 0, 1, 1000000000);
    const auto course = query_integer(r, "courseId", 0, 1, 1000000000);
    const auto year = query_integer(r, "year", 0, 1900, 2100);
    // When both ids are missing, the message names universityId because it is tested first.
    if (university == 0 || course == 0) {
        throw field_missing(university == 0 ? "universityId" : "courseId");
    }
    auto c = app.pool.acquire();
    json data;
    std::string status;
    // ORDER BY year DESC LIMIT 1 picks the newest row, or only the requested year's row when ?3 is
    // nonzero. With no row the callback never runs and status stays empty.
    db::for_each(*c,
                 "SELECT k.status, k.jamb_cutoff, k.post_utme_cutoff, k.aggregate_cutoff, k.year, "
                 "c.name, k.source_name, k.source_url FROM cutoffs k JOIN courses c ON c.id = "
                 "k.course_id WHERE k.university_id = ?1 AND k.course_id = ?2 AND "
                 "(?3 = 0 OR k.year = ?3) ORDER BY k.year DESC LIMIT 1",
                 {university, course, year}, [&](const db::Statement& st) {
                     status = st.text(0);
                     // Null columns become JSON null rather than 0, so a mark that is not held
                     // reads as absent. aggregateCutoff is read as a real number, such as 68.5.
                     data = json{
                         {"jambCutoff", st.is_null(1) ? json(nullptr) : json(st.integer(1))},
                         {"postUtmeCutoff", st.is_null(2) ? json(nullptr) : json(st.integer(2))},
                         {"aggregateCutoff", st.is_null(3) ? json(nullptr) : json(st.real(3))},
                         {"year", st.integer(4)},
                         {"courseName", st.text(5)},
                         {"source",
                          {{"name", st.text(6)},
                           {"url", st.is_null(7) ? json(nullptr) : json(st.text(7))}}}};
                 });
    json meta{{"universityId", university}, {"courseId", course}};
    if (status == "verified") {
        return json_reply(json{{"status", "verified"}, {"data", data}, {"meta", meta}});
    }
    // An unverified row never returns its marks: data is null and only the row's source is passed
    // on, inside meta.
    if (status == "unverified") {
        meta["reason"] = "The mark for this course has not been confirmed from a publication.";
        meta["source"] = data["source"];
        return json_reply(json{{"status", "unverified"}, {"data", nullptr}, {"meta", meta}});
    }
    // Reached when there is no row, and also for any status text other than verified or
    // unverified.
    meta["reason"] = "No cut-off mark is held for this university and course.";
    return json_reply(json{{"status", "unavailable"}, {"data", nullptr}, {"meta", meta}});
}

// Returns JSON null when the account has no goal row. put_goal's upsert conflicts on account_id,
// so there is at most one row to read. Each column may be null and is passed on as null.
json goal_json(db::Connection& c, std::int64_t account) {
    json out = nullptr;
    db::for_each(c,
                 "SELECT state, university_id, university_name, course_id, course_name, "
                 "target_year FROM goals WHERE account_id = ?",
                 {account}, [&](const db::Statement& st) {
                     auto text = [&](int i) {
                         return st.is_null(i) ? json(nullptr) : json(st.text(i));
                     };
                     auto number = [&](int i) {
                         return st.is_null(i) ? json(nullptr) : json(st.integer(i));
                     };
                     out = json{{"state", text(0)},          {"universityId", number(1)},
                                {"universityName", text(2)}, {"courseId", number(3)},
                                {"courseName", text(4)},     {"targetYear", number(5)}};
                 });
    return out;
}

Reply get_goal(App& app, const Request& r) {
    auto c = app.pool.acquire();
    // The caller is checked on the same connection before anything is read, so a request without a
    // valid caller fails first.
    const Caller caller = require_caller(app, *c, r);
    return json_reply(json{{"data", goal_json(*c, caller.account_id)}});
}

Reply put_goal(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    // Length is checked on the raw string before trimming. A value that is absent, or that trims
    // to nothing, is stored as null, so "   " clears the field.
    auto text = [&](const char* field) -> db::Value {
        const auto v = optional_string(b, field);
        if (v && v->size() > 200) {
            throw field_too_long(field, 200);
        }
        return v && !trim(*v).empty() ? db::Value(trim(*v)) : db::Value(nullptr);
    };
    // An absent field gives null. A present field outside low..high is refused, for example
    // targetYear 1999 against 2000..2100.
    auto number = [&](const char* field, std::int64_t low, std::int64_t high) -> db::Value {
        const auto v = optional_integer(b, field);
        if (v && (*v < low || *v > high)) {
            throw field_out_of_range(field, low, high);
        }
        return v ? db::Value(*v) : db::Value(nullptr);
    };
    const auto state = text("state");
    const auto university_name = text("universityName");
    const auto course_name = text("courseName");
    const auto university = number("universityId", 1, 1000000000);
    const auto course = number("courseId", 1, 1000000000);
    const auto year = number("targetYear", 2000, 2100);
    // On conflict every column is taken from excluded, so each save replaces the whole goal. A
    // field left out of the body clears the stored value.
    db::execute(*c,
                "INSERT INTO goals (account_id, state, university_id, university_name, course_id, "
                "course_name, target_year, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (account_id) DO UPDATE SET state = excluded.state, "
                "university_id = excluded.university_id, university_name = "
                "excluded.university_name, course_id = excluded.course_id, course_name = "
                "excluded.course_name, target_year = excluded.target_year, updated_at = "
                "excluded.updated_at",
                {caller.account_id, state, university, university_name, course, course_name, year,
                 app.clock.now_ms()});
    // The reply reads the row back rather than echoing the body, so it shows the trimmed and
    // nulled values as stored.
    return json_reply(json{{"message", "Goal saved."}, {"data", goal_json(*c, caller.account_id)}});
}

}  // namespace

void add_admission_routes(Router& r) {
    r.add("GET", "/admission/universities", universities);
    r.add("GET", "/admission/universities/:id/courses", courses);
    r.add("GET", "/admission/cutoff", cutoff);
    r.add("GET", "/admission/goal", get_goal);
    r.add("PUT", "/admission/goal", put_goal);
}
