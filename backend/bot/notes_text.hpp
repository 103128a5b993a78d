// The text of a student's notes: the pages of a PDF (Poppler's library, run in a reader process of
// its own) and a photo of a page (the `tesseract` command, when it is installed). Every failure is
// a NotesError whose message is the one to show the student.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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
// The most text one page may hold; a page with more fails its job (no page of real notes comes
// near it).
inline constexpr std::size_t kMaxPageTextBytes = 262144;
// The most of a document's title that the reader passes on (a quiz title keeps 200 characters).
inline constexpr std::size_t kMaxTitleBytes = 1024;
// What the reader process may take: address space (the program itself needs under 50 MiB) and
// processor time. Past either it is ended and its job fails.
inline constexpr std::uint64_t kReaderMemoryBytes = 256ull << 20;
inline constexpr int kReaderCpuSeconds = 30;

// The 0-based pages to read of a document of `total` pages, in order.
std::vector<int> pages_to_read(int total);

// A PDF opened in this process. Only the reader process (read_pdf_main) opens uploads with it:
// Poppler extracts a page's text whole, however far its streams inflate.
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

// The flag that runs the server's program as a PDF reader: the PDF on standard input, its pages'
// text on standard output.
inline constexpr std::string_view kReadPdfFlag = "--read-pdf";
// The reader process's whole work; answers its exit status.
int read_pdf_main();

// Thrown by read_pdf when its cancel descriptor became readable: nobody waits for the text.
struct ReadCancelled {};

struct PdfReading {
    // Run as `program --read-pdf`.
    std::filesystem::path program;
    // From the reader's start to its last page.
    std::chrono::milliseconds time_limit{0};
    // Once readable, reading stops (ReadCancelled); -1 for none.
    int cancel_fd = -1;
    // The number of pages that will be read, once the file is open.
    std::function<void(int)> on_open;
    // Before each page (0-based among the pages read) and after it (pages done).
    std::function<void(int)> before_page;
    std::function<void(int)> on_page;
};

struct PdfText {
    std::string title;
    // The pages' text, each followed by a blank line, up to kMaxTextBytes and the page that
    // passed it.
    std::string text;
};

// Reads the text of the pages to read (pages_to_read) in a reader process under the limits
// above, taking at most kMaxPageTextBytes of a page and keeping pages only until kMaxTextBytes.
// Throws NotesError with the reason for the student.
PdfText read_pdf(std::string bytes, const PdfReading& how);

// The most pixels (width × height) of a photo that is read.
inline constexpr std::uint64_t kMaxPhotoPixels = 12000000;
// The most text that reading one photo may give.
inline constexpr std::size_t kMaxPhotoTextBytes = 262144;

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// A PNG's or JPEG's size from its header, without decoding it; none for bytes that are neither
// or whose header is cut short or damaged.
std::optional<ImageSize> image_size(std::string_view bytes);

// Text recognition by a command of Tesseract's form (`<command> FILE stdout -l eng --dpi 300`).
class Ocr {
  public:
    // `time_limit` for each photo.
    Ocr(std::string command, std::chrono::milliseconds time_limit);

    // Whether photos can be read: the command runs and has its English data. Asked once.
    bool available() const;
    // The text read in a JPEG or PNG image. Throws NotesError when it cannot.
    std::string text(const std::string& bytes) const;

  private:
    std::string command_;
    std::chrono::milliseconds time_limit_;
    mutable std::once_flag checked_;
    mutable bool available_ = false;
};

}  // namespace notes
