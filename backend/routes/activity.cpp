// Study-activity records (reading, videos, flashcards, games), the resume points they leave, and
// the study-activity summary computed from them and the account's quizzes.
#include <algorithm>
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

// The most events one POST may carry; a longer array refuses the whole request before any event is
// read.
constexpr std::size_t kMaxEvents = 300;
// The text limits below are measured with text_length, not byte size: the test's title of 300 "é"
// characters fits kMaxTitle.
constexpr std::size_t kMaxItemId = 200;
constexpr std::size_t kMaxTitle = 300;
constexpr std::size_t kMaxUrl = 2000;
// Ids the app sends as numbers are whole and exact in a double, as JavaScript holds them.
constexpr std::int64_t kMaxNumericId = 9007199254740991;

// Throws a 400 whose message is "<field> must be <rule>". post_activity catches it and puts
// "events[i]." in front, giving for example "events[1].count must be a whole number from 0 to
// 100000".
[[noreturn]] void refuse(const std::string& field, const std::string& rule) {
    throw ApiError(400, field + " must be " + rule, "VALIDATION_ERROR");
}

// Accepts a JSON unsigned, signed or floating number that is whole and within [low, high]. Any
// other JSON type gives nullopt.
std::optional<std::int64_t> whole_value(const json& v, std::int64_t low, std::int64_t high) {
    std::int64_t n = 0;
    if (v.is_number_unsigned()) {
        // An unsigned value is compared as unsigned before it is read as int64. Otherwise
        // 18446744073709551615 would wrap to -1 and pass a range that allows -1.
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
            return std::nullopt;
        }
        n = v.get<std::int64_t>();
    } else if (v.is_number_integer()) {
        n = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
        // A double is range-checked before the cast, since casting an out-of-range value such as
        // 1e300 to int64 is undefined. The negated test also refuses anything unordered. 95.5
        // fails the floor test, while 60.0 passes and becomes 60.
        const double d = v.get<double>();
        if (!(d >= static_cast<double>(low) && d <= static_cast<double>(high)) ||
            d != std::floor(d)) {
            return std::nullopt;
        }
        n = static_cast<std::int64_t>(d);
    } else {
        return std::nullopt;
    }
    // Final range check for the two integer paths. For example, -1 read as a signed integer fails
    // when low is 0.
    if (n < low || n > high) {
        return std::nullopt;
    }
    return n;
}

// The field, or nothing when it is absent or null (as the app sends a position it lacks).
const json* field_of(const json& e, const char* field) {
    // A field sent as null counts as absent, so a null position, total or progress is stored as
    // NULL rather than refused.
    const auto it = e.find(field);
    return it == e.end() || it->is_null() ? nullptr : &*it;
}

// A whole-number field within [low, high], or absent.
std::optional<std::int64_t> whole_in(const json& e, const char* field, std::int64_t low,
                                     std::int64_t high) {
    // Absent gives nullopt, and callers pick a default or keep NULL. A present value of the wrong
    // type or range throws instead.
    const json* v = field_of(e, field);
    if (!v) {
        return std::nullopt;
    }
    const auto n = whole_value(*v, low, high);
    if (!n) {
        refuse(field, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return n;
}

// Text of at most `max` characters, or absent.
std::optional<std::string> text_in(const json& e, const char* field, std::size_t max) {
    // An empty string is allowed here; only a non-string or an over-long text is refused.
    const json* v = field_of(e, field);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_string() || text_length(v->get_ref<const std::string&>()) > max) {
        refuse(field, "a text of at most " + std::to_string(max) + " characters");
    }
    return v->get<std::string>();
}

// The bounds check comes first, so a text too short for the run gives false instead of reading
// past its end.
bool all_digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) {
        return false;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at),
                       text.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// "2026-05-01T10:20:30.123Z" as the app's clock writes it: date and time, fractions of a second
