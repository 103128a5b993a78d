// Quizzes from notes: typed text and photos answered in the request (photos through
// PhotoReaders' queue), PDFs read by NoteJobs' workers. The questions come from bot/quiz_builder,
// stored as the player reads them.
#include "routes/ai_quiz.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <charconv>

#include "bot/notes_text.hpp"
#include "bot/quiz_builder.hpp"
#include "crypto.hpp"
#include "json_body.hpp"
#include "multipart.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"

namespace {

// Shared by get, delete, result and the path check, so every failed quiz lookup reads the same.
const char* const kNoSuchQuiz = "We couldn't find that quiz. It may have been deleted.";
const char* const kNoSuchJob = "We couldn't find that PDF. Please upload it again.";
// Shared by the JSON count and the PDF form's count, whether the value is out of range or not a
// number.
const char* const kQuestionCount = "Choose from 1 to 30 questions.";

const char* const kNotEnoughText =
    "Vale could not find enough full sentences in these notes to ask about. Add more of your "
    "notes, written as sentences, and try again.";

// Builds at most count questions from the text. With no lexicon loaded, an empty one is used; it
// is static so the reference passed to build_quiz stays valid.
std::vector<bot::QuizQuestion> questions_from(const App& app, const std::string& text,
                                              std::int64_t count) {
    static const bot::Lexicon none;
    return bot::build_quiz(text, static_cast<std::size_t>(count),
                           app.lexicon ? *app.lexicon : none);
}

// Keeps every field of each question, so the stored JSON is exactly what the player reads back.
json questions_json(const std::vector<bot::QuizQuestion>& questions) {
    json out = json::array();
    for (const auto& q : questions) {
        out.push_back({{"question", q.question},
                       {"options", q.options},
                       {"answer", q.answer},
                       {"explanation", q.explanation}});
    }
    return out;
}

// `requested` is the count the student asked for: notes too thin for it give fewer questions.
std::int64_t store_quiz(db::Connection& c, std::int64_t account, const std::string& title,
                        const std::string& source, const json& questions, std::int64_t requested,
                        std::int64_t now) {
    // questions is stored as its JSON text. question_count is how many questions were made and
    // requested_count how many were asked for; for example, 10 asked of thin notes may store 6 and
    // 10.
    db::execute(c,
                "INSERT INTO ai_quizzes (account_id, title, source, questions, question_count, "
                "requested_count, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {account, title, source, questions.dump(),
                 static_cast<std::int64_t>(questions.size()), requested, now});
    // Read on the same connection straight after the insert, so it is this row's id.
    return c.last_insert_id();
}

// `requestedCount` beside the questions, so that the app can say why there are fewer than
// asked for; a quiz kept before the count was has none.
json quiz_json(std::int64_t id, const std::string& title, const std::string& questions,
               std::optional<std::int64_t> requested) {
    // The id goes out as a string, as in every reply in this file, and the stored questions text
    // is parsed back into JSON.
    json quiz = {
        {"id", std::to_string(id)}, {"title", title}, {"questions", json::parse(questions)}};
    if (requested) {
        quiz["requestedCount"] = *requested;
    }
    return quiz;
}

// The caller's quiz by id; 404 for another account's, as for one that does not exist.
json owned_quiz(db::Connection& c, std::int64_t account, std::int64_t id) {
    // The account_id condition makes another account's quiz look the same as a missing one.
    std::optional<json> quiz;
    db::for_each(c,
                 "SELECT title, questions, requested_count FROM ai_quizzes WHERE id = ? AND "
                 "account_id = ?",
                 {id, account}, [&](const db::Statement& st) {
                     quiz = quiz_json(id, st.text(0), st.text(1), st.optional_integer(2));
                 });
    if (!quiz) {
        throw ApiError(404, kNoSuchQuiz, "NOT_FOUND");
    }
    return *quiz;
}

// A path id must be a whole number from 1; otherwise 400 with the message of its kind.
std::int64_t id_in_path(const Request& r, const char* not_found) {
    const std::string& text = r.params.at("id");
    std::int64_t v = 0;
    // from_chars takes no leading space or plus sign, and the end check refuses trailing text such
    // as 12abc. An overflowing value sets ec, and v <= 0 refuses 0 and negative numbers.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v <= 0) {
        throw ApiError(400, not_found, "VALIDATION_ERROR", "id");
    }
    return v;
}

