// The study library over HTTP: categories and their PDFs (as a reader fetches them from a
// sandboxed frame), the files kept across starts, and the literature texts.
#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>

#include "seed/library.hpp"
#include "server_fixture.hpp"

namespace {

std::string header(const Res& r, const std::string& name) {
    // This gives the first value of the header, or an empty string when the reply has none.
    return httplib::detail::get_header_value(r.headers, name.c_str(), 0, "");
}

// Pages as cairo writes them: one "/Type /Page" object each, beside the "/Type /Pages" tree.
std::size_t page_objects(const std::string& pdf) {
    // Each "/Type /Page" match counts unless its twelve characters read "/Type /Pages", so the
    // page tree is not taken for a page; searching again from at + 1 finds the next match.
    std::size_t n = 0;
    for (auto at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1)) {
        n += pdf.compare(at, 12, "/Type /Pages") != 0 ? 1 : 0;
    }
    return n;
}

bool have_pdftotext() {
    // command -v exits 0 only when the program is found on the path; its output is discarded.
    return std::system("command -v pdftotext >/dev/null 2>&1") == 0;
}

// The text of each page as poppler extracts it (pages end with a form feed).
std::vector<std::string> page_texts(const fs::path& file) {
    std::vector<std::string> pages;
    // With "-", pdftotext writes to standard output. If popen fails, the empty list makes the
    // caller's page-count check fail.
    FILE* out = ::popen(("pdftotext '" + file.string() + "' -").c_str(), "r");
    if (!out) {
        return pages;
    }
    std::string text;
    char buf[4096];
    // Reading goes on until fread returns 0, at the end of the output or on an error.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) {
        text.append(buf, n);
    }
    ::pclose(out);
    // Lines joined with single blanks, as a reader joins them.
    std::string page;
    for (const char c : text) {
        // A form feed closes a page; any text after the last one is dropped.
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else if (c == ' ' || c == '\n') {
            // Runs of spaces and newlines become one blank, with none at the start of a page; tabs
            // and other characters are kept as they are.
            if (!page.empty() && page.back() != ' ') {
                page += ' ';
            }
        } else {
            page += c;
        }
    }
    return pages;
}

class LibraryTest : public ServerTest {
  protected:
    // Every material of every category, with its category's id.
    std::vector<std::pair<std::int64_t, json>> materials() {
        // This walks the categories in listed order and asks each for its materials, pairing every
        // material with its category id.
        std::vector<std::pair<std::int64_t, json>> out;
        const json categories = call("GET", "/study-materials/categories").body["categories"];
        for (const auto& c : categories) {
            const auto id = c["id"].get<std::int64_t>();
            const json list =
                call("GET", "/study-materials?categoryId=" + std::to_string(id)).body["materials"];
            for (const auto& m : list) {
                out.push_back({id, m});
            }
        }
        return out;
    }

    std::string media_body(const std::string& name) {
        auto c = backend->pool.acquire();
        std::string body;
        // The last matching row's body is kept; a missing name gives an empty string.
        db::for_each(*c, "SELECT body FROM media WHERE name = ?", {name},
                     [&](const db::Statement& st) { body = st.text(0); });
        return body;
    }
};

}  // namespace

