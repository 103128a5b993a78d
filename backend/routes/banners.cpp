// The Home banners: the list (seeded from backend/seed/banners.json), and which were shown and
// tapped, recorded for a signed-in account or anonymously for a guest.
#include <memory>
#include <set>
#include <stdexcept>

#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"
#include "seed/files.hpp"
#include "seed/seed_data.hpp"

namespace {

struct Banners {
    json list = json::array();  // each item as the reply gives it
    std::set<std::string> ids;
};

// Reads and checks the seeded banners; a bad file stops the start with the banner it names.
Banners load_banners() {
    const std::string_view text = required_seed_file("banners.json");
    Banners out;
    std::string where = "banners.json";
    try {
        static const std::set<std::string> link_types = {"url", "screen", "none"};
        const json doc = json::parse(text);
        for (const auto& b : doc.at("banners")) {
            where = "banners.json, banner " + std::to_string(out.ids.size() + 1);
            const auto id = b.at("id").get<std::string>();
            // Ids go into paths: plain lower-case words joined by hyphens.
            if (id.empty() || id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") !=
                                  std::string::npos) {
                throw std::runtime_error(where + ": id must be lower-case letters, digits, '-'");
            }
            if (!out.ids.insert(id).second) {
                throw std::runtime_error(where + ": id " + id + " is used twice");
            }
            if (!link_types.count(b.at("linkType").get<std::string>())) {
                throw std::runtime_error(where + ": linkType must be url, screen or none");
            }
            b.at("imageUrl").get<std::string>();
            b.at("title").get<std::string>();
            b.at("linkTarget").get<std::string>();
            out.list.push_back(b);
        }
    } catch (const json::exception& e) {
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}

void record(App& app, const Request& r, const std::vector<std::string>& ids,
            const std::string& kind) {
    auto c = app.pool.acquire();
    // A guest's report is taken too, so a token that no longer works is not an error here.
    const auto caller = optional_caller(app, *c, r);
    const auto now = app.clock.now_ms();
    db::Transaction t(*c);
    auto add = c->prepare(
        "INSERT INTO banner_events (banner_id, kind, account_id, at_ms) VALUES (?, ?, ?, ?)");
    for (const auto& id : ids) {
        add.reset();
        add.bind_all({id, kind, caller ? db::Value(caller->account_id) : db::Value(nullptr), now})
            .run();
    }
    t.commit();
}

// The ids of a seen report that name a seeded banner, each once; 400 unless every item is an id.
std::vector<std::string> seen_ids(const Banners& banners, const json& body) {
    std::vector<std::string> out;
    std::set<std::string> taken;
    for (const auto& item : require_array(body, "ids")) {
        std::string id;
        if (item.is_string()) {
            id = item.get<std::string>();
        } else if (item.is_number_integer()) {
            id = item.dump();
        } else {
            throw field_unreadable("ids");
        }
        if (banners.ids.count(id) && taken.insert(id).second) {
            out.push_back(id);
        }
    }
    return out;
}

}  // namespace

void add_banner_routes(Router& r) {
    const auto banners = std::make_shared<const Banners>(load_banners());
    r.add("GET", "/banners", [banners](App&, const Request&) {
        return json_reply(json{{"banners", banners->list}});
    });
    r.add("POST", "/banners/seen", [banners](App& app, const Request& req) {
        const auto ids = seen_ids(*banners, parse_object(req.body));
        if (!ids.empty()) {
            record(app, req, ids, "seen");
        }
        return json_reply(json{{"ok", true}});
    });
    r.add("POST", "/banners/:id/click", [banners](App& app, const Request& req) {
        parse_object(req.body);
        const std::string& id = req.params.at("id");
        if (!banners->ids.count(id)) {
            throw ApiError(404, "We couldn't find that banner.", "NOT_FOUND");
        }
        record(app, req, {id}, "click");
        return json_reply(json{{"ok", true}});
    });
}
