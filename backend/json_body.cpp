/*
 * Reads fields from a request's JSON body, query string and path, and turns any absent or
 * malformed field into an ApiError whose message speaks to the student. Each body reader looks the
 * field up with find, which treats a null like an absent key, then checks the JSON type: an absent
 * required field goes to field_missing and a wrong type to field_unreadable. Those message
 * builders look the field up in kFieldWords through field_words, and its noun, how it was given,
 * plurality and amount flag decide the wording. Small text helpers and email normalisation sit
 * beside them for routes to use.
 */
#include "json_body.hpp"

#include <charconv>
#include <cmath>

namespace {

// How a student gives a field: typed in, chosen on screen, or sent by the app on its own. It
// decides what a refusal asks them to do.
enum class Given { typed, chosen, sent };

// A field's words for the student: the noun phrase a message names it by ("your phone number"),
// how it is given, whether it is plural ("your notes are"), and whether it is an amount the
// student sees (a range is worth telling then; for an id it is not).
struct FieldWords {
    // The key as a route names it; field_words matches it against a path's last part, then its
    // first.
    std::string_view field;
    std::string_view noun;
    Given given;
    bool plural = false;
    bool amount = false;
};

// Every field a route reads through these helpers; a field missing here is named "one of the
// details sent", never by its own name.
constexpr FieldWords kFieldWords[] = {
    {"email", "your email address", Given::typed},
    {"password", "your password", Given::typed},
    {"newPassword", "your new password", Given::typed},
    {"currentPassword", "your current password", Given::typed},
    {"name", "your name", Given::typed},
    {"fullName", "your name", Given::typed},
    {"otp", "the code from your email", Given::typed},
    {"code", "the code", Given::typed},
    {"referralCode", "the referral code", Given::typed},
    {"message", "your message", Given::typed},
    {"text", "your notes", Given::typed, true},
    {"phone", "your phone number", Given::typed},
    {"note", "your note", Given::typed},
    {"q", "your search", Given::typed},
    {"subjectId", "a subject", Given::chosen},
    {"subjectIds", "your subjects", Given::chosen, true},
    {"subjects", "your subjects", Given::chosen, true},
    {"weakSubjects", "your weak subjects", Given::chosen, true},
    {"year", "the year", Given::chosen, false, true},
    {"targetYear", "the year you're aiming for", Given::chosen, false, true},
    {"paperModel", "the paper", Given::chosen},
    {"numberOfQuestions", "the number of questions", Given::chosen, false, true},
    {"count", "the number of questions", Given::chosen, false, true},
    {"limit", "the number to show", Given::chosen, false, true},
    {"page", "the page number", Given::chosen, false, true},
    {"universityId", "a university", Given::chosen},
    {"courseId", "a course", Given::chosen},
    {"state", "your state", Given::chosen},
    {"topicId", "a topic", Given::chosen},
    {"mode", "the quiz mode", Given::chosen},
    {"character", "Vale's voice", Given::chosen},
    {"valeCharacter", "Vale's voice", Given::chosen},
    {"channel", "how you'll share Mentorvale", Given::chosen},
    {"answer", "your answer", Given::chosen},
    {"chosenAnswer", "your answer", Given::chosen},
    {"reason", "a reason", Given::chosen},
    {"kind", "what you're reporting", Given::chosen},
    {"accept", "whether you accept the terms", Given::chosen},
    {"pushOptOut", "your notification setting", Given::chosen},
    {"studyMotivation", "your reason for studying", Given::chosen},
    {"universityName", "the university's name", Given::sent},
    {"courseName", "the course's name", Given::sent},
    {"questionId", "the question", Given::sent},
    {"quizId", "the quiz", Given::sent},
    {"answers", "your answers", Given::sent, true},
    {"timeSpentPerSubject", "the time spent on each subject", Given::sent},
    {"durationInMinutes", "the quiz's time", Given::sent, false, true},
    {"sessions", "your saved quizzes", Given::sent, true},
    {"questions", "the questions", Given::sent, true},
    {"startedAt", "when the quiz started", Given::sent},
    {"endedAt", "when the quiz ended", Given::sent},
    {"events", "your study activity", Given::sent},
    {"ids", "the banners seen", Given::sent, true},
    {"score", "the score", Given::sent, false, true},
    {"totalQuestions", "the number of questions", Given::sent, false, true},
    {"won", "whether you won", Given::sent},
    {"durationSeconds", "the round's time", Given::sent},
    {"gameType", "the game", Given::sent},
    {"clientResultId", "the game result", Given::sent},
    {"round", "the question number", Given::sent, false, true},
    {"status", "your status", Given::sent},
    {"reading", "the page you're reading", Given::sent},
    {"title", "the title", Given::sent},
    {"image", "the photo", Given::sent},
    {"mimeType", "the photo's type", Given::sent},
    {"base64", "the photo", Given::sent},
    {"content", "the reply you're reporting", Given::sent},
    {"prompt", "what you asked", Given::sent},
    {"token", "this device's notification details", Given::sent, true},
    {"onboardingCompletedAt", "when you finished setting up", Given::sent},
};
// The fallback has an empty field and counts as sent, so a missing unknown field reads "One of the
// details sent didn't come through. Please try again."
constexpr FieldWords kSomeDetail{"", "one of the details sent", Given::sent};

// The words of a field, as a path names it: by its last part ("subjects[0].year" is a year),
// else by its first ("answers.12" is one of the answers); an index in brackets is dropped.
const FieldWords& field_words(std::string_view field) {
    // An index in brackets is dropped before the linear scan, so "subjects[0]" is matched as
    // "subjects"; a part matching no entry answers nullptr.
    const auto named = [](std::string_view part) -> const FieldWords* {
        part = part.substr(0, part.find('['));
        for (const auto& w : kFieldWords) {
            if (w.field == part) {
                return &w;
            }
        }
        return nullptr;
    };
    // For "subjects[0].year" the last part "year" matches; for "answers.12" the last part "12"
    // misses and the first part "answers" matches; with no dot the whole field is tried twice.
    const auto dot = field.find_last_of('.');
    if (const FieldWords* w =
            named(dot == std::string_view::npos ? field : field.substr(dot + 1))) {
        return *w;
    }
    const FieldWords* first = named(field.substr(0, field.find('.')));
    return first ? *first : kSomeDetail;
}

// The noun at the start of a sentence.
std::string sentence_start(const FieldWords& w) {
    std::string out(w.noun);
    // Only an ASCII lowercase first letter is raised, so "Vale's voice" stays as it is.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    return out;
}

// 12000 as "12,000", as a student reads a large number; years and the like stay "2100".
std::string with_commas(std::int64_t n) {
    std::string text = std::to_string(n);
    // Values under 10000 keep no commas, so 2100 stays "2100" while 12000 becomes "12,000";
    // negative values are all under 10000 and never get commas.
    if (n < 10000) {
        return text;
    }
    // Commas go in from the right every three digits: "1234567" gets one at 4 giving "1234,567",
    // then at 1 giving "1,234,567", and the loop stops once at is 1.
    for (std::size_t at = text.size(); at > 3; at -= 3) {
        text.insert(at - 3, 1, ',');
    }
    return text;
}

// Being noreturn lets callers such as optional_integer end on a call to bad with no return after
// it.
[[noreturn]] void bad(ApiError e) {
    throw std::move(e);
}

// A body that is not a JSON object: only an old or broken app sends one.
constexpr const char* kUnreadableBody =
    "We couldn't read what was sent. Please update Mentorvale and try again.";

// A null value counts as absent, so {"phone":null} is treated as a missing phone, and optional
// readers answer nullopt for it.
const json* find(const json& o, std::string_view field) {
    const auto it = o.find(std::string(field));
    if (it == o.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// The whole text must be consumed: "12a", "" and " 12" give nullopt, "-5" gives -5, and a value
// past the int64 range makes from_chars report an error, so it also gives nullopt.
std::optional<std::int64_t> parse_decimal(std::string_view text) {
    std::int64_t v = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

json parse_object(const std::string& body) {
    // A body of only whitespace reads as an empty object, so each required field then fails on its
    // own with field_missing instead of INVALID_JSON.
    if (trim(body).empty()) {
        return json::object();
    }
    // Parsing with exceptions off answers a discarded value for malformed text instead of
    // throwing.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        throw ApiError(400, kUnreadableBody, "INVALID_JSON");
    }
    // Valid JSON that is an array, string, number or boolean gets the same refusal as malformed
    // text.
    if (!parsed.is_object()) {
        throw ApiError(400, kUnreadableBody, "INVALID_JSON");
    }
    return parsed;
}

std::string require_string(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        bad(field_missing(field));
    }
    if (!v->is_string()) {
        bad(field_unreadable(field));
    }
    return v->get<std::string>();
}

std::optional<std::string> optional_string(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        bad(field_unreadable(field));
    }
    return v->get<std::string>();
}

// The result is trimmed, and a string of only whitespace counts as missing, not as unreadable.
std::string require_text(const json& o, std::string_view field) {
    auto text = trim(require_string(o, field));
    if (text.empty()) {
        bad(field_missing(field));
    }
    return text;
}

// optional_integer does the type checks, so only an absent or null field reaches the missing
// branch here.
std::int64_t require_integer(const json& o, std::string_view field) {
    const auto v = optional_integer(o, field);
    if (!v) {
        bad(field_missing(field));
    }
    return *v;
}

std::optional<std::int64_t> optional_integer(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        return std::nullopt;
    }
    // A whole float is taken as an integer: 3.0 gives 3, while 3.5, infinity or 1e16 are
    // unreadable; the 9e15 bound stays under 2^53, so each accepted double is exact and fits
    // int64.
    if (v->is_number_integer()) {
        return v->get<std::int64_t>();
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
            return static_cast<std::int64_t>(d);
        }
    }
    // A numeric string such as "3" lands here as unreadable, unlike id_value, which accepts it.
    bad(field_unreadable(field));
}

