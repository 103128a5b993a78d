/*
 * Turns the program's command-line words into a Settings value or a message to print.
 * parse_settings walks the arguments once, starting from the Settings defaults. Each flag that
 * takes a value consumes the next word and checks it with one of the validators above it, and the
 * first bad or unknown word ends parsing with an error that carries usage_text. Rules that tie
 * flags together (chat address with model, reason with rejection) are checked only after the loop,
 * so the order of those flags does not matter. A ParsedSettings result holds one of three things:
 * settings to run with, help text with error false, or an error message.
 */
#include "settings.hpp"

#include <charconv>
#include <regex>
#include <set>

#include "timeutil.hpp"

namespace {

// Ten years of 365 days: further than any date the app's features look at.
constexpr int kMaxClockOffsetSeconds = 315360000;

// from_chars stops at the first non-digit, so the check that ptr reached end makes "80x" fail
// instead of giving 80. A leading '+' or blank, empty text and int overflow also fail. The bounds
// are inclusive: with 0 and 65535, "-1" and "65536" are refused.
std::optional<int> parse_int(const std::string& text, int low, int high) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A chat number ends up in an address, so only an international number in digits passes.
bool phone_digits(const std::string& text) {
    // For example, "12345678" passes: it has eight digits and does not start with zero. A leading
    // '0' fails, and so does a '+' prefix, because it is not a digit.
    return text.size() >= 8 && text.size() <= 15 &&
           text.find_first_not_of("0123456789") == std::string::npos && text[0] != '0';
}

// A whole ISO time with its zone, so that the exam's moment is never read in a guessed zone.
std::optional<std::int64_t> exam_time(const std::string& text) {
    static const std::regex form(
        R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,3})?(Z|[+-]\d{2}:\d{2}))");
    // regex_match must match the whole string, so a bare date, or a time with no Z and no offset,
    // is refused before parse_iso_time sees it. One to three fraction digits are allowed.
    return std::regex_match(text, form) ? parse_iso_time(text) : std::nullopt;
}

// Text without control characters, of 1 to `max` characters.
bool plain_text(const std::string& text, std::size_t max) {
    std::size_t characters = 0;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
        // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx). "é"
        // is the two bytes 0xC3 0xA9, and only the first is counted. Bytes of 0x80 and above pass
        // the control check; only ASCII controls and DEL are refused.
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return characters >= 1 && characters <= max;
}