std::int64_t question_count(std::optional<std::int64_t> count) {
    // An absent count means 5 questions. Anything outside 1..kMaxQuizQuestions is refused, not
    // clamped.
    const std::int64_t n = count.value_or(5);
    if (n < 1 || n > kMaxQuizQuestions) {
        throw field_error("count", kQuestionCount);
    }
    return n;
}

json job_json(const db::Statement& st) {
    // id, status, pages_done, pages_total, error
    json job = {{"id", std::to_string(st.integer(0))},
                {"status", st.text(1)},
                {"pagesDone", st.integer(2)},
                {"pagesTotal", st.integer(3)}};
    // error is added only when the job has one, so a running job's JSON has no error key.
    if (!st.is_null(4)) {
        job["error"] = st.text(4);
    }
    return job;
}

// Lists newest first by id, reading only the summary columns and not the stored questions.
Reply list_quizzes(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    json quizzes = json::array();
    db::for_each(
        *c,
        "SELECT id, title, question_count, best_score, source FROM ai_quizzes WHERE "
        "account_id = ? ORDER BY id DESC",
        {caller.account_id}, [&](const db::Statement& st) {
            quizzes.push_back({{"id", std::to_string(st.integer(0))},
                               {"title", st.text(1)},
                               {"questionCount", st.integer(2)},
                               {"bestScore", st.is_null(3) ? json(nullptr) : json(st.integer(3))},
                               {"source", st.text(4)}});
        });
    return json_reply(json{{"quizzes", quizzes}});
}

// The notes' text from the request: typed text, or the text read in a photo.
std::pair<std::string, std::string> notes_of(App& app, const json& b) {
    // A non-null image wins over any text in the same body. An image key set to null falls through
    // to the typed text.
    if (b.contains("image") && !b["image"].is_null()) {
        const json& image = require_object(b, "image");
        // The type is trimmed and lower-cased first, so " Image/PNG " is accepted.
        const std::string type = lower_ascii(trim(require_string(image, "mimeType")));
        if (type != "image/jpeg" && type != "image/png") {
            throw field_error("image.mimeType", "Send the photo as a JPEG or PNG image.");
        }
        const auto bytes = crypto::decode_base64(require_string(image, "base64"));
        // Both base64 that fails to decode and base64 that decodes to nothing are refused.
        if (!bytes || bytes->empty()) {
            throw field_unreadable("image.base64");
        }
        // What reading costs is the decoded picture, so its size is checked from the header
        // before anything decodes it.
        const auto size = notes::image_size(*bytes);
        if (!size) {
            throw field_error("image.base64",
                              "We couldn't read that photo. Send a JPEG or PNG image.");
        }
        // The product is taken in 64 bits so a large width and height cannot wrap; 4000 × 3000,
        // for example, is 12,000,000 pixels.
        const std::uint64_t pixels = std::uint64_t{size->width} * size->height;
        if (pixels > notes::kMaxPhotoPixels) {
            throw ApiError(413,
                           "That photo is " + std::to_string(size->width) + " × " +
                               std::to_string(size->height) +
                               " pixels. The most Vale reads is 12 megapixels: send a smaller "
                               "copy of the photo.",
                           "IMAGE_TOO_LARGE");
        }
        // Checked only after the photo passes validation, so a bad photo is refused as such even
        // where photos can't be read.
        if (!app.photo_readers->available()) {
            throw ApiError(503,
                           "Vale can't read photos here: text recognition isn't installed. Type "
                           "or paste your notes, or upload a PDF.",
                           "OCR_UNAVAILABLE");
        }
        std::string text;
        try {
            // read may itself refuse with 503 when its queue is full. That error is not caught
            // here and passes through.
            text = app.photo_readers->read(*bytes);
        } catch (const notes::NotesError& e) {
            throw ApiError(422, e.what(), "UNREADABLE_IMAGE");
        }
        // The read text is trimmed before it is measured, so whitespace alone does not meet the
        // minimum.
        if (text_length(trim(text)) < kMinNotesCharacters) {
            throw ApiError(422,
                           "Vale could not read enough text in that photo. Take it flat and in "
                           "good light, or type your notes instead.",
                           "NOT_ENOUGH_TEXT");
        }
        return {text, "photo"};
    }
    if (!b.contains("text")) {
        throw field_error("text", "Type or paste your notes, or add a photo of them.");
    }
    const std::string text = require_string(b, "text");
    const std::size_t length = text_length(text);
    // The maximum measures the text as sent, while the minimum below measures it trimmed.
    if (length > kMaxNotesCharacters) {
        throw field_too_long("text", kMaxNotesCharacters);
    }
    if (text_length(trim(text)) < kMinNotesCharacters) {
        throw field_error("text", "Your notes are too short. Write at least " +
                                      std::to_string(kMinNotesCharacters) + " characters.");
    }
    return {text, "text"};
}

