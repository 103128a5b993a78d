// The text of a student's notes: the pages of a PDF (Poppler's library) and a photo of a page
// (the `tesseract` command, when it is installed). Every failure is a NotesError whose message is
// the one to show the student.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace notes {

struct NotesError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// At most this many pages of a PDF are read: the first 15, and 15 more spread across the rest.
inline constexpr int kFirstPages = 15;
inline constexpr int kSpreadPages = 15;
// At most this many characters of extracted text go into a quiz.
inline constexpr std::size_t kMaxTextBytes = 60000;

// The 0-based pages to read of a document of `total` pages, in order.
std::vector<int> pages_to_read(int total);

class Pdf {
  public:
    // Throws NotesError when the bytes are not a PDF that can be opened.
    explicit Pdf(std::string bytes);
    ~Pdf();
    Pdf(const Pdf&) = delete;
    Pdf& operator=(const Pdf&) = delete;

    int pages() const;
    // The text of one page (0-based), lines joined as the page sets them; "" for a page
    // without text (a scan, a picture).
    std::string page_text(int index) const;
    // The document's title from its metadata; "" when it has none.
    std::string title() const;

  private:
    struct Doc;
    std::string bytes_;
    std::unique_ptr<Doc> doc_;
};

// Whether photos can be read: the `tesseract` command runs and has its English data.
bool ocr_available();
// The text Tesseract reads in a JPEG or PNG image. Throws NotesError when it cannot.
std::string image_text(const std::string& bytes);

}  // namespace notes
