// /study-groups: the seeded WhatsApp study groups by field (backend/seed/study_groups.json), and
// which a student opened.
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>

#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"
#include "seed/files.hpp"
#include "seed/seed_data.hpp"

namespace {

// Parsed seed kept for the server's lifetime: `groups` and `categories` are the JSON the list
// route returns as they are, and `ids` is the set the open route checks a path id against, so an
// open is recorded only for a seeded group.
struct StudyGroups {
    json groups = json::array();
    json categories = json::array();
    std::set<std::int64_t> ids;
};

// Reads and checks the seeded list; a bad file stops the start with the entry it names.
StudyGroups load_study_groups() {
    const std::string_view text = required_seed_file("study_groups.json");
    // Category keys start with a lower-case letter, then only lower-case letters, digits or
    // hyphens: "computing" passes, "Law" or "2d" fail. Static, so each pattern is compiled once,
    // not on each load.
    static const std::regex key_form("[a-z][a-z0-9-]*");
    // The app opens a group's link with WhatsApp's invitation address and nothing else.
    static const std::regex link_form(R"(https://chat\.whatsapp\.com/[A-Za-z0-9]{22})");
    // `keys` collects the accepted category keys, both to reject a repeat and to check each
    // group's category against. `where` starts as the bare file name, so a parse error before any
    // entry names only the file.
    StudyGroups out;
    std::set<std::string> keys;
    std::string where = "study_groups.json";
    try {
        const json doc = json::parse(text);
        // Categories are read before groups because a group's category must already be in `keys`.
        // An entry is numbered by the count accepted so far plus one, so the third category is
        // reported as "category 3".
        for (const auto& c : doc.at("categories")) {
            where = "study_groups.json, category " + std::to_string(keys.size() + 1);
            const auto key = c.at("key").get<std::string>();
            // insert() returns false in `.second` for a key already seen, so a repeated key fails
            // with the same message as a malformed one.
            if (!std::regex_match(key, key_form) || !keys.insert(key).second) {
                throw std::runtime_error(where + ": key must be a new lower-case word");
            }
            if (c.at("label").get<std::string>().empty()) {
                throw std::runtime_error(where + ": label is empty");
            }
            // Only key and label are copied, so any other field in a seed entry is never served.
            out.categories.push_back({{"key", key}, {"label", c["label"]}});
        }
        for (const auto& g : doc.at("groups")) {
            where = "study_groups.json, group " + std::to_string(out.ids.size() + 1);
            // A missing or non-integer id makes at() or get() throw json::exception, which the
            // catch below reports with the current `where`.
            const auto id = g.at("id").get<std::int64_t>();
            // Zero, negative and repeated ids all stop the load.
            if (id <= 0 || !out.ids.insert(id).second) {
                throw std::runtime_error(where + ": id must be a new positive number");
            }
            if (g.at("name").get<std::string>().empty()) {
                throw std::runtime_error(where + ": name is empty");
            }
            // The category must be one of the keys read above; an unknown one fails here, not when
            // the app shows it.
            if (!keys.count(g.at("category").get<std::string>())) {
                throw std::runtime_error(where + ": category is not among the categories");
            }
            if (!std::regex_match(g.at("link").get<std::string>(), link_form)) {
                throw std::runtime_error(where + ": link must be a WhatsApp group invitation");
            }
            // The description must be present and a string, since at() and get() throw otherwise,
            // but unlike the name it may be empty.
            out.groups.push_back({{"id", id},
                                  {"name", g["name"]},
                                  {"description", g.at("description").get<std::string>()},
                                  {"category", g["category"]},
                                  {"link", g["link"]}});
        }
    } catch (const json::exception& e) {
        // Only json::exception is wrapped; the runtime_errors thrown above already name their
        // entry and pass through as they are. A group whose id is a string reads "bad seed data in
        // study_groups.json, group 4: …" after three good groups.
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}

// Passed to path_id and used for the 404 below, so a malformed id and an unknown one give the same
// message.
constexpr const char* kNoSuchGroup = "We couldn't find that study group.";

}  // namespace

void add_study_group_routes(Router& r) {
    // The file is read once, when routes are registered, so a bad seed stops the start instead of
    // failing a request. Both handlers capture the same shared, read-only copy.
    const auto list = std::make_shared<const StudyGroups>(load_study_groups());
    r.add("GET", "/study-groups", [list](App& app, const Request& req) {
        auto c = app.pool.acquire();
        // No session is refused here, with 401 as the tests show, before anything is returned.
        require_caller(app, *c, req);
        return json_reply(json{{"groups", list->groups}, {"categories", list->categories}});
    });
    r.add("POST", "/study-groups/:id/open", [list](App& app, const Request& req) {
        auto c = app.pool.acquire();
        const Caller caller = require_caller(app, *c, req);
        // The body is only checked here; no field of it is read.
        parse_object(req.body);
        const auto id = path_id(req, "id", kNoSuchGroup);
        // The id is looked up in the seeded set, not the database, so only ids from the seed file
        // are recorded.
        if (!list->ids.count(id)) {
            throw ApiError(404, kNoSuchGroup, "NOT_FOUND");
        }
        // Each open adds a row and repeats are not merged, so opening one group twice leaves two
        // rows.
        db::execute(*c,
                    "INSERT INTO study_group_opens (group_id, account_id, at_ms) VALUES (?, ?, ?)",
                    {id, caller.account_id, app.clock.now_ms()});
        return json_reply(json{{"ok", true}});
    });
}