Reply create_quiz(App& app, const Request& r) {
    const json b = parse_object(r.body);
    std::int64_t account = 0;
    {
        // The connection is released when this block ends, before the photo is read.
        auto c = app.pool.acquire();
        account = require_caller(app, *c, r).account_id;
    }
    // The count is checked before the notes are read, so a bad count costs no photo reading.
    const std::int64_t count = question_count(optional_integer(b, "count"));
    // Reading a photo takes a second or more: no connection is held meanwhile.
    const auto [text, source] = notes_of(app, b);
    const auto questions = questions_from(app, text, count);
    // Notes long enough to pass notes_of can still yield no question when they lack usable
    // sentences.
    if (questions.empty()) {
        throw ApiError(422, kNotEnoughText, "NOT_ENOUGH_TEXT");
    }
    // Photo notes and typed notes get different fallback titles, and the title is cut to 200.
    const std::string title =
        cut(bot::quiz_title(text, source == "photo" ? "Your photo of notes" : "Your notes"), 200);
    const json q = questions_json(questions);
    auto c = app.pool.acquire();
    // The requested count is stored beside the questions made, so the reply and later reads can
    // show any shortfall.
    const auto id = store_quiz(*c, account, title, source, q, count, app.clock.now_ms());
    return json_reply(json{{"quiz", quiz_json(id, title, q.dump(), count)}}, 201);
}

Reply get_quiz(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    return json_reply(
        json{{"quiz", owned_quiz(*c, caller.account_id, id_in_path(r, kNoSuchQuiz))}});
}

Reply delete_quiz(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto id = id_in_path(r, kNoSuchQuiz);
    // execute returns the number of rows deleted, so 0 means no such quiz for this account.
    if (db::execute(*c, "DELETE FROM ai_quizzes WHERE id = ? AND account_id = ?",
                    {id, caller.account_id}) == 0) {
        throw ApiError(404, kNoSuchQuiz, "NOT_FOUND");
    }
    return json_reply(json{{"message", "Quiz deleted."}});
}

Reply save_result(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto id = id_in_path(r, kNoSuchQuiz);
    const json b = parse_object(r.body);
    const auto score = require_integer(b, "score");
    // best holds the score from before this save and is used only for the reply.
    std::optional<std::int64_t> total, best;
    db::for_each(
        *c, "SELECT question_count, best_score FROM ai_quizzes WHERE id = ? AND account_id = ?",
        {id, caller.account_id}, [&](const db::Statement& st) {
            total = st.integer(0);
            best = st.optional_integer(1);
        });
    if (!total) {
        throw ApiError(404, kNoSuchQuiz, "NOT_FOUND");
    }
    // The score must lie from 0 to the number of questions stored, for example 0..6 for a quiz
    // asked for 10 that made 6.
    if (score < 0 || score > *total) {
        throw field_out_of_range("score", 0, *total);
    }
    // -1 stands for no score yet, so a first score of 0 is still kept, and a lower score leaves
    // best_score unchanged.
    db::execute(*c,
                "UPDATE ai_quizzes SET best_score = MAX(COALESCE(best_score, -1), ?) WHERE id = ?",
                {score, id});
    // Computed from the earlier best rather than read back. With best 4, a score of 3 answers 4
    // and a score of 6 answers 6; with no earlier best, a score of 0 answers 0.
    return json_reply(json{{"score", score}, {"bestScore", std::max(score, best.value_or(-1))}});
}