// The categories are bank subjects, in the bank's order, then "General studies"; a subject may
// have no study documents yet.
TEST_F(LibraryTest, StudyCategoriesFollowTheBankAndHoldTheirDocuments) {
    std::vector<std::string> subjects;
    for (const auto& s : call("GET", "/subjects").body) {
        subjects.push_back(s["name"]);
    }
    // Guests and students alike, with or without the "/api" prefix.
    const Res r = call("GET", "/api/study-materials/categories");
    ASSERT_EQ(r.status, 200) << r.raw;
    std::vector<std::string> names;
    for (const auto& c : r.body["categories"]) {
        names.push_back(c["name"]);
        const Res list =
            call("GET", "/study-materials?categoryId=" + std::to_string(c["id"].get<int>()));
        ASSERT_EQ(list.status, 200) << list.raw;
        // The listed count must match what the category's list actually returns.
        EXPECT_EQ(list.body["materials"].size(), c["materialCount"].get<std::size_t>());
        // Each category holds two or three documents.
        EXPECT_GE(c["materialCount"].get<int>(), 2) << c["name"];
        EXPECT_LE(c["materialCount"].get<int>(), 3) << c["name"];
    }
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "General studies");
    // Each category before the last must be a subject found after the previous match, so the order
    // is checked while unlisted subjects may be skipped.
    auto from = subjects.begin();
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        from = std::find(from, subjects.end(), names[i]);
        ASSERT_NE(from, subjects.end()) << names[i] << " is not a bank subject, or out of order";
        ++from;
    }

    // The size must start with a nonzero digit, so "0 KB" fails.
    static const std::regex size("[1-9][0-9]* KB");
    static const std::regex file("/media/[a-z0-9-]+\\.pdf");
    std::size_t long_ones = 0;
    std::set<std::int64_t> ids;
    for (const auto& [category, m] : materials()) {
        // Material ids are unique across all categories.
        EXPECT_TRUE(ids.insert(m["id"].get<std::int64_t>()).second) << m.dump();
        EXPECT_FALSE(m["title"].get<std::string>().empty());
        EXPECT_EQ(m["type"], "pdf");
        ASSERT_TRUE(std::regex_match(m["fileUrl"].get<std::string>(), file)) << m.dump();
        const Res pdf = call("GET", m["fileUrl"]);
        ASSERT_EQ(pdf.status, 200) << m.dump();
        EXPECT_EQ(header(pdf, "Content-Type"), "application/pdf");
        EXPECT_EQ(header(pdf, "Content-Length"), std::to_string(pdf.raw.size()));
        EXPECT_EQ(pdf.raw.rfind("%PDF-", 0), 0u);
        // %%EOF must start within the file's last eight bytes.
        EXPECT_NE(pdf.raw.find("%%EOF", pdf.raw.size() - 8), std::string::npos);
        // The size shown is the file's, in whole kilobytes rounded up.
        ASSERT_TRUE(std::regex_match(m["size"].get<std::string>(), size)) << m.dump();
        // For example, a 1500-byte file must show "2 KB".
        EXPECT_EQ(m["size"], std::to_string((pdf.raw.size() + 1023) / 1024) + " KB");
        const std::size_t pages = page_objects(pdf.raw);
        // Exactly one document is fifty pages long, and its title says so; every other one has
        // four to eight pages.
        if (pages == 50) {
            ++long_ones;
            EXPECT_NE(m["title"].get<std::string>().find("fifty passages"), std::string::npos);
        } else {
            EXPECT_GE(pages, 4u) << m.dump();
            EXPECT_LE(pages, 8u) << m.dump();
        }
    }
    EXPECT_EQ(long_ones, 1u);
}

TEST_F(LibraryTest, AnUnknownCategoryIsRefused) {
    // An absent, empty, non-numeric, zero, negative, unknown or fractional id each gives the same
    // field error.
    for (const std::string query : {"", "?categoryId=", "?categoryId=abc", "?categoryId=0",
                                    "?categoryId=-1", "?categoryId=999", "?categoryId=1.5"}) {
        const Res r = call("GET", "/study-materials" + query);
        EXPECT_EQ(r.status, 400) << query;
        EXPECT_EQ(r.body.value("field", ""), "categoryId") << query;
        EXPECT_EQ(r.body.value("message", ""), "Choose a study-material category.") << query;
    }
}

TEST_F(LibraryTest, PdfPagesHoldTheirTextAndSomeHoldOnlyAPicture) {
    // The test is skipped rather than failed where pdftotext is not installed.
    if (!have_pdftotext()) {
        GTEST_SKIP() << "pdftotext (Debian poppler-utils) is not installed";
    }
    const Library library = load_library();
    std::size_t picture_pages = 0;
    for (const auto& d : library.documents) {
        const fs::path file = dir / d.file;
        // The fetched PDF is written into the fixture's directory under its library name, so
        // pdftotext can read it.
        std::ofstream(file, std::ios::binary) << call("GET", "/media/" + d.file).raw;
        const auto texts = page_texts(file);
        // There must be one extracted page per page in the library's own description of the
        // document.
        ASSERT_EQ(texts.size(), d.pages.size()) << d.file;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const LibraryPage& page = d.pages[i];
            // On page 2 of 6, the footer reads "Page 2 of 6".
            const std::string footer =
                "Page " + std::to_string(i + 1) + " of " + std::to_string(d.pages.size());
            if (!page.diagram.empty()) {
                // A picture and nothing else: no footer, no caption, no text at all.
                ++picture_pages;
                // The page must hold blanks only: find_first_not_of(' ') finds nothing.
                EXPECT_EQ(texts[i].find_first_not_of(' '), std::string::npos)
                    << d.file << " page " << i + 1 << ": " << texts[i];
                continue;
            }
            EXPECT_NE(texts[i].find(footer), std::string::npos) << d.file << " page " << i + 1;
            // The page's first words are there as text a reader can extract.
            const std::string& first = page.paragraphs.front();
            // This takes the first paragraph up to the first space at or after index 20, or all of
            // it when there is no such space.
            const std::string start = first.substr(0, first.find(' ', 20));
            // A leading bullet and its blank are four bytes in UTF-8, so substr(4) drops them
            // before the search.
            EXPECT_NE(texts[i].find(start.rfind("• ", 0) == 0 ? start.substr(4) : start),
                      std::string::npos)
                << d.file << " page " << i + 1 << ": " << start;
        }
    }
    EXPECT_GE(picture_pages, 1u);
}

