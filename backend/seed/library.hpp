// The study library: categories of PDF study documents and the literature texts, both seeded
// as data (library.json, literature.json). The PDFs are drawn from the documents' text by
// library_pdf.cpp and kept in the `media` table, so /media/<file> serves them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/database.hpp"

struct LibraryPage {
    std::string heading;  // may be empty
    std::vector<std::string> paragraphs;
    // The name of a drawn diagram: then the page is that picture alone, with no text on it.
    std::string diagram;
};

struct LibraryDocument {
    std::int64_t id = 0;
    std::int64_t category_id = 0;
    std::string file;  // the media name, "<slug>.pdf"
    std::string title;
    std::vector<LibraryPage> pages;
    // The document's entry as written in the data file: what its PDF is drawn from.
    std::string source;
};

struct LibraryCategory {
    std::int64_t id = 0;
    std::string name;
};

struct Library {
    std::vector<LibraryCategory> categories;  // in display order
    std::vector<LibraryDocument> documents;   // in display order

    const LibraryCategory* category(std::int64_t id) const;
};

// Reads and checks library.json; a bad entry stops the start with the entry it names.
Library load_library();

// The document as a PDF: A4 pages of selectable text with the page number in the footer; a
// diagram page is one painted raster picture. Throws when a page's text does not fit its page.
std::string draw_library_pdf(const LibraryDocument& document, const std::string& category);
// Whether the drawer knows a diagram of this name.
bool is_library_diagram(const std::string& name);
// What a stored PDF was drawn from: the drawing code's version and the document's entry.
std::string library_fingerprint(const LibraryDocument& document, const std::string& category);

// Draws into `media` the PDFs that are missing or whose entry changed, and removes those of
// documents no longer in the library. An unchanged start draws and writes nothing.
void refresh_library_files(db::Connection& c, const Library& library);

struct LiteratureSection {
    std::int64_t id = 0;
    std::string title;
    std::string type;  // "summary", "chapter" or "character"
    std::string content;
};

struct LiteratureText {
    std::int64_t id = 0;
    std::string title;
    std::string author;
    std::string category;  // "Prose", "Drama" or "Poetry"
    std::vector<LiteratureSection> sections;
};

// Reads and checks literature.json, likewise.
std::vector<LiteratureText> load_literature();