// if any, and a zone ("Z" or "+01:00"). parse_iso_time reads more loosely than that.
std::optional<std::int64_t> event_time(const std::string& text) {
    // Each 'd' in the shape must be a digit and every other character must match exactly. The
    // 35-character ceiling is the longest accepted form: 19 for the shape, a dot and 9 fraction
    // digits, and a 6-character offset.
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < shape.size() || text.size() > 35) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd' ? !all_digits(text, i, 1) : text[i] != shape[i]) {
            return std::nullopt;
        }
    }
    std::size_t at = shape.size();
    // A fraction needs 1 to 9 digits, so "…30.Z" is refused because no digit follows the dot.
    if (at < text.size() && text[at] == '.') {
        const std::size_t first = ++at;
        while (at < text.size() && all_digits(text, at, 1)) {
            ++at;
        }
        if (at == first || at - first > 9) {
            return std::nullopt;
        }
    }
    // Whatever follows must be exactly "Z" or ±hh:mm, so trailing text such as "Zjunk" is refused.
    // The hour and minute limits compare two-digit strings, which order like the numbers. "+1:00"
    // has 5 characters and fails.
    const std::string_view zone = std::string_view(text).substr(at);
    const bool offset = zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
                        all_digits(zone, 1, 2) && zone[3] == ':' && all_digits(zone, 4, 2) &&
                        zone.substr(1, 2) <= "14" && zone.substr(4, 2) <= "59";
    if (zone != "Z" && !offset) {
        return std::nullopt;
    }
    // Month, day and hour values are not range-checked here; a nullopt from parse_iso_time still
    // refuses the field.
    return parse_iso_time(text);
}

// One checked event. The optional members become NULL columns when absent. at_text is the time as
// sent, or the server's time when none was sent.
struct Event {
    std::string kind, item, title, url, at_text;
    std::int64_t seconds, at_ms;
    std::optional<std::int64_t> count, position, total;
    std::optional<double> progress;
};

// One event of a batch, checked field by field; throws the first field that is wrong.
Event read_event(const json& e, std::int64_t now) {
    // Kinds outside this set are refused, as is a kind that is absent, null or not a string.
    static const std::set<std::string> kinds = {"pdf", "video", "flashcards", "game"};
    if (!e.is_object()) {
        throw ApiError(400, "must be an object", "VALIDATION_ERROR");
    }
    Event ev;
    const json* kind = field_of(e, "kind");
    if (!kind || !kind->is_string() || !kinds.count(kind->get<std::string>())) {
        refuse("kind", "pdf, video, flashcards or game");
    }
    ev.kind = kind->get<std::string>();
    // A non-empty string of up to 200 characters is kept as sent. Otherwise a whole number from 0
    // to 2^53-1 is stored as its decimal text, so itemId 12 and "12" name the same item. An
    // over-long string falls through to whole_value, which refuses strings.
    const json* item = field_of(e, "itemId");
    if (item && item->is_string() && !item->get_ref<const std::string&>().empty() &&
        text_length(item->get_ref<const std::string&>()) <= kMaxItemId) {
        ev.item = item->get<std::string>();
    } else if (const auto id = item ? whole_value(*item, 0, kMaxNumericId) : std::nullopt) {
        ev.item = std::to_string(*id);
    } else {
        refuse("itemId",
               "a text of 1 to " + std::to_string(kMaxItemId) + " characters or a whole number");
    }
    // A missing title or url is stored as empty text and missing seconds as 0. count, position and
    // total stay optional and are stored as NULL.
    ev.title = text_in(e, "title", kMaxTitle).value_or("");
    ev.url = text_in(e, "url", kMaxUrl).value_or("");
    ev.seconds = whole_in(e, "seconds", 0, 86400).value_or(0);
    ev.count = whole_in(e, "count", 0, 100000);
    ev.position = whole_in(e, "position", 0, 1000000000);
    ev.total = whole_in(e, "total", 0, 1000000000);
    // Any JSON number is read as a double, so an integer 0 or 1 is accepted.
    if (const json* p = field_of(e, "progress")) {
        if (!p->is_number() || !(p->get<double>() >= 0 && p->get<double>() <= 1)) {
            refuse("progress", "a number from 0 to 1");
        }
        ev.progress = p->get<double>();
    }
    // An accepted time keeps its text as sent, while at_ms is capped at the server's now.
    if (const json* at = field_of(e, "at")) {
        const auto ms = at->is_string() ? event_time(at->get<std::string>()) : std::nullopt;
        if (!ms) {
            refuse("at", "an ISO time with its zone, such as 2026-05-01T10:20:30.000Z");
        }
        ev.at_text = at->get<std::string>();
        // A device clock ahead of the server's does not put study in the future.
        ev.at_ms = std::min(*ms, now);
    } else {
        ev.at_text = iso_time(now);
        ev.at_ms = now;
    }
    return ev;
}

