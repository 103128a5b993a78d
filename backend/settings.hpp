// Command-line settings of the stand-in backend.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// How students reach the support team (GET /settings/support). The defaults are made-up
// samples, not a staffed line or mailbox.
struct SupportContact {
    std::string whatsapp_number = "2348000000001";
    std::string email = "support@mentorvale.app";
    std::string hours = "Mon–Sat, 8am–8pm";
};

// A staff action run against the database in place of serving.
struct StaffAction {
    enum class Kind { approve_referral, reject_referral };
    Kind kind = Kind::approve_referral;
    std::string email;   // the application's address, lower-case
    std::string reason;  // a rejection's reason shown to the student; may be empty
};

// How students' notes are read (routes/ai_quiz). Not flags: these are the limits, and the tests
// put stand-ins and shorter times here.
// The environment variable that holds the chat service's key: read once at start, and never
// passed to the programs the server starts (they read students' files).
inline constexpr const char* kChatKeyVariable = "MV_CHAT_API_KEY";

struct NoteReading {
    // The program run as `<program> --read-pdf` to read an uploaded PDF; empty for this one.
    std::filesystem::path pdf_reader;
    // PDFs read at once (each by a reader process of its own), and the time one may take.
    int pdf_workers = 2;
    std::chrono::milliseconds pdf_time_limit{60000};
    // The text recognition command (found on PATH) and the time one photo may take.
    std::string ocr_command = "tesseract";
    std::chrono::milliseconds photo_time_limit{30000};
    // WordNet's database, which tells the question builder parts of speech; without it the
    // builder goes by the notes alone.
    std::filesystem::path wordnet = "/usr/share/wordnet";
};

struct Settings {
    int port = 4780;
    std::filesystem::path database = "mentorvale.db";
    std::filesystem::path mailbox = "mailbox";
    bool seed = true;
    // Cheap Argon2id limits for the test suites; never for real accounts.
    bool fast_hashing = false;
    int threads = 8;
    // How far the routes' clock runs from the real one, in seconds (negative: behind), so that
    // the time-bound features (the weekly challenge's hours, study days) can be met on any day
    // and the app's own clock differs from the server's. The mailbox's file names and the log
    // keep the real time.
    std::int64_t clock_offset_seconds = 0;
    // The chat number that question reports go to. The default is a made-up sample in the
    // Nigerian format, not anyone's line.
    std::string report_number = "2348000000000";
    // The start of the UTME that the app's countdown counts to; none turns the countdown off.
    // The default, 2027-04-24T07:00:00Z (8:00 West Africa Time), is made up, not a published date.
    std::optional<std::int64_t> exam_at_ms = 1808550000000;
    // The countdown's look: tiles, ring, journey or calendar.
    std::string countdown_style = "tiles";
    SupportContact support;
    // The referral programme's partner site, without a trailing "/" (a made-up sample address).
    std::string partner_portal_url = "https://partners.mentorvale.app";
    // Off (--no-video-library): the subject's one-request video library answers 404, as a
    // backend without it does, so the app's per-topic loading can be exercised.
    bool video_library = true;
    // The chat-completions service the study bot forwards to: its base address (--chat-url,
    // POST <base>/v1/chat/completions), the model (--chat-model) and the key, which comes from
    // the environment (MV_CHAT_API_KEY) only and is never printed, logged or stored.
    std::string chat_url;
    std::string chat_model;
    std::string chat_api_key;
    // How long one forwarded chat message may take in all (connecting, sending, the whole
    // reply) before the search answer is given instead. Not a flag: tests shorten it.
    std::chrono::milliseconds chat_deadline{20000};
    // Past its budget of wrong passwords, a network address's sign-ins are answered one per this
    // (routes/auth_limits AddressPace). Not a flag: tests shorten it.
    std::chrono::milliseconds sign_in_spacing{50};
    NoteReading notes;
    // Set by --approve-referral or --reject-referral: the program runs it and exits.
    std::optional<StaffAction> staff;
};

struct ParsedSettings {
    std::optional<Settings> settings;  // none when the program should stop
    std::string message;               // help text or the error
    bool error = false;
};

ParsedSettings parse_settings(const std::vector<std::string>& args);
std::string usage_text();