// Integers and floats both pass and come back as double; strings and booleans are unreadable.
std::optional<double> optional_number(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_number()) {
        bad(field_unreadable(field));
    }
    return v->get<double>();
}

std::optional<bool> optional_bool(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_boolean()) {
        bad(field_unreadable(field));
    }
    return v->get<bool>();
}

const json& require_array(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        bad(field_missing(field));
    }
    if (!v->is_array()) {
        bad(field_unreadable(field));
    }
    return *v;
}

const json& require_object(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        bad(field_missing(field));
    }
    if (!v->is_object()) {
        bad(field_unreadable(field));
    }
    return *v;
}

// An id may arrive as an integer, a whole float or a decimal string with surrounding whitespace: "
// 42 " gives 42, "4.2" and true give nullopt; zero and negatives are not refused here.
std::optional<std::int64_t> id_value(const json& v) {
    if (v.is_number_integer()) {
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
            return static_cast<std::int64_t>(d);
        }
        return std::nullopt;
    }
    if (v.is_string()) {
        return parse_decimal(trim(v.get<std::string>()));
    }
    return std::nullopt;
}

std::int64_t require_id(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        bad(field_missing(field));
    }
    const auto id = id_value(*v);
    if (!id) {
        bad(field_unreadable(field));
    }
    return *id;
}