// Stores a batch whose events are all good. One bad event refuses the batch with 400 and every
// refused event named by index, and nothing is stored: the app drops those and sends the rest
// again.
Reply post_activity(App& app, const Request& r) {
    // All events are checked before the database is written, so a refused batch stores nothing.
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const json& events = require_array(b, "events");
    if (events.size() > kMaxEvents) {
        throw field_error("events",
                          "That is more study activity than can be saved at once. "
                          "Please try again.");
    }
    std::vector<Event> good;
    json rejected = json::array();
    const auto now = app.clock.now_ms();
    // Every event is read even after one fails, so the reply names each refused index. A reason
    // that starts with "must " is joined with a space ("events[4] must be an object"); a field
    // error is joined with a dot ("events[1].count must be …").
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
    // Returned before the transaction below is opened, so no row of this batch is written.
    if (!rejected.empty()) {
        // The reasons are for the app, which drops the events they name; the message is for
        // whoever reads the reply.
        json refusal = {{"message", "Some of your study activity couldn't be saved."},
                        {"code", "VALIDATION_ERROR"}};
        refusal["rejected"] = std::move(rejected);
        return json_reply(std::move(refusal), 400);
    }
    // Turns an optional into its value or SQL NULL for binding.
    auto value = [](const auto& v) { return v ? db::Value(*v) : db::Value(nullptr); };
    // The batch's inserts are committed together by t.commit().
    db::Transaction t(*c);
    int stored = 0;
    // A batch sent again after a lost reply is recognised by kind, item and time: stored once.
    auto add = c->prepare(
        "INSERT OR IGNORE INTO activity (account_id, kind, item_id, title, seconds, count, "
        "position, total, progress, url, at_ms, at_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)");
    for (const auto& ev : good) {
        // The prepared statement is reset before each event's values are bound again.
        add.reset();
        add.bind_all({caller.account_id, ev.kind, ev.item, ev.title, ev.seconds, value(ev.count),
                      value(ev.position), value(ev.total), value(ev.progress), ev.url, ev.at_ms,
                      ev.at_text})
            .run();
        // changes() is 0 for a row the insert ignored, so a batch sent twice reports stored 0 the
        // second time while accepted still counts every event.
        stored += c->changes();
    }
    t.commit();
    return json_reply(
        json{{"accepted", good.size()}, {"stored", stored}, {"rejected", json::array()}});
}

