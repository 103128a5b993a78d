// Reading the study library's data files and keeping its PDFs in the database.
#include "seed/library.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>

#include "crypto.hpp"
#include "json_body.hpp"
#include "seed/seed_data.hpp"

namespace {

using json = nlohmann::json;

// A page is either a diagram alone or a text page. The presence of "diagram" picks the kind. A
// text page needs a "paragraphs" list (at() throws when it is missing) with at least one
// paragraph, each one not blank.
LibraryPage page_from(const json& p, const std::string& where) {
    LibraryPage page;
    if (p.contains("diagram")) {
        page.diagram = p.at("diagram").get<std::string>();
        // The name is checked against the diagrams the PDF drawer knows, so drawing never meets an
        // unknown one.
        check_seed(is_library_diagram(page.diagram), where, "no diagram is called " + page.diagram);
        check_seed(!p.contains("heading") && !p.contains("paragraphs"), where,
                   "a diagram page holds nothing else");
        return page;
    }
    // Missing heading gives ""; a heading that is present but not a string raises a json type
    // error.
    page.heading = p.value("heading", "");
    for (const auto& text : p.at("paragraphs")) {
        page.paragraphs.push_back(text.get<std::string>());
        check_seed(!trim(page.paragraphs.back()).empty(), where, "a paragraph is empty");
    }
    check_seed(!page.paragraphs.empty(), where, "a text page needs paragraphs");
    return page;
}

}  // namespace

