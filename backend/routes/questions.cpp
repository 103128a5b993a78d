// The bank's read-only routes: subjects, what each year and paper holds, offline packs, pictures.
#include <algorithm>
#include <set>
#include <sstream>

#include "api.hpp"
#include "crypto.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/quiz_logic.hpp"
#include "routes/routes.hpp"
#include "seed/bank.hpp"

namespace {

// Needs no caller. It reads the in-memory bank rather than the database, and the id is repeated as
// "_id".
Reply list_subjects(App& app, const Request&) {
    json out = json::array();
    for (const auto& s : app.bank.subjects) {
        out.push_back(
            {{"id", s.id}, {"_id", s.id}, {"name", s.name}, {"questionCount", s.questions.size()}});
    }
    return json_reply(out);
}

// subjectIds is a comma-separated list. Each trimmed part must read as an id, or the whole request
// fails. Repeats are skipped through seen, and unknown subjects are left out silently. A missing
// query reads as an empty string, which yields no parts and an empty array.
Reply available_years(App& app, const Request& r) {
    json out = json::array();
    std::set<std::int64_t> seen;
    std::istringstream ids(r.query_value("subjectIds").value_or(""));
    std::string part;
    while (std::getline(ids, part, ',')) {
        const auto id = id_value(json(trim(part)));
        if (!id) {
            throw field_unreadable("subjectIds");
        }
        if (!seen.insert(*id).second) {
            continue;
        }
        if (const Subject* s = app.bank.subject(*id)) {
            out.push_back(availability(app.bank, *s));
        }
    }
    return json_reply(out);
}

// Requires a signed-in caller. Each subject's count and version let the app tell which stored
// packs are out of date.
Reply offline_packs(App& app, const Request& r) {
    auto c = app.pool.acquire();
    require_caller(app, *c, r);
    json packs = json::array();
    for (const auto& s : app.bank.subjects) {
        packs.push_back({{"subjectId", s.id},
                         {"name", s.name},
                         {"count", s.questions.size()},
                         {"version", s.version}});
    }
    return json_reply(json{{"packs", packs}});
}

// An unknown subject gives 404. Questions come in the subject's listed order, each shaped by
// question_for_pack, alongside the same availability summary as available_years.
Reply offline_pack(App& app, const Request& r) {
    auto c = app.pool.acquire();
    require_caller(app, *c, r);
    const Subject* s = app.bank.subject(path_id(r, "subjectId", kNoSuchSubject));
    if (!s) {
        throw ApiError(404, kNoSuchSubject, "NOT_FOUND");
    }
    json questions = json::array();
    for (const auto i : s->questions) {
        questions.push_back(question_for_pack(app.bank.questions[i]));
    }
    return json_reply(json{{"subjectId", s->id},
                           {"name", s->name},
                           {"version", s->version},
                           {"count", questions.size()},
                           {"bank", availability(app.bank, *s)},
                           {"questions", questions}});
}

// Five past questions of a subject for someone without an account, in the form the app's quiz
// player reads (text, four options, the right one's index, the explanation, the year). Only
// questions without pictures: the player shows text alone.
Reply guest_sample(App& app, const Request& r) {
    // A missing, unreadable, zero or negative id is reported as a missing subjectId.
    const auto text = r.query_value("subjectId");
    const auto id = text ? id_value(json(trim(*text))) : std::nullopt;
    if (!id || *id <= 0) {
        throw field_missing("subjectId");
    }
    const Subject* s = app.bank.subject(*id);
    if (!s) {
        throw ApiError(404, kNoSuchSubject, "NOT_FOUND");
    }
    std::vector<const Question*> plain;
    for (const auto i : s->questions) {
        const Question& q = app.bank.questions[i];
        // A question counts as pictured when it or any of its options has an image. Pictured
        // questions and those without exactly four options are left out.
        const bool pictured =
            q.image.has_value() || std::any_of(q.options.begin(), q.options.end(),
                                               [](const Option& o) { return o.image.has_value(); });
        if (!pictured && q.options.size() == 4) {
            plain.push_back(&q);
        }
    }
    // A fresh draw each time (a partial Fisher-Yates shuffle), shown in the bank's order.
    const std::size_t n = std::min<std::size_t>(5, plain.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto j = i + static_cast<std::size_t>(crypto::random_u64() % (plain.size() - i));
        std::swap(plain[i], plain[j]);
    }
    plain.resize(n);
    std::sort(plain.begin(), plain.end(),
              [](const Question* a, const Question* b) { return a->id < b->id; });
    json questions = json::array();
    for (const Question* q : plain) {
        json options = json::array();
        for (const auto& o : q->options) {
            options.push_back(o.text);
        }
        // "answer" is q->correct as stored in the bank, and the options are sent as bare texts in
        // their stored order.
        questions.push_back({{"question", q->text},
                             {"options", options},
                             {"answer", q->correct},
                             {"explanation", q->explanation},
                             {"year", q->year}});
    }
    return json_reply(json{{"questions", questions}});
}

// Needs no caller. The stored body goes out unchanged under the stored content type, and a name
// with no row gives 404.
Reply media(App& app, const Request& r) {
    const std::string name = r.params.at("name");
    auto c = app.pool.acquire();
    Reply out;
    bool found = false;
    db::for_each(*c, "SELECT content_type, body FROM media WHERE name = ?", {name},
                 [&](const db::Statement& st) {
                     out.content_type = st.text(0);
                     out.raw = st.text(1);
                     found = true;
                 });
    if (!found) {
        throw ApiError(404, "We couldn't find that picture.", "NOT_FOUND");
    }
    return out;
}
}  // namespace

void add_questions_routes(Router& r) {
    r.add("GET", "/subjects", list_subjects);
    r.add("GET", "/questions/available-years", available_years);
    r.add("GET", "/questions/offline-packs", offline_packs);
    r.add("GET", "/questions/guest-sample", guest_sample);
    r.add("GET", "/questions/offline-pack/:subjectId", offline_pack);
    r.add("GET", "/media/:name", media);
}