Reply start_pdf(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto parts = parse_multipart(r.header("content-type"), r.body);
    if (!parts) {
        throw ApiError(400, "We couldn't read that upload. Choose the PDF and try again.",
                       "VALIDATION_ERROR", "pdf");
    }
    const FormPart* pdf = nullptr;
    std::optional<std::int64_t> count;
    // The first part named pdf is taken and later ones are ignored. Of several count parts, the
    // last one wins.
    for (const auto& p : *parts) {
        if (p.name == "pdf" && !pdf) {
            pdf = &p;
        } else if (p.name == "count") {
            const std::string text = trim(p.body);
            std::int64_t v = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // Only the parse is checked here; the range check and the default of 5 come in
            // question_count.
            if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
                throw field_error("count", kQuestionCount);
            }
            count = v;
        }
    }
    if (!pdf) {
        throw ApiError(400, "Choose a PDF to upload.", "VALIDATION_ERROR", "pdf");
    }
    const std::int64_t n = question_count(count);
    if (pdf->body.size() > kMaxPdfBytes) {
        // Rounds to the nearest megabyte for the message: 33,000,000 bytes gives (33,000,000 +
        // 524,288) / 1,048,576, which is 31.
        const auto mb = (pdf->body.size() + 524288) / 1048576;
        throw ApiError(413,
                       "That PDF is " + std::to_string(mb) +
                           " MB. The most is 30 MB: upload just the chapter you need.",
                       "PDF_TOO_LARGE");
    }
    // rfind from position 0 only tests whether the body starts with %PDF-.
    if (pdf->body.rfind("%PDF-", 0) != 0) {
        throw ApiError(400, "That file is not a PDF. Choose a PDF file.", "VALIDATION_ERROR",
                       "pdf");
    }
    std::int64_t open = 0;
    // Any job not yet done or failed counts as open, including jobs still waiting in the queue.
    db::for_each(*c,
                 "SELECT COUNT(*) FROM ai_quiz_jobs WHERE account_id = ? AND status NOT IN "
                 "('done', 'failed')",
                 {caller.account_id}, [&](const db::Statement& st) { open = st.integer(0); });
    if (open >= kMaxOpenJobs) {
        throw ApiError(429,
                       "Vale is still reading your other PDFs. Wait for them to finish, then try "
                       "again.",
                       "TOO_MANY_JOBS");
    }
    // The row is written before submit so that every update the workers make finds its job.
    db::execute(
        *c, "INSERT INTO ai_quiz_jobs (account_id, status, created_at) VALUES (?, 'waiting', ?)",
        {caller.account_id, app.clock.now_ms()});
    const auto job = c->last_insert_id();
    // A file's name, without any folder a browser sent with it.
    const std::string name = pdf->filename.substr(pdf->filename.find_last_of("/\\") + 1);
    app.note_jobs->submit(job, caller.account_id, pdf->body, cut(trim(name), 124), n);
    // Answers 202 at once with the job as just written, and the app polls get_job with its id.
    return json_reply(json{{"job",
                            {{"id", std::to_string(job)},
                             {"status", "waiting"},
                             {"pagesDone", 0},
                             {"pagesTotal", 0}}}},
                      202);
}

Reply get_job(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const auto id = id_in_path(r, kNoSuchJob);
    std::optional<json> job;
    std::optional<std::int64_t> quiz;
    db::for_each(*c,
                 "SELECT id, status, pages_done, pages_total, error, quiz_id FROM ai_quiz_jobs "
                 "WHERE id = ? AND account_id = ?",
                 {id, caller.account_id}, [&](const db::Statement& st) {
                     job = job_json(st);
                     quiz = st.optional_integer(5);
                 });
    if (!job) {
        throw ApiError(404, kNoSuchJob, "NOT_FOUND");
    }
    json out = {{"job", *job}};
    // The quiz is attached only once the job is done and holds a quiz id; any other status answers
    // with the job alone.
    if ((*job)["status"] == "done" && quiz) {
        out["quiz"] = owned_quiz(*c, caller.account_id, *quiz);
    }
    return json_reply(out);
}

// Appends the job id as the last bound value, for the final placeholder. Each update takes its own
// connection, so no connection is held between updates.
void set_job(App& app, std::int64_t job, const std::string& sql, const std::vector<db::Value>& v) {
    auto c = app.pool.acquire();
    std::vector<db::Value> values = v;
    values.emplace_back(job);
    db::execute(*c, "UPDATE ai_quiz_jobs SET " + sql + " WHERE id = ?", values);
}

}  // namespace

