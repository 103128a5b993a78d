// Reading notes: which pages of a long PDF are read, a PDF's text and failures, the reader
// process and its limits, a photo's size and text.
#include "bot/notes_text.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bot/test_documents.hpp"
#include "settings.hpp"

namespace fs = std::filesystem;

// With 30 pages or fewer every page is read, so 12 gives 0 to 11. Past 30, exactly 30 pages come
// back: 0 to 14 in order, then a strictly rising spread that stays below `total`.
TEST(NotesText, ReadsTheFirstPagesAndASpreadOfTheRest) {
    EXPECT_TRUE(notes::pages_to_read(0).empty());
    const auto few = notes::pages_to_read(12);
    ASSERT_EQ(few.size(), 12u);
    EXPECT_EQ(few.back(), 11);
    EXPECT_EQ(notes::pages_to_read(30).size(), 30u);
    // Worked bound for 400 pages: (400 - 15) / 15 = 25, so the last page read must be at least 400
    // - 25 - 1 = 374. That is within one step of the spread from the end.
    for (const int total : {31, 50, 400}) {
        SCOPED_TRACE(total);
        const auto pages = notes::pages_to_read(total);
        ASSERT_EQ(pages.size(), 30u);
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(pages[static_cast<std::size_t>(i)], i);
        }
        for (std::size_t i = 1; i < pages.size(); ++i) {
            EXPECT_LT(pages[i - 1], pages[i]);
        }
        EXPECT_LT(pages.back(), total);
        // The spread reaches the end of the document, not just the pages after the first 15.
        EXPECT_GE(pages.back(), total - (total - 15) / 15 - 1);
    }
}

// Opens the PDF in this process, not through a reader. The empty middle page must give text that
// holds nothing but spaces, newlines, carriage returns or form feeds.
TEST(NotesText, ReadsAPdfsPagesAndTitle) {
    const notes::Pdf pdf(test_documents::pdf(
        {"Osmosis is the movement of water through a selectively permeable membrane.", "",
         "Diffusion needs no energy from the cell."},
        "Biology notes"));
    ASSERT_EQ(pdf.pages(), 3);
    EXPECT_NE(pdf.page_text(0).find("selectively permeable membrane"), std::string::npos)
        << pdf.page_text(0);
    EXPECT_EQ(pdf.page_text(1).find_first_not_of(" \n\r\f"), std::string::npos);
    EXPECT_NE(pdf.page_text(2).find("Diffusion needs no energy"), std::string::npos);
    EXPECT_EQ(pdf.title(), "Biology notes");
}