TEST_F(LibraryTest, PdfsAreReadableFromASandboxedFrame) {
    const std::string path = "/media/biology-cell-organelles.pdf";
    // Origin null is what a sandboxed frame sends; the reply must allow any origin, without a
    // credentials header.
    const Res whole = raw_call("GET", path, "", {{"Origin", "null"}});
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(header(whole, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header(whole, "Access-Control-Allow-Credentials"), "");
    EXPECT_EQ(header(whole, "Accept-Ranges"), "bytes");
    EXPECT_NE(header(whole, "Access-Control-Expose-Headers").find("Content-Range"),
              std::string::npos);
    const std::string size = std::to_string(whole.raw.size());

    // A preflight asking for a Range header through the /api prefix gets 204 and allows GET and
    // Range.
    const Res preflight = raw_call("OPTIONS", "/api" + path, "",
                                   {{"Origin", "null"},
                                    {"Access-Control-Request-Method", "GET"},
                                    {"Access-Control-Request-Headers", "range"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(header(preflight, "Access-Control-Allow-Origin"), "*");
    EXPECT_NE(header(preflight, "Access-Control-Allow-Methods").find("GET"), std::string::npos);
    EXPECT_NE(header(preflight, "Access-Control-Allow-Headers").find("Range"), std::string::npos);

    // Parts of the file, as a reader asks for them.
    struct Case {
        std::string range;
        int status;
        std::string content_range;
        std::string body;
    };
    const auto n = whole.raw.size();
    for (const Case& c : std::vector<Case>{
             {"bytes=0-7", 206, "bytes 0-7/" + size, whole.raw.substr(0, 8)},
             {"bytes=-6", 206,
              "bytes " + std::to_string(n - 6) + "-" + std::to_string(n - 1) + "/" + size,
              whole.raw.substr(n - 6)},
             {"bytes=" + std::to_string(n - 3) + "-", 206,
              "bytes " + std::to_string(n - 3) + "-" + std::to_string(n - 1) + "/" + size,
              whole.raw.substr(n - 3)},
             {"bytes=10-20000000", 206, "bytes 10-" + std::to_string(n - 1) + "/" + size,
              whole.raw.substr(10)},
             {"bytes=" + size + "-", 416, "bytes */" + size, ""},
             {"bytes=-0", 416, "bytes */" + size, ""},
             {"bytes=0-1,4-5", 200, "", whole.raw},
             // A range that cannot be parsed is ignored: the whole file.
             {"bytes=abc", 200, "", whole.raw},
             {"bytes=8-3", 200, "", whole.raw},
             {"bytes=--1", 200, "", whole.raw},
             {"bytes=", 200, "", whole.raw},
             {"bytes=0-1,abc", 200, "", whole.raw},
             {"bytes=99999999999999999999999-", 200, "", whole.raw},
             {"pages=0-7", 200, "", whole.raw},
         }) {
        const Res part = raw_call("GET", path, "", {{"Origin", "null"}, {"Range", c.range}});
        EXPECT_EQ(part.status, c.status) << c.range;
        EXPECT_EQ(header(part, "Content-Range"), c.content_range) << c.range;
        EXPECT_EQ(header(part, "Access-Control-Allow-Origin"), "*") << c.range;
        // A 416 body is not checked.
        if (c.status != 416) {
            EXPECT_EQ(part.raw, c.body) << c.range;
        }
    }
    // JSON replies are always whole, whatever range is asked for.
    for (const char* range : {"bytes=0-3", "bytes=abc"}) {
        // Range is ignored on a JSON route, which returns the whole array with 200.
        const Res subjects = raw_call("GET", "/subjects", "", {{"Range", range}});
        EXPECT_EQ(subjects.status, 200) << range;
        EXPECT_TRUE(subjects.body.is_array()) << range;
    }

    httplib::Client client("127.0.0.1", port);
    // HEAD reports the full length with an empty body.
    const auto head = client.Head(path.c_str(), {{"Origin", "null"}});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), size);
    EXPECT_TRUE(head->body.empty());

    // A missing file still answers a reader in a frame, so it sees the 404 itself.
    const Res missing = raw_call("GET", "/media/nothing.pdf", "", {{"Origin", "null"}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(header(missing, "Access-Control-Allow-Origin"), "*");
}

TEST_F(LibraryTest, FilesAreDrawnOnceAndKeptAcrossStarts) {
    const std::string kept = "english-concord.pdf";
    const std::string changed = "physics-motion-newton.pdf";
    const std::string lost = "economics-demand-supply.pdf";
    // The drawn body is saved before it is overwritten, to compare with after the restart.
    const std::string drawn = media_body(changed);
    {
        auto c = backend->pool.acquire();
        // A body that is not what the drawer makes shows whether a start drew it again.
        db::execute(*c, "UPDATE media SET body = 'kept as stored' WHERE name = ?", {kept});
        db::execute(*c, "UPDATE media SET body = 'old', fingerprint = 'old' WHERE name = ?",
                    {changed});
        db::execute(*c, "DELETE FROM media WHERE name = ?", {lost});
        db::execute(*c,
                    "INSERT INTO media (name, content_type, body, fingerprint) VALUES "
                    "('withdrawn.pdf', 'application/pdf', 'x', 'f')");
    }
    stop();
    // The server restarts on the same database file, so the start sees the edited media rows.
    start(dir / "test.db");
    // The kept file has the same fingerprint, so its odd body survives. The stale fingerprint is
    // redrawn to the earlier body, the deleted row is drawn afresh, and a name the library lacks
    // answers 404.
    EXPECT_EQ(media_body(kept), "kept as stored");
    EXPECT_EQ(media_body(changed), drawn);
    EXPECT_EQ(media_body(lost).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(call("GET", "/media/withdrawn.pdf").status, 404);
    // The bank's pictures are no library files.
    EXPECT_EQ(call("GET", "/media/food-chain.svg").status, 200);
}

TEST_F(LibraryTest, LiteratureTextsAndTheirSections) {
    const Res texts = call("GET", "/literature-texts");
    ASSERT_EQ(texts.status, 200) << texts.raw;
    ASSERT_TRUE(texts.body.is_array());
    // Two or three texts are expected, and together their categories must be exactly Prose, Drama
    // and Poetry.
    EXPECT_GE(texts.body.size(), 2u);
    EXPECT_LE(texts.body.size(), 3u);
    std::set<std::string> categories;
    std::set<std::int64_t> section_ids;
    for (const auto& t : texts.body) {
        for (const char* field : {"title", "author"}) {
            EXPECT_FALSE(t[field].get<std::string>().empty()) << t.dump();
        }
        categories.insert(t["category"].get<std::string>());
        const Res r = call("GET", "/literature-texts/sections?literatureTextId=" +
                                      std::to_string(t["id"].get<int>()));
        ASSERT_EQ(r.status, 200) << r.raw;
        std::map<std::string, int> types;
        // Section ids must be unique across all texts, and each section has a title and over 200
        // characters of content.
        for (const auto& s : r.body["sections"]) {
            ++types[s["type"].get<std::string>()];
            EXPECT_TRUE(section_ids.insert(s["id"].get<std::int64_t>()).second) << s.dump();
            EXPECT_FALSE(s["title"].get<std::string>().empty());
            EXPECT_GT(s["content"].get<std::string>().size(), 200u) << s["title"];
        }
        // The summary comes first. Each text has one summary, one character section, at least
        // three chapters and no other type.
        EXPECT_EQ(r.body["sections"][0]["type"], "summary") << t["title"];
        EXPECT_EQ(types["summary"], 1) << t["title"];
        EXPECT_EQ(types["character"], 1) << t["title"];
        EXPECT_GE(types["chapter"], 3) << t["title"];
        EXPECT_EQ(types.size(), 3u) << t["title"];
    }
    EXPECT_EQ(categories, (std::set<std::string>{"Prose", "Drama", "Poetry"}));

    for (const auto& [query, status] : std::vector<std::pair<std::string, int>>{
             {"", 400}, {"?literatureTextId=999", 404}, {"?literatureTextId=abc", 404}}) {
        const Res r = call("GET", "/literature-texts/sections" + query);
        EXPECT_EQ(r.status, status) << query;
        EXPECT_FALSE(r.body.value("message", "").empty()) << query;
    }
}