// An absent or blank parameter answers the fallback unchecked against low and high; any other text
// that is not a decimal in range fails as out of range, so limit=500 with a range of 1 to 100
// reads "The number to show needs to be from 1 to 100."
std::int64_t query_integer(const Request& r, const std::string& name, std::int64_t fallback,
                           std::int64_t low, std::int64_t high) {
    const auto text = r.query_value(name);
    if (!text || trim(*text).empty()) {
        return fallback;
    }
    const auto v = parse_decimal(trim(*text));
    if (!v || *v < low || *v > high) {
        bad(field_out_of_range(name, low, high));
    }
    return *v;
}

// An absent, non-decimal, zero or negative id all answer 404 with the caller's message rather than
// 400; the text is not trimmed, so " 7" is not found.
std::int64_t path_id(const Request& r, const std::string& name, const std::string& not_found) {
    const auto it = r.params.find(name);
    const auto v = it == r.params.end() ? std::nullopt : parse_decimal(it->second);
    if (!v || *v <= 0) {
        throw ApiError(404, not_found, "NOT_FOUND");
    }
    return *v;
}

// The field path goes along with the error as given, such as "subjects[0].year", not as its words.
ApiError field_error(std::string_view field, std::string message) {
    return ApiError(400, std::move(message), "VALIDATION_ERROR", std::string(field));
}