NoteJobs::NoteJobs(App& app, const NoteReading& reading) : app_(app), reading_(reading) {
    // An empty reader program means this same executable is run to read PDFs.
    if (reading_.pdf_reader.empty()) {
        reading_.pdf_reader = "/proc/self/exe";
    }
    {
        auto c = app_.pool.acquire();
        // Waiting work lives only in memory, so any job left open by an earlier run can never
        // finish. Such jobs are marked failed before the workers start.
        db::execute(*c,
                    "UPDATE ai_quiz_jobs SET status = 'failed', error = ? WHERE status NOT IN "
                    "('done', 'failed')",
                    {std::string("The server restarted before this PDF was read. Upload it "
                                 "again.")});
    }
    // The eventfd is handed to every PDF read as cancel_fd, so writing to it can cut short a read
    // in progress.
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
    if (stop_fd_ < 0) {
        throw std::runtime_error("cannot make the PDF workers' stop signal");
    }
    // At least one worker runs even when zero or fewer are configured.
    for (int i = 0; i < std::max(1, reading_.pdf_workers); ++i) {
        threads_.emplace_back([this] { run(); });
    }
}

NoteJobs::~NoteJobs() {
    {
        // stopping_ is set under the mutex so no worker can test its wait condition between the
        // set and the notify.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    // The write signals reads in progress to stop, and notify_all wakes idle workers. Threads are
    // joined before the fd is closed, since a read may still hold it.
    [[maybe_unused]] const auto n = write(stop_fd_, &one, sizeof one);
    wake_.notify_all();
    for (auto& t : threads_) {
        t.join();
    }
    close(stop_fd_);
}

void NoteJobs::submit(std::int64_t job, std::int64_t account, std::string pdf, std::string name,
                      std::int64_t count) {
    {
        std::lock_guard lock(mutex_);
        // An account enters turns_ only when it had nothing waiting, so each account with waiting
        // work appears in turns_ exactly once.
        auto& mine = waiting_[account];
        if (mine.empty()) {
            turns_.push_back(account);
        }
        mine.push_back({job, account, std::move(pdf), std::move(name), count});
    }
    wake_.notify_one();
}

// Runs with mutex_ held, from run's wait condition. It skips accounts whose job is being read, so
// one account's PDFs go one at a time and accounts take turns. Example: A has two jobs and B one,
// so turns is A, B. The first take gives A's job and leaves B, A; the next gives B's; a third
// finds only A, still reading, and returns nothing.
std::optional<NoteJobs::Work> NoteJobs::take() {
    for (auto it = turns_.begin(); it != turns_.end(); ++it) {
        const std::int64_t account = *it;
        if (reading_accounts_.count(account) != 0) {
            continue;
        }
        // The erased iterator is never used again, because the function returns within this
        // iteration.
        turns_.erase(it);
        auto& mine = waiting_[account];
        Work w = std::move(mine.front());
        mine.pop_front();
        if (mine.empty()) {
            waiting_.erase(account);
        } else {
            turns_.push_back(account);
        }
        reading_accounts_.insert(account);
        return w;
    }
    return std::nullopt;
}

void NoteJobs::run() {
    while (true) {
        std::optional<Work> w;
        {
            std::unique_lock lock(mutex_);
            // Stopping is tested first, and only when not stopping is work taken into w under the
            // same lock. Once stopping, no more work is taken and any still queued is dropped.
            wake_.wait(lock, [&] { return stopping_ || (w = take()).has_value(); });
            if (stopping_) {
                return;
            }
        }
        try {
            process(*w);
        } catch (const notes::ReadCancelled&) {
            // Stopping: the job is failed at the next start.
        } catch (const notes::NotesError& e) {
            // The NotesError's message is stored as the job's error, which get_job passes on.
            set_job(app_, w->job, "status = 'failed', error = ?", {std::string(e.what())});
        } catch (const std::exception&) {
            // The account may have gone meanwhile; otherwise the job must not stay "reading".
            try {
                set_job(app_, w->job, "status = 'failed', error = ?",
                        {std::string("Vale could not make a quiz from that PDF.")});
            } catch (const std::exception&) {
            }
        }
        {
            // Cleared after every outcome, so the account's next PDF can be taken.
            std::lock_guard lock(mutex_);
            reading_accounts_.erase(w->account);
        }
        // The account's next job, if any, may go now, on any worker.
        wake_.notify_all();
    }
}

void NoteJobs::process(Work& w) {
    // The status goes waiting, reading, writing, then done, each step written as it happens so
    // get_job can report progress.
    set_job(app_, w.job, "status = 'reading'", {});
    notes::PdfReading how;
    how.program = reading_.pdf_reader;
    how.time_limit = reading_.pdf_time_limit;
    how.cancel_fd = stop_fd_;
    // pages_total is written when the PDF opens, and pages_done after each page, one update each.
    how.on_open = [&](int pages) {
        set_job(app_, w.job, "pages_total = ?", {static_cast<std::int64_t>(pages)});
    };
    how.before_page = [&](int i) {
        // before_page is an optional hook, called with the job id and page index before each page.
        if (before_page) {
            before_page(w.job, i);
        }
    };
    how.on_page = [&](int done) {
        set_job(app_, w.job, "pages_done = ?", {static_cast<std::int64_t>(done)});
    };
    const notes::PdfText pdf = notes::read_pdf(std::move(w.pdf), how);
    // Text beyond notes::kMaxTextBytes is cut before any question is built.
    const std::string text = cut(pdf.text, notes::kMaxTextBytes);
    if (trim(text).empty()) {
        throw notes::NotesError(
            "That PDF has no text Vale can read: its pages may be scans or pictures. Try a "
            "photo of a page instead.");
    }
    set_job(app_, w.job, "status = 'writing'", {});
    const auto questions = questions_from(app_, text, w.count);
    if (questions.empty()) {
        throw notes::NotesError(kNotEnoughText);
    }
    const std::string title = cut(bot::pdf_quiz_title(text, w.name), 200);
    auto c = app_.pool.acquire();
    // The quiz row and the job's done status and quiz_id are committed together.
    db::Transaction t(*c);
    const auto quiz = store_quiz(*c, w.account, title, "pdf", questions_json(questions), w.count,
                                 app_.clock.now_ms());
    db::execute(*c, "UPDATE ai_quiz_jobs SET status = 'done', quiz_id = ? WHERE id = ?",
                {quiz, w.job});
    t.commit();
}

// at_once is kept to at least 1 and waiting to at least 0. A line of 0 refuses any photo that
// can't be read at once.
PhotoReaders::PhotoReaders(const NoteReading& reading, int at_once, int waiting)
    : ocr_(reading.ocr_command, reading.photo_time_limit),
      at_once_(std::max(1, at_once)),
      line_(static_cast<std::size_t>(std::max(0, waiting))) {}

std::string PhotoReaders::read(const std::string& bytes) {
    {
        std::unique_lock lock(mutex_);
        // A request waits if every reader is busy or anyone is already queued, so a newcomer
        // cannot pass those in line.
        if (reading_ >= at_once_ || !queue_.empty()) {
            // When the line is full, the request is refused with 503 instead of waiting.
            if (queue_.size() >= line_) {
                throw ApiError(503,
                               "Vale is reading a lot of photos just now. Try again in a minute.",
                               "OCR_BUSY");
            }
            const std::uint64_t ticket = next_ticket_++;
            queue_.push_back(ticket);
            // Tickets rise by one per arrival, so photos go in arrival order: only the front
            // ticket may proceed, and only when a reader is free.
            turn_.wait(lock, [&] { return queue_.front() == ticket && reading_ < at_once_; });
            queue_.pop_front();
            // The next in line may have a free reader too.
            turn_.notify_all();
        }
        ++reading_;
    }
    // Done's destructor gives the reader back and wakes waiters even when reading the text throws.
    struct Done {
        PhotoReaders& readers;
        ~Done() {
            {
                std::lock_guard lock(readers.mutex_);
                --readers.reading_;
            }
            readers.turn_.notify_all();
        }
    } done{*this};
    return ocr_.text(bytes);
}

// A snapshot taken under the lock; the value may change as soon as it returns.
int PhotoReaders::reading() const {
    std::lock_guard lock(mutex_);
    return reading_;
}

int PhotoReaders::waiting() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

void add_ai_quiz_routes(Router& r) {
    r.add("GET", "/ai-quiz", list_quizzes);
    r.add("POST", "/ai-quiz", create_quiz);
    r.add("POST", "/ai-quiz/pdf", start_pdf, Takes::json_or_upload);
    r.add("GET", "/ai-quiz/jobs/:id", get_job);
    r.add("GET", "/ai-quiz/:id", get_quiz);
    r.add("DELETE", "/ai-quiz/:id", delete_quiz);
    r.add("POST", "/ai-quiz/:id/result", save_result);
}
