// Quizzes made from a student's notes (/ai-quiz...); the workers that read uploaded PDFs into
// them in the background, so that a job moves through its states ("waiting", "reading" page by
// page, "writing", then "done" or "failed") while the app polls; and the queue that photos wait in
// to be read.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api.hpp"
#include "bot/notes_text.hpp"

// The limits of notes, as the app holds them too.
inline constexpr std::size_t kMaxPdfBytes = 31457280;  // 30 MiB
inline constexpr std::size_t kMinNotesCharacters = 60;
inline constexpr std::size_t kMaxNotesCharacters = 12000;
inline constexpr std::int64_t kMaxQuizQuestions = 30;
// Unfinished PDF jobs one account may have at once.
inline constexpr std::int64_t kMaxOpenJobs = 2;

// Reads PDF jobs on `Settings::notes.pdf_workers` threads, each PDF in a reader process under
// its limits (notes::read_pdf). Waiting jobs are taken an account at a time in turn, and an
// account has at most one job being read, so one student's slow files hold back nobody else's.
class NoteJobs {
  public:
    // Jobs a previous run left unfinished are failed: their PDFs were only ever in memory.
    NoteJobs(App& app, const NoteReading& reading);
    ~NoteJobs();
    NoteJobs(const NoteJobs&) = delete;
    NoteJobs& operator=(const NoteJobs&) = delete;

    void submit(std::int64_t job, std::int64_t account, std::string pdf, std::string name,
                std::int64_t count);

    // Called before each page is read (job id, 0-based position among the pages read); tests
    // hold a job there to watch its state. Set before the first job is submitted.
    std::function<void(std::int64_t, int)> before_page;

  private:
    struct Work {
        std::int64_t job;
        std::int64_t account;
        std::string pdf;
        std::string name;
        std::int64_t count;
    };
    void run();
    // The next job whose account has none being read, taking accounts in turn; none when there
    // is no such job. Called with mutex_ held.
    std::optional<Work> take();
    void process(Work& w);

    App& app_;
    NoteReading reading_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::int64_t, std::deque<Work>> waiting_;  // by account
    std::deque<std::int64_t> turns_;                    // accounts with waiting jobs, next first
    std::set<std::int64_t> reading_accounts_;
    bool stopping_ = false;
    // Readable once stopping: the readers in progress end at once.
    int stop_fd_ = -1;
    std::vector<std::thread> threads_;
};

// Photos are read by text recognition while their request waits, but only a few at once and
// with a short line behind them: a photo that finds both full is refused at once (503), so that
// photos can hold only a few of the request workers and every other request is still answered.
class PhotoReaders {
  public:
    PhotoReaders(const NoteReading& reading, int at_once, int waiting);

    bool available() const { return ocr_.available(); }
    // The text read in the photo. Throws ApiError 503 OCR_BUSY when the readers and their line
    // are full, notes::NotesError when the photo cannot be read.
    std::string read(const std::string& bytes);

    // Photos being read and waiting now (for tests).
    int reading() const;
    int waiting() const;

  private:
    notes::Ocr ocr_;
    const int at_once_;
    const std::size_t line_;
    mutable std::mutex mutex_;
    std::condition_variable turn_;
    int reading_ = 0;
    std::deque<std::uint64_t> queue_;  // tickets of the photos waiting, first in line first
    std::uint64_t next_ticket_ = 0;
};