// Typed fields read "Enter your phone number.", chosen ones "Choose a subject.", and sent ones
// "The quiz didn't come through. Please try again."
ApiError field_missing(std::string_view field) {
    const FieldWords& w = field_words(field);
    switch (w.given) {
        case Given::typed:
            return field_error(field, "Enter " + std::string(w.noun) + ".");
        case Given::chosen:
            return field_error(field, "Choose " + std::string(w.noun) + ".");
        case Given::sent:
            break;
    }
    return field_error(field, sentence_start(w) + " didn't come through. Please try again.");
}

ApiError field_unreadable(std::string_view field) {
    // What was sent is read as that one: "a subject" to choose, but "the subject" sent.
    std::string noun(field_words(field).noun);
    // A chosen noun with "a " becomes definite once something was sent: "a subject" becomes "the
    // subject", "a reason" becomes "the reason".
    if (noun.rfind("a ", 0) == 0) {
        noun = "the " + noun.substr(2);
    }
    return field_error(field,
                       "We couldn't read " + noun + ". Please update Mentorvale and try again.");
}

ApiError field_too_long(std::string_view field, std::size_t max_characters) {
    const FieldWords& w = field_words(field);
    return field_error(field,
                       sentence_start(w) + (w.plural ? " are" : " is") + " too long. Use at most " +
                           with_commas(static_cast<std::int64_t>(max_characters)) + " characters.");
}

ApiError field_out_of_range(std::string_view field, std::int64_t low, std::int64_t high) {
    const FieldWords& w = field_words(field);
    // A range is only spelled out for amounts; an out-of-range subjectId reads "Choose a subject."
    // and an out-of-range questionId reads as unreadable.
    if (!w.amount) {
        return w.given == Given::sent ? field_unreadable(field) : field_missing(field);
    }
    // For "page" from 1 to 12000 this gives "The page number needs to be from 1 to 12,000.";
    // plural amounts take "need".
    return field_error(field, sentence_start(w) + (w.plural ? " need" : " needs") + " to be from " +
                                  with_commas(low) + " to " + with_commas(high) + ".");
}

std::string trim(std::string_view text) {
    // Only these six ASCII characters count as space, with no locale involved; non-ASCII spaces
    // are kept.
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && space(text[b])) {
        ++b;
    }
    while (e > b && space(text[e - 1])) {
        --e;
    }
    return std::string(text.substr(b, e - b));
}

std::string cut(std::string text, std::size_t max) {
    if (text.size() <= max) {
        return text;
    }
    // max counts bytes; the end backs off while the byte at it is a UTF-8 continuation byte, so no
    // character is split: cut("aé", 2) sees the second byte of é at index 2 and answers "a".
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

// Only ASCII letters fold; bytes of multi-byte UTF-8 characters pass unchanged, as in upper_ascii
// below.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Counts bytes that are not continuation bytes, so for valid UTF-8 this is the number of code
// points: "é" counts 1, though it is 2 bytes.
std::size_t text_length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

std::string normalise_email(const json& o, std::string_view field) {
    // The whole address is lowercased, its part before the '@' included, so different cases of one
    // address normalise alike.
    const std::string email = lower_ascii(trim(require_string(o, field)));
    const auto at = email.find('@');
    const bool blank = email.find_first_of(" \t\r\n") != std::string::npos;
    if (email.empty() || email.size() > 254 || blank || at == 0 || at == std::string::npos ||
        email.find('@', at + 1) != std::string::npos ||
        email.find('.', at + 2) == std::string::npos || email.back() == '.') {
        bad(field_error(field, "That email address doesn't look right. Check it and try again."));
    }
    return email;
}