// An address of the form name@host.tld, lower-cased; none when it is not one.
std::optional<std::string> email_address(const std::string& text) {
    std::string email;
    for (const char c : text) {
        // Only ASCII capitals are lowered; every other byte is copied unchanged.
        email += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const auto at = email.find('@');
    if (!plain_text(email, 254) || email.find(' ') != std::string::npos || at == 0 ||
        at == std::string::npos || email.find('@', at + 1) != std::string::npos ||
        email.find('.', at + 2) == std::string::npos || email.back() == '.') {
        return std::nullopt;
    }
    return email;
}

// The partner site's base address: https, a host, no query or fragment; the app appends paths.
std::optional<std::string> site_address(std::string text) {
    static const std::regex form(R"(https://[A-Za-z0-9.-]+(:\d{1,5})?(/[A-Za-z0-9._~/-]*)?)");
    if (text.size() > 200 || !std::regex_match(text, form)) {
        return std::nullopt;
    }
    while (text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// A chat service's base address: http or https, a host, an optional port and path, no query.
std::optional<std::string> service_address(std::string text) {
    // The same rules as site_address, except that plain http is also accepted.
    static const std::regex form(R"(https?://[A-Za-z0-9.-]+(:\d{1,5})?(/[A-Za-z0-9._~/-]*)?)");
    if (text.size() > 200 || !std::regex_match(text, form)) {
        return std::nullopt;
    }
    while (text.back() == '/') {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string usage_text() {
    return "Usage: mentorvale-backend [options]\n"
           "  --port N          TCP port on 127.0.0.1 (default 4780; 0 picks a free one)\n"
           "  --db FILE         SQLite database file (default mentorvale.db)\n"
           "  --mailbox DIR     development mailbox folder for e-mailed codes (default mailbox)\n"
           "  --no-seed         do not seed the database with the question bank, or bring\n"
           "                    an earlier seed up to date\n"
           "  --threads N       worker threads (default 8)\n"
           "  --clock-offset-seconds N  run the server's clock N seconds from the real one\n"
           "                    (negative: behind; at most ten years either way; default 0)\n"
           "  --fast-hashing    cheap password hashing, for test suites only\n"
           "  --report-number N chat number for question reports, digits with the country code\n"
           "                    (default 2348000000000, a made-up sample)\n"
           "  --exam-at TIME    the UTME start the app counts down to, an ISO time, or off\n"
           "                    (default 2027-04-24T07:00:00Z, 8:00 West Africa Time: a date\n"
           "                    made up by the stand-in, not a published one)\n"
           "  --countdown-style tiles, ring, journey or calendar (default tiles)\n"
           "  --support-whatsapp N  support chat number, digits with the country code\n"
           "                    (default 2348000000001, a made-up sample)\n"
           "  --support-email A the support address (default support@mentorvale.app, a sample)\n"
           "  --support-hours T when support answers (default \"Mon–Sat, 8am–8pm\", a sample)\n"
           "  --partner-portal-url URL  the referral partners' site, https\n"
           "                    (default https://partners.mentorvale.app, a sample)\n"
           "  --no-video-library  answer 404 for /video-subjects/ID/library, so the app loads\n"
           "                    a subject's videos topic by topic\n"
           "  --chat-url URL    forward the study bot's chat to a chat-completions service\n"
           "                    (POST URL/v1/chat/completions); its key is read from the\n"
           "                    environment variable MV_CHAT_API_KEY\n"
           "  --chat-model NAME the model to ask for (needed with --chat-url)\n"
           "  --help            this text\n"
           "\n"
           "Staff actions (run against --db and --mailbox, print what they did and exit):\n"
           "  --approve-referral EMAIL  approve the referral application of EMAIL and e-mail\n"
           "                    its approval code (again sends a new code to one approved\n"
           "                    and not yet active)\n"
           "  --reject-referral EMAIL [--reason TEXT]  turn the application down\n";
}

ParsedSettings parse_settings(const std::vector<std::string>& args) {
    Settings s;
    std::optional<std::string> reason;
    // An error result has no settings, puts the usage text after the message and sets error to
    // true.
    auto error = [](std::string message) {
        return ParsedSettings{std::nullopt, std::move(message) + "\n" + usage_text(), true};
    };
    // A flag given twice simply overwrites its earlier value, so the last one wins. Staff actions
    // are the exception.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument by advancing i, so the loop's own ++i then moves past it. With
        // no argument left it returns none, and each branch reports that as its own error.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        // Returns at once, so the words after it are never checked. The message is the usage text,
        // with error false.
        if (a == "--help" || a == "-h") {
            return ParsedSettings{std::nullopt, usage_text(), false};
        } else if (a == "--no-seed") {
            s.seed = false;
        } else if (a == "--no-video-library") {
            s.video_library = false;
        } else if (a == "--fast-hashing") {
            s.fast_hashing = true;
        } else if (a == "--port" || a == "--threads") {
            const auto v = value();
            // Both flags share this branch: --port allows 0 to 65535 and --threads allows 1 to
            // 256, both picked by the flag's name.
            const auto n = v ? parse_int(*v, a == "--port" ? 0 : 1, a == "--port" ? 65535 : 256)
                             : std::nullopt;
            if (!n) {
                return error(a + " needs a number" +
                             (a == "--port" ? " from 0 to 65535" : " from 1 to 256"));
            }
            (a == "--port" ? s.port : s.threads) = *n;
        } else if (a == "--clock-offset-seconds") {
            const auto v = value();
            // The bound is symmetric: 3650 days × 86400 seconds = 315360000, which fits in an int.
            const auto n =
                v ? parse_int(*v, -kMaxClockOffsetSeconds, kMaxClockOffsetSeconds) : std::nullopt;
            if (!n) {
                const auto most = std::to_string(kMaxClockOffsetSeconds);
                return error(a + " needs a whole number of seconds from -" + most + " to " + most);
            }
            s.clock_offset_seconds = *n;
        } else if (a == "--db" || a == "--mailbox") {
            const auto v = value();
            if (!v || v->empty()) {
                return error(a + " needs a path");
            }
            (a == "--db" ? s.database : s.mailbox) = *v;
        } else if (a == "--report-number") {
            const auto v = value();
            if (!v || !phone_digits(*v)) {
                return error(a + " needs 8 to 15 digits beginning with the country code");
            }
            s.report_number = *v;
        } else if (a == "--exam-at") {
            const auto v = value();
            if (v && *v == "off") {
                // "off" clears the optional even though the default has a value, and continue
                // skips the time parsing below.
                s.exam_at_ms.reset();
                continue;
            }
            const auto at = v ? exam_time(*v) : std::nullopt;
            if (!at) {
                return error(a + " needs an ISO time such as 2027-04-24T07:00:00Z, or off" +
                             (v ? " (not \"" + *v + "\")" : std::string()));
            }
            s.exam_at_ms = *at;
        } else if (a == "--countdown-style") {
            // Built once on first use and shared by later calls.
            static const std::set<std::string> styles = {"tiles", "ring", "journey", "calendar"};
            const auto v = value();
            if (!v || !styles.count(*v)) {
                return error(a + " needs one of tiles, ring, journey or calendar");
            }
            s.countdown_style = *v;
        } else if (a == "--support-whatsapp") {
            const auto v = value();
            if (!v || !phone_digits(*v)) {
                return error(a + " needs 8 to 15 digits beginning with the country code");
            }
            s.support.whatsapp_number = *v;
        } else if (a == "--support-email") {
            const auto v = value();
            const auto email = v ? email_address(*v) : std::nullopt;
            if (!email) {
                return error(a + " needs an e-mail address");
            }
            s.support.email = *email;
        } else if (a == "--support-hours") {
            const auto v = value();
            if (!v || !plain_text(*v, 100)) {
                return error(a + " needs a short text of at most 100 characters");
            }
            s.support.hours = *v;
        } else if (a == "--partner-portal-url") {
            const auto v = value();
            const auto url = v ? site_address(*v) : std::nullopt;
            if (!url) {
                return error(a + " needs an https address without a query, such as " +
                             "https://partners.example.com");
            }
            s.partner_portal_url = *url;
        } else if (a == "--chat-url") {
            const auto v = value();
            const auto url = v ? service_address(*v) : std::nullopt;
            if (!url) {
                return error(a + " needs an http or https address without a query, such as " +
                             "http://127.0.0.1:8080");
            }
            s.chat_url = *url;
        } else if (a == "--chat-model") {
            const auto v = value();
            // Besides plain_text's limits, a model name may not contain a blank.
            if (!v || !plain_text(*v, 100) || v->find(' ') != std::string::npos) {
                return error(a + " needs a model name of at most 100 characters, without blanks");
            }
            s.chat_model = *v;
        } else if (a == "--approve-referral" || a == "--reject-referral") {
            const auto v = value();
            const auto email = v ? email_address(*v) : std::nullopt;
            if (!email) {
                return error(a + " needs the e-mail address of the application");
            }
            // Unlike the other flags, a second staff action is an error rather than an overwrite,
            // even when both are the same action.
            if (s.staff) {
                return error("give one staff action at a time");
            }
            // The reason starts empty; a --reason given anywhere on the line fills it after the
            // loop.
            s.staff = StaffAction{a == "--approve-referral" ? StaffAction::Kind::approve_referral
                                                            : StaffAction::Kind::reject_referral,
                                  *email, ""};
        } else if (a == "--reason") {
            const auto v = value();
            if (!v || !plain_text(*v, 500)) {
                return error(a + " needs a text of at most 500 characters");
            }
            // Held aside, not stored in s.staff, because --reason may come before the action it
            // belongs to.
            reason = *v;
        } else {
            return error("unknown option: " + a);
        }
    }
    // Both must be given or neither; one without the other is refused.
    if (s.chat_url.empty() != s.chat_model.empty()) {
        return error("--chat-url and --chat-model go together");
    }
    if (reason) {
        // A reason given with --approve-referral, or with no staff action at all, is an error.
        if (!s.staff || s.staff->kind != StaffAction::Kind::reject_referral) {
            return error("--reason goes with --reject-referral");
        }
        s.staff->reason = *reason;
    }
    // A successful result has an empty message and error false. chat_api_key stays at its default
    // here, since no flag sets it.
    return ParsedSettings{s, "", false};
}
