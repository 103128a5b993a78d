// The study library, open to guests and students alike: /study-materials (categories of PDF
// documents, served from /media) and /literature-texts (texts read section by section).
#include <map>
#include <memory>

#include "api.hpp"
#include "json_body.hpp"
#include "routes/routes.hpp"
#include "seed/library.hpp"

namespace {

// The byte size of each library PDF stored: a document is listed only once its file is there
// (a server started without seeding has none).
std::map<std::string, std::int64_t> stored_sizes(App& app) {
    auto c = app.pool.acquire();
    std::map<std::string, std::int64_t> sizes;
    // Only rows with a fingerprint count, and length(body) is taken as the size; a repeated name
    // keeps the last row's size.
    db::for_each(*c, "SELECT name, length(body) FROM media WHERE fingerprint IS NOT NULL", {},
                 [&](const db::Statement& st) { sizes[st.text(0)] = st.integer(1); });
    return sizes;
}

std::string size_text(std::int64_t bytes) {
    // Sizes round up to whole kilobytes: 1 and 1024 bytes both give "1 KB", 1025 gives "2 KB", and
    // 0 gives "0 KB".
    return std::to_string((bytes + 1023) / 1024) + " KB";
}

// A query id: a positive whole number, or none.
std::optional<std::int64_t> query_id(const Request& r, const std::string& name) {
    const auto text = r.query_value(name);
    if (!text) {
        return std::nullopt;
    }
    // The text, passed through trim, goes to id_value as a JSON string; zero, negatives and
    // anything id_value rejects all come back as none.
    const auto id = id_value(json(trim(*text)));
    return id && *id > 0 ? id : std::nullopt;
}

Reply categories(const Library& library, App& app) {
    const auto sizes = stored_sizes(app);
    json out = json::array();
    for (const auto& c : library.categories) {
        int count = 0;
        for (const auto& d : library.documents) {
            // A document counts only when its category matches and its file is stored, so a
            // category with no stored files shows 0.
            count += d.category_id == c.id && sizes.count(d.file) ? 1 : 0;
        }
        out.push_back({{"id", c.id}, {"name", c.name}, {"materialCount", count}});
    }
    return json_reply(json{{"categories", out}});
}

Reply materials(const Library& library, App& app, const Request& r) {
    const auto id = query_id(r, "categoryId");
    // No id, a bad id and an id naming no category all get the same field error.
    if (!id || !library.category(*id)) {
        throw field_error("categoryId", "Choose a study-material category.");
    }
    const auto sizes = stored_sizes(app);
    json out = json::array();
    for (const auto& d : library.documents) {
        const auto size = sizes.find(d.file);
        // This skips other categories' documents and any whose file is not stored, so the list
        // matches the count that categories reports.
        if (d.category_id != *id || size == sizes.end()) {
            continue;
        }
        out.push_back({{"id", d.id},
                       {"title", d.title},
                       {"type", "pdf"},
                       {"size", size_text(size->second)},
                       {"fileUrl", "/media/" + d.file}});
    }
    return json_reply(json{{"materials", out}});
}

Reply literature_sections(const std::vector<LiteratureText>& texts, const Request& r) {
    // Only an absent parameter is a field error; a present one that query_id turns to none fails
    // every match below and ends in the 404.
    if (!r.query_value("literatureTextId")) {
        throw field_error("literatureTextId", "Choose a literature text.");
    }
    const auto id = query_id(r, "literatureTextId");
    for (const auto& t : texts) {
        if (id && t.id == *id) {
            json sections = json::array();
            for (const auto& s : t.sections) {
                sections.push_back(
                    {{"id", s.id}, {"title", s.title}, {"content", s.content}, {"type", s.type}});
            }
            return json_reply(json{{"sections", sections}});
        }
    }
    throw ApiError(404, "We couldn't find that literature text.", "NOT_FOUND");
}

}  // namespace

void add_library_routes(Router& r) {
    // The library and the texts load once, at registration, and are shared read-only by the
    // handlers that capture them.
    const auto library = std::make_shared<const Library>(load_library());
    const auto texts = std::make_shared<const std::vector<LiteratureText>>(load_literature());
    r.add("GET", "/study-materials/categories",
          [library](App& app, const Request&) { return categories(*library, app); });
    r.add("GET", "/study-materials",
          [library](App& app, const Request& req) { return materials(*library, app, req); });
    // The list leaves out sections; those come one text at a time from /literature-texts/sections.
    r.add("GET", "/literature-texts", [texts](App&, const Request&) {
        json out = json::array();
        for (const auto& t : *texts) {
            out.push_back(
                {{"id", t.id}, {"title", t.title}, {"author", t.author}, {"category", t.category}});
        }
        return json_reply(out);
    });
    r.add("GET", "/literature-texts/sections",
          [texts](App&, const Request& req) { return literature_sections(*texts, req); });
}
