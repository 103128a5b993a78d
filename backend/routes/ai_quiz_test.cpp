// Quizzes from notes over HTTP: typed text, photos and PDF jobs; ownership and limits; and the
// guest sample, all in the shape the app's quiz player reads.
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <set>

#include "bot/notes_text.hpp"
#include "bot/test_documents.hpp"
#include "json_body.hpp"
#include "seed/library.hpp"
#include "server_fixture.hpp"

namespace {

// Sample notes used across the tests: the first line, "The cell and its organelles", is the
// heading the tests expect as the quiz title, and the sentences after it are what each question's
// explanation must quote. The heading plus its blank line is exactly 29 characters, which is why
// several tests take substr(29) to get the same notes with no heading.
const char* const kCellNotes =
    "The cell and its organelles\n\n"
    "The cell is the basic unit of life. Robert Hooke first described cells in 1665 when he "
    "looked at cork under a microscope. The nucleus controls the activities of the cell and "
    "holds its chromosomes. Mitochondria release energy from food during aerobic respiration. "
    "Chloroplasts contain chlorophyll, which traps light energy for photosynthesis. The cell "
    "membrane controls what enters and leaves the cell. Plant cells have a cellulose cell wall "
    "that keeps their shape. Ribosomes make proteins from amino acids.";

// A question as the player reads it: text, four distinct options, the right one's index.
void expect_playable(const json& q) {
    // These ASSERT macros leave only this helper on failure, not the calling test. Streaming the
    // question into each one puts the whole object in the failure message.
    ASSERT_TRUE(q["question"].is_string()) << q;
    ASSERT_FALSE(q["question"].get<std::string>().empty());
    ASSERT_TRUE(q["options"].is_array()) << q;
    ASSERT_EQ(q["options"].size(), 4u) << q;
    // Duplicate option strings collapse in the set. Four options with two of them equal leave a
    // size of 3, and the check below fails.
    std::set<std::string> distinct;
    for (const auto& o : q["options"]) {
        ASSERT_TRUE(o.is_string()) << q;
        distinct.insert(o.get<std::string>());
    }
    EXPECT_EQ(distinct.size(), 4u) << q;
    // The answer must be an integer index in the range 0 to 3 inclusive, the positions of the four
    // options.
    ASSERT_TRUE(q["answer"].is_number_integer()) << q;
    EXPECT_GE(q["answer"].get<int>(), 0);
    EXPECT_LT(q["answer"].get<int>(), 4);
    EXPECT_TRUE(q["explanation"].is_string()) << q;
}

}  // namespace

class AiQuizTest : public ServerTest {
  protected:
    // Posts a PDF as a multipart form field named "pdf". Passing an empty count leaves the "count"
    // field out of the form, so the server's default applies.
    Res upload(const std::string& token, const std::string& pdf, const std::string& count = "5",
               const std::string& name = "notes.pdf") {
        httplib::Client client("127.0.0.1", port);
        // Sets a 30-second read timeout for the upload request.
        client.set_read_timeout(std::chrono::seconds(30));
        httplib::MultipartFormDataItems items = {{"pdf", pdf, name, "application/pdf"}};
        if (!count.empty()) {
            items.push_back({"count", count, "", ""});
        }
        const auto r =
            client.Post("/api/ai-quiz/pdf", {{"Authorization", "Bearer " + token}}, items);
        return reply_of(r);
    }