// Lists resume points for PDFs and videos only, newest first, breaking ties on id. Only each
// item's newest row is kept, and the list stops at 30 distinct items. Numbers come back as JSON
// reals or null.
Reply resume_points(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    json items = json::array();
    std::set<std::pair<std::string, std::string>> seen;
    db::for_each(*c,
                 "SELECT kind, item_id, title, position, total, progress, url, at_ms FROM activity "
                 "WHERE account_id = ? AND kind IN ('pdf', 'video') ORDER BY at_ms DESC, id DESC",
                 {caller.account_id}, [&](const db::Statement& st) {
                     // The size test runs first, so once 30 items are listed, later rows are
                     // skipped without being added to seen.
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
// A practice paper allows no set time: a student reading every explanation may take this long a
// question, and a paper left open longer counts no further.
constexpr std::int64_t kPracticeSecondsPerQuestion = 120;

// The stored times of one submitted paper, in milliseconds, with the question count used for
// untimed papers.
struct PaperTimes {
    std::int64_t reported_seconds;
    std::int64_t started_ms;
    std::int64_t submitted_ms;
    std::optional<std::int64_t> duration_minutes;
    std::int64_t questions;
};

// A paper's study time: what the app reported for it, which it does for timed papers only, else
// the time from its start to its submission, up to the time the paper allows.
std::int64_t paper_seconds(const PaperTimes& p) {
    // Any reported time wins. For example, an exam with 1200 reported seconds counts 20 minutes
    // even if it was open for 45.
    if (p.reported_seconds > 0) {
        return p.reported_seconds;
    }
    // A submission before the start counts 0, and milliseconds are truncated to whole seconds.
    const std::int64_t elapsed = std::max<std::int64_t>(0, (p.submitted_ms - p.started_ms) / 1000);
    // A positive duration allows that many minutes. Otherwise the paper allows 120 seconds per
    // question: five questions open 180 minutes give min(10800, 600) = 600 s.
    const std::int64_t allowed = p.duration_minutes && *p.duration_minutes > 0
                                     ? *p.duration_minutes * 60
                                     : p.questions * kPracticeSecondsPerQuestion;
    return std::min(elapsed, allowed);
}

// Builds the summary from two sources: activity rows give per-kind totals, recent items and
// minutes per day, and submitted quizzes add minutes on their submission day. The week shown runs
// seven days from today minus weekday(today).
Reply progress(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    const auto today = study_day(now);
    const auto monday = today - weekday(today);
    const auto days = study_days(*c, caller.account_id);

    // Keyed by study_day and filled from both activity and quizzes. operator[] inserts zero for
    // days with nothing.
    std::map<std::int64_t, double> minutes_per_day;
    // Per-kind totals: distinct items, distinct items with a row at progress 0.999 or more,
    // minutes, one session per row, and the sum of counts.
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
            // 0.999 rather than 1 lets a near-complete progress value count the item as completed.
            if (!st.is_null(5) && st.real(5) >= 0.999) {
                k.completed.insert(item);
            }
            minutes_per_day[study_day(st.integer(6))] += minutes;
            // Rows arrive newest first, so the first row of each kind and item is its latest. The
            // list takes 10 distinct items, each with that row's day and progress.
            if (recent.size() < 10 && recent_seen.insert({kind, item}).second) {
                recent.push_back({{"kind", kind},
                                  {"itemId", item},
                                  {"title", st.text(2)},
                                  {"day", day_text(study_day(st.integer(6)))},
                                  {"progress", st.is_null(5) ? json(nullptr) : json(st.real(5))}});
            }
        });
    // Only submitted papers are counted. The average is taken over their integer percentages.
    int quizzes = 0;
    std::int64_t questions = 0;
    double percent_sum = 0;
    db::for_each(*c,
                 "SELECT percentage, seconds, submitted_at, started_at, duration_minutes, total "
                 "FROM quizzes WHERE account_id = ? AND submitted_at IS NOT NULL",
                 {caller.account_id}, [&](const db::Statement& st) {
                     ++quizzes;
                     percent_sum += static_cast<double>(st.integer(0));
                     // The column indexes follow PaperTimes, not the SELECT: seconds is column 1,
                     // started_at column 3 and submitted_at column 2.
                     const PaperTimes paper{st.integer(1), st.integer(3), st.integer(2),
                                            st.optional_integer(4), st.integer(5)};
                     minutes_per_day[study_day(paper.submitted_ms)] +=
                         static_cast<double>(paper_seconds(paper)) / 60.0;
                 });
    // The questions answered, not the papers' size; a row stored before that was kept counts its
    // whole paper.
    db::for_each(*c,
                 "SELECT COALESCE(SUM(COALESCE(s.answered, s.out_of)), 0) FROM quizzes q JOIN "
                 "quiz_subjects s ON s.quiz_id = q.id WHERE q.account_id = ? AND q.submitted_at "
                 "IS NOT NULL",
                 {caller.account_id}, [&](const db::Statement& st) { questions = st.integer(0); });
    // Future days are listed but count no study. Each day's minutes are rounded with lround, so
    // 9.5 becomes 10.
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
    // operator[] makes an empty Kind for a kind with no rows, so the reply reports zeros for it.
    auto minutes = [&](const std::string& kind) {
        return static_cast<int>(std::lround(kinds[kind].minutes));
    };
    // averageScore is 0.0 with no quizzes, which avoids dividing by zero.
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

// The tests reach these at /api/activity, /api/activity/resume and /api/activity/progress.
void add_activity_routes(Router& r) {
    r.add("POST", "/activity", post_activity);
    r.add("GET", "/activity/resume", resume_points);
    r.add("GET", "/activity/progress", progress);
}