// Each bad input may either throw a NotesError with a non-empty message or open with zero pages.
// The third input is the first 40 bytes of a valid one-page PDF.
TEST(NotesText, ABadPdfFailsWithAReason) {
    const std::string good = test_documents::pdf({"A page of notes."});
    for (const std::string& bytes :
         {std::string("Hello, not a PDF"), std::string("%PDF-1.4\nnothing else here"),
          good.substr(0, 40)}) {
        try {
            notes::Pdf pdf(bytes);
            // A file that opens must at least say it has no pages to read.
            EXPECT_EQ(pdf.pages(), 0) << bytes.substr(0, 20);
        } catch (const notes::NotesError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    // Plain text, unlike the other two inputs, must be refused outright rather than opened empty.
    EXPECT_THROW(notes::Pdf("Hello, not a PDF"), notes::NotesError);
}

// Uses the configured command and per-photo limit from the default settings. Without recognition,
// `text` must still fail with a NotesError before the test is skipped.
TEST(NotesText, ReadsThePhotoOfAPage) {
    const NoteReading defaults;
    const notes::Ocr ocr(defaults.ocr_command, defaults.photo_time_limit);
    if (!ocr.available()) {
        EXPECT_THROW(ocr.text(test_documents::png("Osmosis")), notes::NotesError);
        GTEST_SKIP() << "no text recognition on this machine";
    }
    const std::string text = ocr.text(
        test_documents::png("Osmosis is the movement of water through a selectively permeable "
                            "membrane from a dilute solution to a concentrated one."));
    for (const char* word : {"Osmosis", "movement", "water", "permeable", "membrane"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word << " in: " << text;
    }
    EXPECT_THROW(ocr.text("not an image at all"), notes::NotesError);
}

namespace {

// A folder of stand-in programs (shell scripts) for one test, removed after it.
struct StandIns {
    // The name carries the test process's id, so test runs going on at once do not share a folder.
    // Within one process the destructor removes the folder before the next test creates it again.
    fs::path dir = fs::temp_directory_path() / ("mv-notes-" + std::to_string(getpid()));
    StandIns() { fs::create_directories(dir); }
    ~StandIns() { fs::remove_all(dir); }

    std::string script(const std::string& name, const std::string& body) {
        const fs::path p = dir / name;
        // The temporary stream is flushed and closed at the end of this statement, before the
        // permissions are changed and the script is run.
        std::ofstream(p) << "#!/bin/sh\n" << body;
        // Gives the owner read, write and execute and removes all other permissions, which is
        // enough for the test to run the script.
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }
};

// Reads with only a program and a time limit set: no cancel descriptor and no progress callbacks.
notes::PdfText read_with(const std::string& program, const std::string& pdf,
                         std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    notes::PdfReading how;
    how.program = program;
    how.time_limit = limit;
    return notes::read_pdf(pdf, how);
}

}  // namespace

// Runs the server's own program as the reader. The callbacks must fire in this exact order:
// `on_open` once with the number of pages, then for each page `before_page` with its 0-based index
// and `on_page` with the count done.
TEST(NotesText, APdfIsReadInAReaderProcessPageByPage) {
    std::vector<std::string> seen;
    notes::PdfReading how;
    how.program = MENTORVALE_BACKEND_EXE;
    how.time_limit = std::chrono::seconds(60);
    how.on_open = [&](int pages) { seen.push_back("open " + std::to_string(pages)); };
    how.before_page = [&](int i) { seen.push_back("before " + std::to_string(i)); };
    how.on_page = [&](int done) { seen.push_back("done " + std::to_string(done)); };
    const notes::PdfText pdf =
        notes::read_pdf(test_documents::pdf({"Osmosis is the movement of water through a membrane.",
                                             "", "Diffusion needs no energy from the cell."},
                                            "Biology notes"),
                        how);
    EXPECT_EQ(pdf.title, "Biology notes");
    EXPECT_NE(pdf.text.find("Osmosis is the movement of water"), std::string::npos) << pdf.text;
    EXPECT_LT(pdf.text.find("Osmosis"), pdf.text.find("Diffusion needs no energy"));
    EXPECT_EQ(seen, (std::vector<std::string>{"open 3", "before 0", "done 1", "before 1", "done 2",
                                              "before 2", "done 3"}));

    // What cannot be opened, and a page that would take the reader's memory many times over.
    struct Case {
        std::string pdf;
        const char* error;
    };
    for (const Case& c : {
             // The header followed by 2000 junk bytes fails at opening, while text without a
             // header is named "not a PDF". The inflating case must fail by memory, and the
             // ten-minute limit keeps time from being the cause.
             Case{"%PDF-1.7\n" + std::string(2000, 'x'), "could not open that PDF"},
             Case{"Hello, not a PDF", "not a PDF"},
             Case{test_documents::inflating_pdf(64u << 20), "too large or complex"},
         }) {
        try {
            // Only its memory ends the reader here, however slow the machine.
            read_with(MENTORVALE_BACKEND_EXE, c.pdf, std::chrono::minutes(10));
            ADD_FAILURE() << "read " << c.pdf.substr(0, 20);
        } catch (const notes::NotesError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// Each case is a shell script that answers in the reader's framing: "pages N", then "title LEN"
// followed by LEN bytes, then "page LEN" followed by LEN bytes per page, or "fail CODE". The error
// the server gives for each case is checked by a fragment of its message.
TEST(NotesText, TheServerHoldsAReaderToItsLimits) {
    StandIns s;
    struct Case {
        const char* reader;  // what the stand-in reader does
        std::chrono::milliseconds limit;
        const char* error;
    };
    const std::string pdf = test_documents::pdf({"A page of notes."});
    const auto minute = std::chrono::milliseconds(60000);
    int n = 0;
    for (const Case& c : {
             // Never answers, or answers and then never ends.
             Case{"exec sleep 600\n", std::chrono::milliseconds(200), "took too long"},
             Case{"printf 'pages 1\\ntitle 0\\npage 2\\nab'\nexec >&-\nexec sleep 600\n",
                  std::chrono::milliseconds(200), "took too long"},
             // A page past the limit is refused from its length alone.
             Case{"printf 'pages 1\\ntitle 0\\npage 262145\\n'\nexec sleep 600\n", minute,
                  "more text than Vale can read on one page"},
             // Ended by its processor-time limit, or by running out of memory.
             Case{"ulimit -c 0\nprintf 'pages 1\\ntitle 0\\n'\nkill -s XCPU $$\n", minute,
                  "took too long"},
             Case{"ulimit -c 0\nprintf 'pages 2\\ntitle 0\\n'\nkill -s ABRT $$\n", minute,
                  "too large or complex"},
             Case{"printf 'pages 2\\ntitle 0\\n'\nexit 3\n", minute, "too large or complex"},
             // Ended by someone else: nothing is known of the file, so it may be sent again.
             Case{"printf 'pages 2\\ntitle 0\\n'\nkill -s TERM $$\n", minute,
                  "could not read that PDF just now"},
             Case{"printf 'fail 3\\n'\n", minute, "locked with a password"},
             Case{"printf 'pages 0\\ntitle 0\\n'\n", minute, "has no pages"},
             // Output that is not the reader's, or stops short.
             Case{"printf 'pages 3\\ntitle 0\\npage 5\\nab'\n", minute, "could not make a quiz"},
             Case{"head -c 100000 /dev/zero\n", minute, "could not make a quiz"},
             Case{"printf 'pages 1\\ntitle 2000\\n'\n", minute, "could not make a quiz"},
         }) {
        SCOPED_TRACE(c.reader);
        const std::string reader = s.script("reader-" + std::to_string(++n), c.reader);
        try {
            read_with(reader, pdf, c.limit);
            ADD_FAILURE() << "read";
        } catch (const notes::NotesError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // A program that does not exist must also fail with a NotesError.
    EXPECT_THROW(read_with((s.dir / "no-such-reader").string(), pdf), notes::NotesError);
    // Once a reader has answered in full, it has had its say.
    const std::string good =
        s.script("reader-good",
                 "cat > /dev/null\nprintf 'pages 1\\ntitle 5\\nNotespage 12\\nA good page.'\n");
    // This reader first reads the PDF from its input and throws it away. It then sends "title 5"
    // followed by "Notes", and "page 12" followed by the 12 bytes "A good page." The result shows
    // each page followed by a blank line.
    const notes::PdfText text = read_with(good, pdf);
    EXPECT_EQ(text.title, "Notes");
    EXPECT_EQ(text.text, "A good page.\n\n");
}

// The shell writes its own id to a ".part" file and then renames it, so the killer thread never
// reads a half-written id. The reader then sleeps until the thread ends it with SIGKILL.
TEST(NotesText, AReaderKilledFromOutsideAsksForTheFileAgain) {
    StandIns s;
    // The reader says where it is and waits; this test kills it as the system or a person might.
    const fs::path pid_file = s.dir / "reader.pid";
    const std::string reader =
        s.script("reader-killed", "printf 'pages 3\\ntitle 0\\n'\necho $$ > '" + pid_file.string() +
                                      ".part'\nmv '" + pid_file.string() + ".part' '" +
                                      pid_file.string() + "'\nexec sleep 600\n");
    std::atomic<bool> done{false};
    // Checks for the id file every 10 ms, and gives up if the read has already returned without
    // the file ever appearing.
    std::thread killer([&] {
        while (!fs::exists(pid_file)) {
            if (done) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(pid_file);
        pid_t pid = 0;
        in >> pid;
        kill(pid, SIGKILL);
    });
    try {
        read_with(reader, test_documents::pdf({"A page of notes."}), std::chrono::minutes(10));
        ADD_FAILURE() << "read";
    } catch (const notes::NotesError& e) {
        // A reader killed by SIGKILL must give exactly the try-again message, not any of the other
        // failures.
        EXPECT_STREQ(e.what(), "Vale could not read that PDF just now. Please try again.");
    }
    // Set before joining, so the thread cannot poll forever when no id file was written.
    done = true;
    killer.join();
}

// The script sends the text "key " plus MV_CHAT_API_KEY, or "none" when unset, as its one page,
// using `${#t}` as the page length. Getting "key none" back shows the reader ran without that
// variable.
TEST(NotesText, AReaderNeverGetsTheChatServicesKey) {
    StandIns s;
    // The reader reports, as its one page, the key it was given.
    const std::string reader =
        s.script("reader-env",
                 "cat > /dev/null\nt=\"key ${MV_CHAT_API_KEY:-none}\"\n"
                 "printf 'pages 1\\ntitle 0\\npage %d\\n%s' \"${#t}\" \"$t\"\n");
    ASSERT_EQ(setenv(kChatKeyVariable, "sk-test-secret", 1), 0);
    const notes::PdfText text = read_with(reader, test_documents::pdf({"A page of notes."}));
    // Cleared before the checks, so a failing check cannot leave the variable set for later tests.
    unsetenv(kChatKeyVariable);
    EXPECT_EQ(text.text, "key none\n\n");
}

TEST(NotesText, ReadsAnImagesSizeFromItsHeader) {
    const std::string png_signature = "\x89PNG\r\n\x1a\n";
    // Builds the PNG signature, then the 13-byte IHDR chunk with width and height as 4-byte
    // big-endian values. The trailing "crc!" is not a valid checksum, and the cases still expect a
    // size, so image_size does not check it.
    const auto png = [&](std::uint32_t width, std::uint32_t height) {
        std::string ihdr = std::string("\0\0\0\x0dIHDR", 8);
        for (const std::uint32_t v : {width, height}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                ihdr += static_cast<char>((v >> shift) & 0xff);
            }
        }
        return png_signature + ihdr + std::string("\x08\x02\0\0\0", 5) + "crc!";
    };
    // A JPEG segment's two-byte length counts itself as well as the body, so a 65-byte table is
    // written with length 67.
    const auto segment = [](unsigned char marker, const std::string& body) {
        const std::size_t length = body.size() + 2;
        return std::string("\xff") + static_cast<char>(marker) + static_cast<char>(length >> 8) +
               static_cast<char>(length & 0xff) + body;
    };
    // A frame body holds a precision byte, then the height before the width, each as 16 bits
    // big-endian, then one component's bytes.
    const auto frame = [&](unsigned char marker, std::uint32_t width, std::uint32_t height) {
        return segment(marker, std::string("\x08", 1) + static_cast<char>(height >> 8) +
                                   static_cast<char>(height & 0xff) +
                                   static_cast<char>(width >> 8) + static_cast<char>(width & 0xff) +
                                   std::string("\x01\x01\x11\x00", 4));
    };
    const std::string soi = "\xff\xd8";
    const std::string app0 = segment(0xe0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    const std::string tables =
        segment(0xdb, std::string(65, '\x01')) + segment(0xc4, std::string(30, '\x02'));
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    };
    for (const Case& c : {
             // 0x7fffffff is the largest width accepted and 0x80000000 is refused. Zero width or
             // height, a first chunk other than IHDR, a scan before any frame, truncation, or a
             // length running past the end (0xffff with 3 bytes left) each give no size.
             Case{"a PNG", png(4000, 3000), std::pair{4000u, 3000u}},
             Case{"a PNG's largest", png(0x7fffffff, 1), std::pair{0x7fffffffu, 1u}},
             Case{"a JPEG after its tables", soi + app0 + tables + frame(0xc0, 1600, 1200),
                  std::pair{1600u, 1200u}},
             Case{"a progressive JPEG, fill bytes before a marker",
                  soi + app0 + "\xff\xff" + frame(0xc2, 640, 480).substr(1), std::pair{640u, 480u}},
             Case{"a PNG cut short", png(10, 10).substr(0, 20), std::nullopt},
             Case{"a PNG without width", png(0, 10), std::nullopt},
             Case{"a PNG past its format's largest", png(0x80000000u, 1), std::nullopt},
             Case{"a PNG whose first chunk is not the header",
                  png_signature + std::string("\0\0\0\x0dIDAT", 8) + std::string(13, '\x10'),
                  std::nullopt},
             Case{"a JPEG without a frame before its scan", soi + app0 + segment(0xda, "x"),
                  std::nullopt},
             Case{"a JPEG cut inside a segment", (soi + app0 + tables).substr(0, 40), std::nullopt},
             Case{"a JPEG with a frame of height 0", soi + frame(0xc0, 100, 0), std::nullopt},
             Case{"a JPEG whose segment runs past the end", soi + "\xff\xe1\xff\xff" + "abc",
                  std::nullopt},
             Case{"a GIF", "GIF89a\x10\0\x10\0", std::nullopt},
             Case{"nothing", "", std::nullopt},
         }) {
        SCOPED_TRACE(c.what);
        const auto size = notes::image_size(c.bytes);
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->width, c.size->first);
            EXPECT_EQ(size->height, c.size->second);
        }
    }
    // The generated image used by the recognition tests must also have a size readable from its
    // header.
    EXPECT_TRUE(notes::image_size(test_documents::png("Osmosis")).has_value());
}

// The script answers `--list-langs` with "eng", so `available` passes. When asked for text it
// prints some words, closes its output, starts a background sleep and then sleeps itself. The 200
// ms limit must still end the read with "took too long".
TEST(NotesText, APhotoIsStoppedAtItsTimeLimit) {
    StandIns s;
    // Answers, closes its output and then never ends, leaving a helper behind.
    const std::string stuck = s.script(
        "tesseract",
        "if [ \"$1\" = --list-langs ]; then printf 'List of available languages:\\neng\\n'; "
        "exit 0; fi\nprintf 'Some words'\nexec >&-\nsleep 600 &\nexec sleep 600\n");
    const notes::Ocr ocr(stuck, std::chrono::milliseconds(200));
    ASSERT_TRUE(ocr.available());
    try {
        ocr.text(test_documents::png("Osmosis"));
        ADD_FAILURE() << "read";
    } catch (const notes::NotesError& e) {
        EXPECT_NE(std::string(e.what()).find("took too long"), std::string::npos) << e.what();
    }
    // A command that cannot be run makes `available` report false rather than throw.
    EXPECT_FALSE(
        notes::Ocr((s.dir / "no-such-command").string(), std::chrono::seconds(10)).available());
}