    // Polls the job until it is done or failed (within the time limit of a job).
    json finished(const std::string& token, const std::string& id) {
        // Up to 6000 polls 10 ms apart, so at least about 60 seconds of waiting. A job still
        // "waiting" or "reading" after that is a test failure, and an empty json is returned.
        for (int i = 0; i < 6000; ++i) {
            const Res r = call("GET", "/ai-quiz/jobs/" + id, nullptr, token);
            EXPECT_EQ(r.status, 200) << r.raw;
            // The status is missing from an error body, and value() then gives "", which just
            // keeps polling.
            const std::string status = r.body["job"].value("status", "");
            if (status == "done" || status == "failed") {
                return r.body;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "job " << id << " never finished";
        return {};
    }

    // Waits until the state is reached; false when it never is.
    static bool eventually(const std::function<bool()>& reached) {
        // Up to 3000 checks 10 ms apart, so at least about 30 seconds. The final call after the
        // loop gives the condition one last chance before reporting false.
        for (int i = 0; i < 3000; ++i) {
            if (reached()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return reached();
    }

    // The server again on the same database, with changed settings.
    void restart(const std::function<void(Settings&)>& change) {
        // The running server is stopped first. The new one then opens the same test.db, so
        // accounts and jobs made before the restart are still in the database.
        stop();
        adjust_settings = change;
        start(dir / "test.db");
    }

    // A shell script in the test's folder.
    std::string script(const std::string& name, const std::string& body) {
        // Writes a "#!/bin/sh" line and then the body. Giving the owner all permissions makes the
        // file executable, so it can stand in for a command in the settings.
        const fs::path p = dir / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }

    // A stand-in for tesseract: it notes each photo it starts on in ocr-started/, then reads the
    // notes only once the file ocr-release exists.
    std::string stand_in_tesseract() {
        fs::create_directories(dir / "ocr-started");
        std::ofstream(dir / "notes.txt") << kCellNotes;
        const std::string d = dir.string();
        // When asked with --list-langs, the script prints a language list naming eng and exits at
        // once. Otherwise it touches a file named after its own process id, polls every 0.02 s
        // until ocr-release exists, and then prints notes.txt as the recognised text.
        return script("tesseract",
                      "if [ \"$1\" = --list-langs ]; then printf 'List of available languages "
                      "(1):\\neng\\n'; exit 0; fi\ntouch '" +
                          d + "/ocr-started/'$$\nwhile [ ! -e '" + d +
                          "/ocr-release' ]; do sleep 0.02; done\ncat '" + d + "/notes.txt'\n");
    }
    std::size_t photos_started() {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir / "ocr-started"), fs::directory_iterator()));
    }

    // Standard base64 with "=" padding. For example, "Man" is bytes 77, 97 and 110, which make v =
    // 0x4D616E. Its four 6-bit groups are 19, 22, 5 and 46, giving "TWFu".
    static std::string base64(const std::string& bytes) {
        static const char* const letters =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        std::size_t i = 0;
        // Encodes each complete group of three bytes as four letters, taking the 6-bit groups from
        // the top down.
        for (; i + 2 < bytes.size(); i += 3) {
            const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(bytes[i + 2]);
            for (int k = 3; k >= 0; --k) {
                out += letters[(v >> (6 * k)) & 63];
            }
        }
        // One or two bytes are left over. Two bytes, such as "hi", give v = 0x686900 and the
        // letters a, G and k, then "=", so "aGk=". One byte gives two letters and "==".
        if (i < bytes.size()) {
            unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
            if (i + 1 < bytes.size()) {
                v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
            }
            out += letters[(v >> 18) & 63];
            out += letters[(v >> 12) & 63];
            out += i + 1 < bytes.size() ? letters[(v >> 6) & 63] : '=';
            out += '=';
        }
        return out;
    }

    // A photo sent as the app sends it, waited for as long as the app waits: reading takes a while.
    Res post_photo(const std::string& token, const std::string& bytes, json body = json::object()) {
        // Builds the image object with base64 data and the image/png MIME type, overwriting any
        // image already in the body. Other fields of the body, such as count, are sent along
        // unchanged.
        body["image"] = {{"base64", base64(bytes)}, {"mimeType", "image/png"}};
        httplib::Client client("127.0.0.1", port);
        // A 120-second read timeout, because a photo may wait in the readers' line before it is
        // read.
        client.set_read_timeout(std::chrono::seconds(120));
        const auto r = client.Post("/api/ai-quiz", {{"Authorization", "Bearer " + token}},
                                   body.dump(), "application/json");
        return reply_of(r);
    }

    // Finds the first library document whose title starts with title_start; rfind at position 0
    // works as a prefix test. It draws that document as a PDF under its category's name and fills
    // in *title when asked. With no match, it records a failure and returns an empty string.
    std::string document_pdf(const std::string& title_start, std::string* title = nullptr) {
        const Library library = load_library();
        for (const auto& d : library.documents) {
            if (d.title.rfind(title_start, 0) == 0) {
                if (title) {
                    *title = d.title;
                }
                return draw_library_pdf(d, library.category(d.category_id)->name);
            }
        }
        ADD_FAILURE() << "no document " << title_start;
        return "";
    }
};

// Covers one text quiz from its creation through listing, scoring, more quizzes and deletion, all
// through the HTTP routes.
TEST_F(AiQuizTest, TypedNotesBecomeAQuizThatIsKeptScoredAndDeleted) {
    const Account a = sign_up("notes@example.com");
    Res r = call("POST", "/ai-quiz", {{"text", kCellNotes}, {"count", 5}}, a.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    const json quiz = r.body["quiz"];
    ASSERT_TRUE(quiz["id"].is_string());
    EXPECT_EQ(quiz["title"], "The cell and its organelles");
    ASSERT_EQ(quiz["questions"].size(), 5u);
    for (const auto& q : quiz["questions"]) {
        expect_playable(q);
        // Answerable from the notes: the explanation quotes a sentence of them.
        const std::string e = q["explanation"];
        // The opening quotation mark U+201C takes three bytes in UTF-8, so adding 3 starts the
        // substring just after it. The substring runs to the closing mark U+201D, and that quoted
        // text must appear in the notes.
        const auto open = e.find("\u201C") + 3;
        EXPECT_NE(std::string(kCellNotes).find(e.substr(open, e.rfind("\u201D") - open)),
                  std::string::npos)
            << e;
    }
    const std::string id = quiz["id"];
    // A fetch by id returns exactly the quiz that creation returned.
    EXPECT_EQ(call("GET", "/ai-quiz/" + id, nullptr, a.token).body["quiz"], quiz);
    r = call("GET", "/ai-quiz", nullptr, a.token);
    ASSERT_EQ(r.body["quizzes"].size(), 1u);
    // The list entry is a summary: it has a question count instead of the questions. bestScore is
    // null before any result is posted, and source is "text".
    EXPECT_EQ(r.body["quizzes"][0], (json{{"id", id},
                                          {"title", "The cell and its organelles"},
                                          {"questionCount", 5},
                                          {"bestScore", nullptr},
                                          {"source", "text"}}));

    // The best score is kept: 0 counts as taken, a lower later score does not replace it.
    for (const auto& [score, best] : {std::pair{0, 0}, std::pair{4, 4}, std::pair{2, 4}}) {
        // Scores 0, 4 and 2 in that order. The best score goes null → 0 → 4, then stays 4 because
        // 2 is lower.
        r = call("POST", "/ai-quiz/" + id + "/result", {{"score", score}}, a.token);
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_EQ(call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"][0]["bestScore"], best);
    }
    // The quiz has 5 questions, so 6 is out of range. -1, the string "3", the fraction 1.5 and
    // null are not whole scores in range, and each is refused with 400.
    for (const json& bad : {json(6), json(-1), json("3"), json(1.5), json(nullptr)}) {
        EXPECT_EQ(call("POST", "/ai-quiz/" + id + "/result", {{"score", bad}}, a.token).status, 400)
            << bad;
    }
    // Another count; without one, five.
    r = call("POST", "/ai-quiz", {{"text", kCellNotes}, {"count", 3}}, a.token);
    // A count of 3 gives exactly 3 questions because these notes hold enough for them.
    EXPECT_EQ(r.body["quiz"]["questions"].size(), 3u);
    r = call("POST", "/ai-quiz", {{"text", kCellNotes}}, a.token);
    EXPECT_EQ(r.body["quiz"]["questions"].size(), 5u);
    // The newest quiz is listed first.
    EXPECT_EQ(call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"][0]["id"],
              r.body["quiz"]["id"]);

    // After a delete, both a fetch and a second delete answer 404 NOT_FOUND. The other two
    // quizzes, made by the counts 3 and 5 above, stay listed.
    EXPECT_EQ(call("DELETE", "/ai-quiz/" + id, nullptr, a.token).status, 200);
    EXPECT_EQ(call("GET", "/ai-quiz/" + id, nullptr, a.token).status, 404);
    EXPECT_EQ(call("DELETE", "/ai-quiz/" + id, nullptr, a.token).status, 404);
    EXPECT_EQ(call("GET", "/ai-quiz/" + id, nullptr, a.token).body["code"], "NOT_FOUND");
    EXPECT_EQ(call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"].size(), 2u);
    // A list request without a token is refused with 401.
    EXPECT_EQ(call("GET", "/ai-quiz").status, 401);
}

TEST_F(AiQuizTest, NotesTooThinForTheCountAskedForSayHowManyWereAsked) {
    const Account a = sign_up("thin@example.com");
    // Enough for a few questions, not for ten.
    const std::string thin = std::string(kCellNotes).substr(0, 330);
    struct Case {
        json body;
        std::int64_t asked;
    };
    // Each case pairs a body with the count the quiz must report as requested. With no count the
    // default is 5, and the full notes asked for 3 give 3.
    for (const Case& c : {Case{{{"text", thin}, {"count", 10}}, 10}, Case{{{"text", thin}}, 5},
                          Case{{{"text", kCellNotes}, {"count", 3}}, 3}}) {
        const Res r = call("POST", "/ai-quiz", c.body, a.token);
        ASSERT_EQ(r.status, 201) << r.raw;
        const json quiz = r.body["quiz"];
        // requestedCount keeps the count that was asked for, even when fewer questions could be
        // made. That lets the app tell the student the notes were short.
        EXPECT_EQ(quiz["requestedCount"], c.asked) << c.body;
        EXPECT_GE(quiz["questions"].size(), 1u);
        // The quiz may come up short of the count, but it always has at least one question and
        // never more than were asked for.
        EXPECT_LE(quiz["questions"].size(), static_cast<std::size_t>(c.asked));
        // Kept with the quiz: opened again later, it still says so.
        EXPECT_EQ(call("GET", "/ai-quiz/" + quiz["id"].get<std::string>(), nullptr, a.token)
                      .body["quiz"]["requestedCount"],
                  c.asked);
    }
    // Newest first. list[2] is the thin notes asked for 10, which gave fewer than 10; list[0] is
    // the last case, 3 questions from the full notes.
    const json list = call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_LT(list[2]["questionCount"], 10);
    EXPECT_EQ(list[0]["questionCount"], 3);

    // A PDF's quiz too, once its job is done.
    const Res started = upload(a.token, test_documents::pdf({thin}), "20");
    ASSERT_EQ(started.status, 202) << started.raw;
    const json done = finished(a.token, started.body["job"]["id"]);
    ASSERT_EQ(done["job"]["status"], "done") << done;
    EXPECT_EQ(done["quiz"]["requestedCount"], 20);
    EXPECT_LT(done["quiz"]["questions"].size(), 20u);
}

// Checks that a PDF's title comes from its first line or, failing that, its file name, and never
// from the document metadata.
TEST_F(AiQuizTest, APdfsQuizIsTitledByItsFirstHeadingOrFileNameNotItsMetadata) {
    const Account a = sign_up("titles@example.com");
    // The notes without their heading line, so the only candidate titles are the case's first
    // line, the metadata and the file name.
    const std::string notes = std::string(kCellNotes).substr(29);
    struct Case {
        std::string first_line;  // over the notes, on the first page
        std::string metadata;    // the document's own title
        std::string file_name;
        const char* title;
    };
    for (const Case& c : {
             // Each case gives the line printed above the notes on the first page, the PDF's
             // metadata title, the uploaded file name, and the title the quiz must get.
             Case{"Cell structure", "about:blank", "scan.pdf", "Cell structure"},
             Case{"Cell structure", "Untitled", "scan.pdf", "Cell structure"},
             Case{"Cell structure", "", "scan.pdf", "Cell structure"},
             Case{"Cell structure", "Microsoft Word - Document1", "scan.pdf", "Cell structure"},
             // A real title in the metadata is still not what the page shows.
             Case{"Cell structure", "Biology SS2 notes", "scan.pdf", "Cell structure"},
             // Printed from a browser: its header line, then the page.
             Case{"about:blank 1/1", "about:blank", "Cells_week_3.pdf", "Cells week 3"},
             Case{"", "about:blank", "Biology revision.pdf", "Biology revision"},
             Case{"", "about:blank", "about_blank.pdf", "Notes on Cell"},
         }) {
        // An empty first line puts the notes alone on the page, so no heading is there to use.
        const std::string page = c.first_line.empty() ? notes : c.first_line + "\n" + notes;
        // Asks for 3 questions, which these notes can supply, so every job in the loop should end
        // "done".
        const Res r = upload(a.token, test_documents::pdf({page}, c.metadata), "3", c.file_name);
        ASSERT_EQ(r.status, 202) << r.raw;
        const json done = finished(a.token, r.body["job"]["id"]);
        ASSERT_EQ(done["job"]["status"], "done") << done;
        EXPECT_EQ(done["quiz"]["title"], c.title) << c.first_line << " / " << c.metadata;
    }
}

TEST_F(AiQuizTest, RefusesNotesOutsideTheLimits) {
    const Account a = sign_up("limits@example.com");
    // Builds a string of n copies of piece. Used with "é", which is two bytes in UTF-8, so
    // characters and bytes differ by a factor of two.
    auto repeated = [](const std::string& piece, std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            s += piece;
        }
        return s;
    };
    // Exactly 60 characters, the value of kMinNotesCharacters.
    const std::string sixty = std::string(kCellNotes).substr(0, 60);
    struct Case {
        json body;
        int status;
    };
    for (const Case& c : {
             // Only 59 characters of notes inside surrounding spaces and newlines. This is refused
             // with 400, which shows the spaces and newlines do not count toward the 60.
             Case{{{"text", "   " + sixty.substr(0, 59) + "\n\n  "}}, 400},
             Case{{{"text", repeated("é", 12001)}}, 400},
             Case{{{"text", kCellNotes}, {"count", 0}}, 400},
             Case{{{"text", kCellNotes}, {"count", 31}}, 400},
             Case{{{"text", kCellNotes}, {"count", "5"}}, 400},
             Case{{{"text", kCellNotes}, {"count", 2.5}}, 400},
             Case{{{"text", 42}}, 400},
             Case{json::object(), 400},
             Case{{{"image", {{"base64", "aGVsbG8="}, {"mimeType", "image/gif"}}}}, 400},
             Case{{{"image", {{"base64", "not base64!"}, {"mimeType", "image/jpeg"}}}}, 400},
             Case{{{"image", "a photo"}}, 400},
             // Within the limits, but nothing to ask about: said as such.
             Case{{{"text", "  " + sixty + "\n "}}, 422},
             Case{{{"text", repeated("é", 12000)}}, 422},
             Case{{{"text", repeated("osmosis diffusion ", 10)}}, 422},
         }) {
        const Res r = call("POST", "/ai-quiz", c.body, a.token);
        EXPECT_EQ(r.status, c.status) << c.body.dump().substr(0, 80);
        EXPECT_FALSE(r.body.value("message", "").empty()) << r.raw;
        // Every refusal carries a message and a code: VALIDATION_ERROR for 400, NOT_ENOUGH_TEXT
        // for 422.
        EXPECT_EQ(r.body["code"], c.status == 400 ? "VALIDATION_ERROR" : "NOT_ENOUGH_TEXT");
    }
    // 12,000 characters (not bytes) are taken.
    const std::string notes = std::string(kCellNotes);
    // Pads the notes with "é" up to exactly 12000 characters, measured with text_length. That is
    // far more than 12000 bytes, and the quiz is still created.
    EXPECT_EQ(call("POST", "/ai-quiz",
                   {{"text", notes + repeated("é", 12000 - text_length(notes))}}, a.token)
                  .status,
              201);
    EXPECT_TRUE(call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"].size() == 1u);
}

// Checks that one account cannot see or change another account's quizzes and jobs, and how ids in
// paths are validated.
TEST_F(AiQuizTest, OneAccountsQuizzesAndJobsAreHiddenFromAnother) {
    const Account a = sign_up("owner@example.com");
    const Account b = sign_up("other@example.com");
    const std::string quiz =
        call("POST", "/ai-quiz", {{"text", kCellNotes}}, a.token).body["quiz"]["id"];
    const Res started = upload(a.token, document_pdf("Biology: the cell"));
    ASSERT_EQ(started.status, 202) << started.raw;
    const std::string job = started.body["job"]["id"];
    // Waits for the job to finish, so the 404 for the other account is about ownership, not a job
    // still running.
    finished(a.token, job);

    EXPECT_TRUE(call("GET", "/ai-quiz", nullptr, b.token).body["quizzes"].empty());
    for (const auto& [method, path] :
         {std::pair{"GET", "/ai-quiz/" + quiz}, std::pair{"DELETE", "/ai-quiz/" + quiz},
          std::pair{"POST", "/ai-quiz/" + quiz + "/result"},
          std::pair{"GET", "/ai-quiz/jobs/" + job}}) {
        // Only the result route gets a body with a score. The other routes are called with no
        // body.
        const Res r =
            call(method, path, method == std::string("POST") ? json{{"score", 1}} : json(nullptr),
                 b.token);
        // Another account's quiz or job answers 404, as if it did not exist, instead of a
        // forbidden status.
        EXPECT_EQ(r.status, 404) << method << " " << path;
    }
    // Still there for its owner, unscored.
    EXPECT_EQ(call("GET", "/ai-quiz/" + quiz, nullptr, a.token).status, 200);
    // quizzes[1] is the text quiz, because the PDF job's quiz is newer and listed first. It still
    // has no best score, so the other account's result post had no effect.
    EXPECT_EQ(call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"][1]["bestScore"], nullptr);
    // Ids that are not ids.
    for (const char* id : {"abc", "0", "-4", "1.5", "99999999999999999999", "12x"}) {
        for (const std::string& path :
             {std::string("/ai-quiz/") + id, std::string("/ai-quiz/jobs/") + id}) {
            const Res r = call("GET", path, nullptr, a.token);
            EXPECT_EQ(r.status, 400) << path;
            EXPECT_EQ(r.body["code"], "VALIDATION_ERROR") << path;
        }
    }
    EXPECT_EQ(call("GET", "/ai-quiz/999999", nullptr, a.token).status, 404);
}

TEST_F(AiQuizTest, APdfIsReadOnTheWorkerPageByPage) {
    const Account a = sign_up("pdf@example.com");
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    // The first job waits before its second page until the test lets it go.
    backend->note_jobs->before_page = [&](std::int64_t, int page) {
        if (page == 1) {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return released; });
        }
    };
    std::string title;
    const std::string pdf = document_pdf("Biology: the cell", &title);
    Res r = upload(a.token, pdf, "10", "cells.pdf");
    ASSERT_EQ(r.status, 202) << r.raw;
    EXPECT_EQ(r.body["job"]["status"], "waiting");
    const std::string first = r.body["job"]["id"];
    json job;
    // Polls every 5 ms, up to 500 times, until the first page is reported done.
    for (int i = 0; i < 500; ++i) {
        job = call("GET", "/ai-quiz/jobs/" + first, nullptr, a.token).body["job"];
        if (job["pagesDone"] == 1) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // While reading, the job object has only id, status, pagesDone and pagesTotal. It has no quiz
    // yet, and this document has 5 pages.
    EXPECT_EQ(job,
              (json{{"id", first}, {"status", "reading"}, {"pagesDone", 1}, {"pagesTotal", 5}}));
    // A second waits its turn; a third is one too many at once.
    r = upload(a.token, pdf);
    ASSERT_EQ(r.status, 202) << r.raw;
    const std::string second = r.body["job"]["id"];
    EXPECT_EQ(call("GET", "/ai-quiz/jobs/" + second, nullptr, a.token).body["job"]["status"],
              "waiting");
    r = upload(a.token, pdf);
    EXPECT_EQ(r.status, 429) << r.raw;
    EXPECT_EQ(r.body["code"], "TOO_MANY_JOBS");
    {
        // Sets released under the lock before notifying, so a worker that checks the predicate
        // just before the notify does not miss it.
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();

    const json done = finished(a.token, first);
    EXPECT_EQ(done["job"]["status"], "done") << done;
    EXPECT_EQ(done["job"]["pagesDone"], 5);
    ASSERT_TRUE(done.contains("quiz")) << done;
    EXPECT_EQ(done["quiz"]["title"], title);
    // Ten were asked for. A five-page document must give at least five questions and never more
    // than ten.
    EXPECT_GE(done["quiz"]["questions"].size(), 5u);
    EXPECT_LE(done["quiz"]["questions"].size(), 10u);
    for (const auto& q : done["quiz"]["questions"]) {
        expect_playable(q);
    }
    EXPECT_EQ(finished(a.token, second)["job"]["status"], "done");
    const json list = call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"];
    ASSERT_EQ(list.size(), 2u);
    // Newest first, so list[1] is the first job's quiz, which finished before the second job's.
    // Its source is "pdf".
    EXPECT_EQ(list[1]["source"], "pdf");
    EXPECT_EQ(list[1]["id"], done["quiz"]["id"]);

    // A long document: the first 15 pages and 15 more from across the rest.
    r = upload(a.token, document_pdf("Use of English: fifty passages"));
    ASSERT_EQ(r.status, 202) << r.raw;
    const json long_job = finished(a.token, r.body["job"]["id"]);
    EXPECT_EQ(long_job["job"]["status"], "done") << long_job;
    EXPECT_EQ(long_job["job"]["pagesTotal"], 30);
}

TEST_F(AiQuizTest, APdfThatCannotBeReadFailsWithItsReason) {
    const Account a = sign_up("badpdf@example.com");
    struct Case {
        std::string pdf;
        const char* error;
    };
    // The three failures: pages with no text, bytes that start like a PDF but are not one, and
    // text too short for sentences. Each job still starts with 202, then fails with its reason in
    // the job's error field and no quiz.
    for (const Case& c : {
             Case{test_documents::pdf({"", ""}), "no text Vale can read"},
             Case{"%PDF-1.7\n" + std::string(2000, 'x'), "could not open that PDF"},
             Case{test_documents::pdf({"Short note."}), "enough full sentences"},
         }) {
        const Res r = upload(a.token, c.pdf);
        ASSERT_EQ(r.status, 202) << r.raw;
        const json job = finished(a.token, r.body["job"]["id"]);
        EXPECT_EQ(job["job"]["status"], "failed") << job;
        EXPECT_NE(job["job"].value("error", "").find(c.error), std::string::npos) << job;
        EXPECT_FALSE(job.contains("quiz"));
    }
    EXPECT_TRUE(call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"].empty());
}

TEST_F(AiQuizTest, RefusesAnUploadOutsideTheLimits) {
    const Account a = sign_up("upload@example.com");
    const std::string pdf = test_documents::pdf({kCellNotes});
    struct Case {
        std::string pdf;
        std::string count;
        std::string name;
    };
    // Refused before any job is made: bytes that are not a PDF, an empty file, and a count that is
    // not a number or is outside 1 to 30.
    for (const Case& c : {Case{"Hello, I am not a PDF", "5", "notes.pdf"}, Case{"", "5", "x.pdf"},
                          Case{pdf, "abc", "notes.pdf"}, Case{pdf, "0", "notes.pdf"},
                          Case{pdf, "31", "notes.pdf"}}) {
        const Res r = upload(a.token, c.pdf, c.count, c.name);
        EXPECT_EQ(r.status, 400) << c.count << " " << c.pdf.substr(0, 10);
        EXPECT_EQ(r.body["code"], "VALIDATION_ERROR") << r.raw;
    }
    // A form without the file, and a JSON body.
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers auth = {{"Authorization", "Bearer " + a.token}};
    // A multipart form with only a count field and no pdf part is refused with 400.
    auto r =
        client.Post("/ai-quiz/pdf", auth, httplib::MultipartFormDataItems{{"count", "5", "", ""}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // A JSON body is not accepted on the upload route, even with a pdf field, and gets 400.
    r = client.Post("/ai-quiz/pdf", auth, "{\"pdf\":\"x\"}", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // No token gives 401 before the body is looked at.
    EXPECT_EQ(call("POST", "/ai-quiz/pdf", nullptr, "").status, 401);

    // 30 MiB exactly is taken; one byte more is refused with its size.
    std::string largest = pdf + "\n%";
    largest.resize(kMaxPdfBytes, 'x');
    Res big = upload(a.token, largest);
    EXPECT_EQ(big.status, 202) << big.raw.substr(0, 200);
    // Waits for this job to end so the account has an open-job slot for the next upload.
    finished(a.token, big.body["job"]["id"]);
    big = upload(a.token, largest + "x");
    // One byte over the limit is refused with 413 PDF_TOO_LARGE. The message still shows 30 MB
    // because the size appears in whole megabytes.
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.body["code"], "PDF_TOO_LARGE");
    EXPECT_EQ(big.body["message"],
              "That PDF is 30 MB. The most is 30 MB: upload just the chapter "
              "you need.");
}

TEST_F(AiQuizTest, APhotoOfNotesIsReadWhenTextRecognitionIsThere) {
    const Account a = sign_up("photo@example.com");
    const std::string png = test_documents::png(std::string(kCellNotes).substr(29));
    const Res r = post_photo(a.token, png, {{"count", 3}});
    // On a machine without text recognition, the photo must be refused with 503 OCR_UNAVAILABLE,
    // and the rest of the test is skipped.
    if (!backend->photo_readers->available()) {
        EXPECT_EQ(r.status, 503) << r.raw;
        EXPECT_EQ(r.body["code"], "OCR_UNAVAILABLE");
        GTEST_SKIP() << "no text recognition on this machine";
    }
    ASSERT_EQ(r.status, 201) << r.raw;
    ASSERT_EQ(r.body["quiz"]["questions"].size(), 3u);
    for (const auto& q : r.body["quiz"]["questions"]) {
        expect_playable(q);
    }
    // The newest quiz lists its source as "photo".
    EXPECT_EQ(call("GET", "/ai-quiz", nullptr, a.token).body["quizzes"][0]["source"], "photo");
}

TEST_F(AiQuizTest, TheGuestSampleIsFivePlayableQuestionsOfTheSubject) {
    // Requests a sample for every subject in the bank. Each sample must hold five distinct,
    // playable questions.
    for (const auto& s : backend->bank.subjects) {
        const Res r = call("GET", "/questions/guest-sample?subjectId=" + std::to_string(s.id));
        ASSERT_EQ(r.status, 200) << r.raw;
        ASSERT_EQ(r.body["questions"].size(), 5u) << s.name;
        std::set<std::string> texts;
        for (const auto& q : r.body["questions"]) {
            expect_playable(q);
            texts.insert(q["question"].get<std::string>());
            // A question of this subject, its answer the bank's.
            const auto it = std::find_if(
                backend->bank.questions.begin(), backend->bank.questions.end(),
                [&](const Question& b) { return b.text == q["question"] && b.subject_id == s.id; });
            ASSERT_NE(it, backend->bank.questions.end()) << q;
            EXPECT_EQ(q["answer"], it->correct);
            EXPECT_EQ(q["year"], it->year);
            // A question in the sample never has an image in the bank.
            EXPECT_FALSE(it->image.has_value());
        }
        EXPECT_EQ(texts.size(), 5u);
    }
    // Requests with a missing, empty, non-numeric or zero subjectId are refused with 400. A
    // well-formed id with no subject behind it gets 404.
    for (const char* query : {"", "?subjectId=", "?subjectId=abc", "?subjectId=0"}) {
        EXPECT_EQ(call("GET", std::string("/questions/guest-sample") + query).status, 400) << query;
    }
    EXPECT_EQ(call("GET", "/questions/guest-sample?subjectId=999").status, 404);
}

namespace {

// The most memory this process has held at once, in KiB.
long peak_kib() {
    // VmHWM in /proc/self/status is the peak resident memory of this process, in kB. This source
    // exists only on Linux, and -1 is returned when the line is not found.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // std::stol skips the leading spaces after "VmHWM:" and stops at " kB", leaving just
            // the number.
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Holds PDF jobs before their first page until released.
struct PageGate {
    // All members are guarded by m except hold_up_to, which is atomic so the test can set it while
    // workers read it.
    std::mutex m;
    std::condition_variable cv;
    std::set<std::int64_t> held;
    // Starts at the largest int64, so every job is held until the test lowers this bound.
    std::atomic<std::int64_t> hold_up_to{std::numeric_limits<std::int64_t>::max()};
    bool released = false;

    // The hook acts only before page 0, and only for jobs whose id is at most hold_up_to. It
    // records the job, wakes anyone counting held jobs, then blocks that worker until release().
    std::function<void(std::int64_t, int)> hook() {
        return [this](std::int64_t job, int page) {
            if (page != 0 || job > hold_up_to) {
                return;
            }
            std::unique_lock lock(m);
            held.insert(job);
            cv.notify_all();
            cv.wait(lock, [&] { return released; });
        };
    }
    // Counts the distinct jobs that have reached the gate. A held job stays counted after it is
    // released.
    std::size_t holding() {
        std::lock_guard lock(m);
        return held.size();
    }
    // Sets released under the lock and then notifies. Workers already waiting, and any that arrive
    // later, go straight past the gate.
    void release() {
        {
            std::lock_guard lock(m);
            released = true;
        }
        cv.notify_all();
    }
};

}  // namespace

TEST_F(AiQuizTest, APdfThatInflatesFailsItsJobWhileTheServerKeepsItsMemory) {
    const Account a = sign_up("inflating@example.com");
    const Account b = sign_up("bystander@example.com");
    // Only its memory ends the reader here, however slow the machine.
    restart([](Settings& s) { s.notes.pdf_time_limit = std::chrono::minutes(10); });
    // 64 MiB of text operators in a file of a few hundred KB: its one page read in the server
    // would take gigabytes.
    const std::string pdf = test_documents::inflating_pdf(64u << 20);
    // The file is under 400000 bytes but expands to 64 MiB of text operators. This shows the
    // upload size limit alone would not stop it.
    ASSERT_LT(pdf.size(), 400000u);
    const Res r = upload(a.token, pdf);
    ASSERT_EQ(r.status, 202) << r.raw;
    const json job = finished(a.token, r.body["job"]["id"]);
    EXPECT_EQ(job["job"]["status"], "failed") << job;
    // The job fails as "too large or complex". Peak memory staying under 100 MiB shows the
    // expansion happened outside the server process.
    EXPECT_NE(job["job"].value("error", "").find("too large or complex"), std::string::npos) << job;
    EXPECT_LT(peak_kib(), 100 * 1024);
    // The server goes on, for everyone.
    EXPECT_EQ(call("POST", "/ai-quiz", {{"text", kCellNotes}}, b.token).status, 201);
    const Res next = upload(a.token, document_pdf("Biology: the cell"));
    ASSERT_EQ(next.status, 202) << next.raw;
    EXPECT_EQ(finished(a.token, next.body["job"]["id"])["job"]["status"], "done");
}

TEST_F(AiQuizTest, APdfJobOverItsTimeLimitFailsWithItsReason) {
    const Account a = sign_up("stuck@example.com");
    // A reader that never answers.
    const std::string reader = script("stuck-reader", "exec sleep 600\n");
    restart([&](Settings& s) {
        s.notes.pdf_reader = reader;
        // A 200 ms time limit makes each job fail quickly.
        s.notes.pdf_time_limit = std::chrono::milliseconds(200);
    });
    // Each job in turn, so a worker that stayed stuck would show.
    for (int i = 0; i < 3; ++i) {
        const Res r = upload(a.token, test_documents::pdf({kCellNotes}));
        ASSERT_EQ(r.status, 202) << r.raw;
        const json job = finished(a.token, r.body["job"]["id"]);
        EXPECT_EQ(job["job"]["status"], "failed") << job;
        EXPECT_NE(job["job"].value("error", "").find("took too long"), std::string::npos) << job;
    }
}

TEST_F(AiQuizTest, OneAccountsHeldJobsDoNotHoldBackAnothers) {
    const Account slow = sign_up("slow@example.com");
    const Account quick = sign_up("quick@example.com");
    // Held jobs are let go by the test, not by their time limit.
    restart([](Settings& s) { s.notes.pdf_time_limit = std::chrono::minutes(10); });
    PageGate gate;
    backend->note_jobs->before_page = gate.hook();
    const std::string pdf = document_pdf("Biology: the cell");
    const Res first = upload(slow.token, pdf);
    const Res second = upload(slow.token, pdf);
    ASSERT_EQ(first.status, 202) << first.raw;
    ASSERT_EQ(second.status, 202) << second.raw;
    // Only these two are held: both, if they ever run at once.
    gate.hold_up_to = std::stoll(second.body["job"]["id"].get<std::string>());
    // Waits until the slow account's first job is held on a worker.
    ASSERT_TRUE(eventually([&] { return gate.holding() >= 1; }));

    const Res other = upload(quick.token, pdf);
    ASSERT_EQ(other.status, 202) << other.raw;
    const json done = finished(quick.token, other.body["job"]["id"]);
    EXPECT_EQ(done["job"]["status"], "done") << done;
    // The slow account's second job waited behind its first, not in front of anyone.
    EXPECT_EQ(gate.holding(), 1u);
    EXPECT_EQ(call("GET", "/ai-quiz/jobs/" + second.body["job"]["id"].get<std::string>(), nullptr,
                   slow.token)
                  .body["job"]["status"],
              "waiting");
    // Releasing the gate lets both slow jobs run to "done" in turn.
    gate.release();
    EXPECT_EQ(finished(slow.token, first.body["job"]["id"])["job"]["status"], "done");
    EXPECT_EQ(finished(slow.token, second.body["job"]["id"])["job"]["status"], "done");
}

// Checks that held photo reads and PDF jobs leave request workers free for other students.
TEST_F(AiQuizTest, AnotherStudentIsAnsweredWhilePhotosAndPdfsAreRead) {
    const Account photographer = sign_up("photos@example.com");
    const Account reader_1 = sign_up("pdf-1@example.com");
    const Account reader_2 = sign_up("pdf-2@example.com");
    const Account other = sign_up("other@example.com");
    const std::string tesseract = stand_in_tesseract();
    // As served by default: 8 request workers. What is held is let go by the test, not by the
    // time limits.
    restart([&](Settings& s) {
        // 8 request workers, as served by default. Ten-minute limits make sure only the test lets
        // the held work go.
        s.threads = 8;
        s.notes.ocr_command = tesseract;
        s.notes.photo_time_limit = std::chrono::minutes(10);
        s.notes.pdf_time_limit = std::chrono::minutes(10);
    });
    PageGate gate;
    std::vector<std::thread> photos;
    // Whatever happens, everything held is let go before the server stops.
    struct Release {
        fs::path file;
        PageGate& gate;
        std::vector<std::thread>& photos;
        ~Release() {
            std::ofstream(file) << "";
            gate.release();
            for (auto& t : photos) {
                t.join();
            }
        }
    } release{dir / "ocr-release", gate, photos};

    // Two PDFs, of two accounts, held on both PDF workers.
    backend->note_jobs->before_page = gate.hook();
    const std::string pdf = document_pdf("Biology: the cell");
    const Res pdf_1 = upload(reader_1.token, pdf);
    const Res pdf_2 = upload(reader_2.token, pdf);
    ASSERT_EQ(pdf_1.status, 202) << pdf_1.raw;
    ASSERT_EQ(pdf_2.status, 202) << pdf_2.raw;
    // One PDF from each of two accounts is held before its first page.
    ASSERT_TRUE(eventually([&] { return gate.holding() == 2; }));

    // Eight photos at once: two are read, two wait their turn, four are refused at once.
    const std::string png = test_documents::png("Osmosis");
    std::mutex m;
    std::vector<Res> answers;
    for (int i = 0; i < 8; ++i) {
        // Each thread posts the same photo and records the reply under m, since the threads finish
        // in any order.
        photos.emplace_back([&] {
            const Res r = post_photo(photographer.token, png);
            std::lock_guard lock(m);
            answers.push_back(r);
        });
    }
    const auto answered = [&] {
        std::lock_guard lock(m);
        return answers.size();
    };
    ASSERT_TRUE(eventually([&] {
        return answered() == 4 && photos_started() == 2 && backend->photo_readers->waiting() == 2;
    })) << answered()
        << " answered, " << photos_started() << " started";
    {
        std::lock_guard lock(m);
        for (const Res& r : answers) {
            // Every early reply is a refusal with 503 OCR_BUSY and a message asking the student to
            // try again in a minute.
            EXPECT_EQ(r.status, 503) << r.raw;
            EXPECT_EQ(r.body["code"], "OCR_BUSY");
            EXPECT_NE(r.body.value("message", "").find("Try again in a minute"), std::string::npos)
                << r.raw;
        }
    }
    EXPECT_EQ(backend->photo_readers->reading(), 2);

    // Meanwhile another student is served as usual.
    EXPECT_EQ(call("GET", "/ai-quiz", nullptr, other.token).status, 200);
    EXPECT_EQ(call("POST", "/ai-quiz", {{"text", kCellNotes}}, other.token).status, 201);
    EXPECT_EQ(call("GET", "/api/subjects").status, 200);

    std::ofstream(dir / "ocr-release") << "";
    gate.release();
    for (auto& t : photos) {
        t.join();
    }
    // Clearing photos leaves nothing for the Release destructor to join a second time.
    photos.clear();
    EXPECT_EQ(photos_started(), 4u);
    int made = 0;
    for (const Res& r : answers) {
        made += r.status == 201;
    }
    // The four photos that were read or waited each made a quiz. With the four refusals, that
    // accounts for all eight.
    EXPECT_EQ(made, 4);
    // Both PDF jobs, released from the gate, finish normally.
    EXPECT_EQ(finished(reader_1.token, pdf_1.body["job"]["id"])["job"]["status"], "done");
    EXPECT_EQ(finished(reader_2.token, pdf_2.body["job"]["id"])["job"]["status"], "done");
}

TEST_F(AiQuizTest, APhotoIsRefusedByItsSizeBeforeItIsRead) {
    const Account a = sign_up("big-photo@example.com");
    const std::string tesseract = stand_in_tesseract();
    // ocr-release exists from the start, so any read that begins finishes at once.
    std::ofstream(dir / "ocr-release") << "";
    restart([&](Settings& s) { s.notes.ocr_command = tesseract; });
    // Headers alone: what they say is what a photo would cost to read.
    const auto png = [](std::uint32_t width, std::uint32_t height) {
        // The explicit length of 16 keeps the embedded NUL bytes, which a plain C-string
        // constructor would stop at. Width and height follow as four big-endian bytes each.
        std::string out = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (const std::uint32_t v : {width, height}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                out += static_cast<char>((v >> shift) & 0xff);
            }
        }
        return out + std::string("\x08\x02\0\0\0", 5) + "crc!";
    };
    const std::string jpeg_8000_by_6000 = std::string(
        "\xff\xd8\xff\xc0\x00\x11\x08\x17\x70\x1f\x40\x03\x01\x22\x00\x02\x11\x01\x03"
        "\x11\x01",
        21);
    struct Case {
        std::string bytes;
        int status;
        std::string code;
    };
    for (const Case& c : {
             // 4001 × 3000 is 12,003,000 pixels, just over the twelve megapixels that 4000 × 3000
             // makes. It is refused with 413 IMAGE_TOO_LARGE, and the message names both
             // dimensions.
             Case{png(4001, 3000), 413, "IMAGE_TOO_LARGE"},
             Case{png(100000, 100000), 413, "IMAGE_TOO_LARGE"},
             Case{jpeg_8000_by_6000, 413, "IMAGE_TOO_LARGE"},
             Case{png(4000, 3000).substr(0, 20), 400, "VALIDATION_ERROR"},
             Case{jpeg_8000_by_6000.substr(0, 8), 400, "VALIDATION_ERROR"},
             Case{"GIF89a\x10\0\x10\0", 400, "VALIDATION_ERROR"},
         }) {
        const Res r = post_photo(a.token, c.bytes);
        EXPECT_EQ(r.status, c.status) << r.raw;
        EXPECT_EQ(r.body["code"], c.code) << r.raw;
        EXPECT_FALSE(r.body.value("message", "").empty());
    }
    EXPECT_NE(post_photo(a.token, png(4001, 3000)).body.value("message", "").find("4001 × 3000"),
              std::string::npos);
    // No photo refused for its headers reached the reader.
    EXPECT_EQ(photos_started(), 0u);
    // Twelve megapixels exactly are read.
    EXPECT_EQ(post_photo(a.token, png(4000, 3000)).status, 201);
    EXPECT_EQ(photos_started(), 1u);
}