// Linear search. It returns a pointer into `categories`, or null for an unknown id;
// refresh_library_files dereferences it unchecked, relying on load_library having matched every
// document to a category.
const LibraryCategory* Library::category(std::int64_t id) const {
    for (const auto& c : categories) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

Library load_library() {
    // The same form as question ids: "cell-biology" passes, "Cell_Biology" does not.
    static const std::regex slug("[a-z0-9]+(-[a-z0-9]+)*");
    Library out;
    std::string where = "library.json";
    try {
        const json doc = seed_json("library.json");
        std::set<std::int64_t> category_ids;
        std::set<std::string> names;
        for (const auto& c : doc.at("categories")) {
            where = "library.json, category " + std::to_string(out.categories.size() + 1);
            LibraryCategory category{c.at("id").get<std::int64_t>(),
                                     seed_text(c, "name", where, 100)};
            // Category ids and names must both be unique; names are compared exactly as written.
            check_seed(category.id > 0 && category_ids.insert(category.id).second, where,
                       "id must be a new positive number");
            check_seed(names.insert(category.name).second, where, "name is used twice");
            out.categories.push_back(std::move(category));
        }
        // Document ids have a set of their own, so a document may share a number with a category.
        std::set<std::int64_t> ids;
        std::set<std::string> files;
        for (const auto& d : doc.at("documents")) {
            where = "library.json, document " + std::to_string(out.documents.size() + 1);
            LibraryDocument document;
            document.id = d.at("id").get<std::int64_t>();
            check_seed(document.id > 0 && ids.insert(document.id).second, where,
                       "id must be a new positive number");
            document.category_id = d.at("category").get<std::int64_t>();
            // The categories loop has already run, so category_ids is complete here.
            check_seed(category_ids.count(document.category_id) > 0, where,
                       "category is not among the categories");
            const auto file = d.at("file").get<std::string>();
            check_seed(std::regex_match(file, slug) && files.insert(file).second, where,
                       "file must be a new lower-case name of letters, digits and dashes");
            // The media name. For example, "cell-biology" is stored as "cell-biology.pdf".
            document.file = file + ".pdf";
            document.title = seed_text(d, "title", where, 200);
            for (const auto& p : d.at("pages")) {
                document.pages.push_back(
                    page_from(p, where + ", page " + std::to_string(document.pages.size() + 1)));
            }
            check_seed(!document.pages.empty(), where, "a document needs pages");
            // nlohmann::json keeps object keys sorted and dump() is compact, so reordering keys or
            // changing whitespace leaves `source`, and so the fingerprint, unchanged. Any change
            // of value changes it.
            document.source = d.dump();
            out.documents.push_back(std::move(document));
        }
    } catch (const json::exception& e) {
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}

// The category name is included, so renaming a category redraws its documents. The newlines keep
// the parts apart.
std::string library_fingerprint(const LibraryDocument& document, const std::string& category) {
    // The drawing's version goes in too: bump it when library_pdf.cpp draws differently, and
    // every file is drawn again at the next start.
    return crypto::digest("library-pdf-2\n" + category + "\n" + document.source);
}

void refresh_library_files(db::Connection& c, const Library& library) {
    // Only rows with a fingerprint are considered. Media rows without one are never compared,
    // redrawn or deleted here.
    std::map<std::string, std::string> stored;
    db::for_each(c, "SELECT name, fingerprint FROM media WHERE fingerprint IS NOT NULL", {},
                 [&](const db::Statement& st) { stored[st.text(0)] = st.text(1); });
    // Remembers the fingerprint with the document, so it is computed once per document.
    struct Drawn {
        const LibraryDocument* document;
        std::string fingerprint;
    };
    std::vector<Drawn> missing;
    std::set<std::string> wanted;
    for (const auto& d : library.documents) {
        const std::string fingerprint =
            library_fingerprint(d, library.category(d.category_id)->name);
        wanted.insert(d.file);
        const auto it = stored.find(d.file);
        // A document is redrawn when its file has no stored row or the stored fingerprint differs.
        if (it == stored.end() || it->second != fingerprint) {
            missing.push_back({&d, fingerprint});
        }
    }
    std::vector<std::string> gone;
    // Any fingerprinted row that no current document names is deleted below.
    for (const auto& [name, fingerprint] : stored) {
        if (!wanted.count(name)) {
            gone.push_back(name);
        }
    }
    // Nothing to do: no drawing and no transaction.
    if (missing.empty() && gone.empty()) {
        return;
    }
    // Drawn before the write lock is taken; stored as BLOBs so that length() counts bytes.
    std::vector<std::string> bodies;
    // Drawing can throw, for example when text overflows a page. Because it happens before any
    // write, a failure leaves `media` as it was.
    for (const auto& m : missing) {
        bodies.push_back(
            draw_library_pdf(*m.document, library.category(m.document->category_id)->name));
    }
    db::Transaction t(c);
    // An upsert, so a redrawn file replaces its row in place. bodies[i] belongs to missing[i] by
    // index.
    auto put = c.prepare(
        "INSERT INTO media (name, content_type, body, fingerprint) VALUES (?, "
        "'application/pdf', CAST(? AS BLOB), ?) ON CONFLICT(name) DO UPDATE SET content_type = "
        "excluded.content_type, body = excluded.body, fingerprint = excluded.fingerprint");
    for (std::size_t i = 0; i < missing.size(); ++i) {
        // The statement is reset before each rebind so that it can be run again.
        put.reset();
        put.bind_all({missing[i].document->file, bodies[i], missing[i].fingerprint}).run();
    }
    for (const auto& name : gone) {
        db::execute(c, "DELETE FROM media WHERE name = ?", {name});
    }
    t.commit();
}

std::vector<LiteratureText> load_literature() {
    // Category names are matched case-sensitively.
    static const std::set<std::string> categories = {"Prose", "Drama", "Poetry"};
    static const std::set<std::string> types = {"summary", "chapter", "character"};
    std::vector<LiteratureText> out;
    std::string where = "literature.json";
    try {
        const json doc = seed_json("literature.json");
        std::set<std::int64_t> ids;
        // Section ids must be unique across all texts, not only within one text.
        std::set<std::int64_t> section_ids;
        for (const auto& t : doc.at("texts")) {
            where = "literature.json, text " + std::to_string(out.size() + 1);
            LiteratureText text;
            text.id = t.at("id").get<std::int64_t>();
            check_seed(text.id > 0 && ids.insert(text.id).second, where,
                       "id must be a new positive number");
            text.title = seed_text(t, "title", where, 200);
            text.author = seed_text(t, "author", where, 200);
            text.category = t.at("category").get<std::string>();
            check_seed(categories.count(text.category) > 0, where,
                       "category must be Prose, Drama or Poetry");
            for (const auto& s : t.at("sections")) {
                // The message prefix, for example "literature.json, text 2, section 4".
                const std::string at =
                    where + ", section " + std::to_string(text.sections.size() + 1);
                LiteratureSection section;
                section.id = s.at("id").get<std::int64_t>();
                check_seed(section.id > 0 && section_ids.insert(section.id).second, at,
                           "id must be a new positive number");
                section.title = seed_text(s, "title", at, 200);
                section.type = s.at("type").get<std::string>();
                check_seed(types.count(section.type) > 0, at,
                           "type must be summary, chapter or character");
                // Paragraphs in the file; one text with blank lines between them on the wire.
                for (const auto& p : s.at("paragraphs")) {
                    const auto paragraph = p.get<std::string>();
                    check_seed(!trim(paragraph).empty(), at, "a paragraph is empty");
                    // Paragraphs "A" and "B" become "A\n\nB". Each paragraph is kept as written,
                    // without trimming.
                    section.content += (section.content.empty() ? "" : "\n\n") + paragraph;
                }
                // Content can only be empty when the list has no paragraphs, since each paragraph
                // was found not blank.
                check_seed(!section.content.empty(), at, "a section needs paragraphs");
                text.sections.push_back(std::move(section));
            }
            out.push_back(std::move(text));
        }
    } catch (const json::exception& e) {
        // The message uses the deepest `where` set so far; a json error inside a section reports
        // only the text, because `at` is not used here.
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}
