/*
 * Builds the whole server in one constructor: the database pool, App filled from the settings, and
 * the router. It then migrates, seeds when asked, and loads the bank. Only after that are the quiz
 * start log, sign-in pacing, photo readers, lexicon and note jobs made and attached to App. App
 * holds references to pool, bank and mailbox before they are filled, so what handlers see is
 * whatever those members hold when they run.
 */
#include "backend.hpp"

#include <algorithm>

#include "bot/search.hpp"
#include "routes/quiz_logic.hpp"
#include "routes/routes.hpp"
#include "seed/library.hpp"
#include "store/schema.hpp"
#include "timeutil.hpp"

namespace {

// The server key sits beside the database file: "mentorvale.db.key".
std::filesystem::path key_file(const std::filesystem::path& database) {
    std::filesystem::path file = database;
    file += ".key";
    return file;
}

}  // namespace

// The comma expression runs crypto::init before the pool opens the database, and the pool is given
// threads + 1 as its size.
Backend::Backend(const Settings& s, Clock clock)
    : settings(s),
      pool((crypto::init(), s.database), static_cast<std::size_t>(s.threads) + 1),
      mailbox{s.mailbox},
      app{pool,
          bank,
          mailbox,
          s.fast_hashing ? crypto::test_cost() : crypto::interactive_cost(),
          std::move(clock),
          s.report_number,
          crypto::server_key(key_file(s.database)),
          s.exam_at_ms,
          s.countdown_style,
          s.support,
          s.partner_portal_url,
          s.video_library},
      router(build_router()),
      sign_in_pace(kSignInAddressWrong, std::chrono::milliseconds(kSignInAddressWindowMs),
                   s.sign_in_spacing) {
    // Without a clock from the caller, the system clock is used.
    if (!app.clock.now_ms) {
        app.clock.now_ms = system_now_ms;
    }
    if (s.clock_offset_seconds != 0) {
        // The offset is in milliseconds: clock_offset_seconds 3600 makes every reading base() +
        // 3,600,000.
        app.clock.now_ms = [base = std::move(app.clock.now_ms),
                            offset = s.clock_offset_seconds * 1000] { return base() + offset; };
    }
    prepare_mailbox(mailbox);
    auto c = pool.acquire();
    migrate(*c);
    const Library library = load_library();
    if (s.seed) {
        refresh_seed_bank(*c);
        seed_admission_if_empty(*c);
        refresh_seed_media(*c);
        refresh_library_files(*c, library);
    }
    // Read after seeding, so a seeded bank is what is loaded; App's reference to bank sees the new
    // value.
    bank = load_bank(*c);
    prepare_quiz_texts(bank);
    quiz_starts = open_quiz_start_log(pool, s.database);
    app.quiz_starts = quiz_starts.get();
    app.sign_in_pace = &sign_in_pace;
    bot::refresh_search_index(*c, bank, library);
    // Photos may hold at most half of the request workers, reading or in line: a quarter each.
    photo_readers =
        std::make_unique<PhotoReaders>(s.notes, std::max(1, s.threads / 4), s.threads / 4);
    app.photo_readers = photo_readers.get();
    lexicon = std::make_unique<bot::Lexicon>(s.notes.wordnet);
    app.lexicon = lexicon.get();
    note_jobs = std::make_unique<NoteJobs>(app, s.notes);
    app.note_jobs = note_jobs.get();
}
