// Quizzes made from a student's notes (/ai-quiz...), and the worker that reads uploaded PDFs
// into them in the background, one job at a time, so that a job moves through its states
// ("waiting", "reading" page by page, "writing", then "done" or "failed") while the app polls.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "api.hpp"

// The limits of notes, as the app holds them too.
inline constexpr std::size_t kMaxPdfBytes = 31457280;  // 30 MiB
inline constexpr std::size_t kMinNotesCharacters = 60;
inline constexpr std::size_t kMaxNotesCharacters = 12000;
inline constexpr std::int64_t kMaxQuizQuestions = 30;
// Unfinished PDF jobs one account may have at once.
inline constexpr std::int64_t kMaxOpenJobs = 2;

class NoteJobs {
  public:
    // Jobs a previous run left unfinished are failed: their PDFs were only ever in memory.
    explicit NoteJobs(App& app);
    ~NoteJobs();
    NoteJobs(const NoteJobs&) = delete;
    NoteJobs& operator=(const NoteJobs&) = delete;

    void submit(std::int64_t job, std::int64_t account, std::string pdf, std::string name,
                std::int64_t count);

    // Called before each page is read (job id, 0-based position among the pages read); tests
    // hold a job there to watch its state.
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
    void process(const Work& w);

    App& app_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> queue_;
    bool stopping_ = false;
    std::thread thread_;
};
