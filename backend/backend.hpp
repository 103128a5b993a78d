// The whole server without its socket layer: database, bank, mailbox, routes.
#pragma once

#include <memory>

#include "api.hpp"
#include "bot/lexicon.hpp"
#include "mailbox.hpp"
#include "routes/ai_quiz.hpp"
#include "routes/auth_limits.hpp"
#include "seed/bank.hpp"
#include "settings.hpp"
#include "store/insert_log.hpp"

struct Backend {
    // Opens (and creates) the database, migrates it, seeds an empty one when asked and
    // reads the bank. Throws on failure.
    explicit Backend(const Settings& settings, Clock clock = {});

    Settings settings;
    db::Pool pool;
    Bank bank;
    Mailbox mailbox;
    App app;
    Router router;
    std::unique_ptr<db::InsertLog> quiz_starts;
    AddressPace sign_in_pace;
    std::unique_ptr<PhotoReaders> photo_readers;
    // Read on the first quiz made, then kept.
    std::unique_ptr<bot::Lexicon> lexicon;
    // Last, so that its workers stop before the database and the bank go.
    std::unique_ptr<NoteJobs> note_jobs;

    Reply handle(Request request) { return router.dispatch(app, std::move(request)); }
};
