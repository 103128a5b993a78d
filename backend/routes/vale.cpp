// The study bot: its voices, explanations from the bank, answers about a page from the page's
// own text (bot/study_helper), the stored conversation and reports. A chat message without a
// page is answered by the chat service when one is configured (--chat-url), else, and whenever
// that service fails, by the local helper (bot/search): a search of the bank and the library that
// quotes what it found and says where from, or says that nothing there answers.
#include <cstring>
#include <set>

#include "api.hpp"
#include "bot/search.hpp"
#include "bot/study_helper.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/quiz_logic.hpp"
#include "routes/routes.hpp"
#include "routes/vale.hpp"
#include "seed/bank.hpp"

namespace {

// Shown as the opener when no chat service is configured; get_conversation picks between the two
// openers by app.chat.
const char* const kSearchOpener =
    "Ask me about a topic you are revising. This Mentorvale server has no AI service, so I "
    "answer by quoting the question bank and the study library, and I tell you where each quote "
    "comes from.";
const char* const kChatOpener = "Ask me anything you are stuck on.";
// Questions that the seeded bank and library answer.
const char* const kSuggestions[] = {"What is osmosis?", "What does the law of demand say?",
                                    "What is a simile?"};
// Put before a search answer when the chat service returns no answer, so the student knows where
// the reply came from.
const char* const kChatFailed =
    "(Vale's AI service could not be reached just now, so this answer comes from Mentorvale's own "
    "search.)";
// How much of the stored conversation goes to the chat service with a new message.
constexpr int kChatHistory = 20;
// The most of a chat service's answer that is kept, in bytes: what a report keeps of a reply, so
// that a reported answer is whole. Far more than a study answer needs, and it bounds what every
// load of the conversation and every later request to the service carry again.
constexpr std::size_t kMaxKept = 16000;
// Its length is taken off kMaxKept in kept(), so the cut answer plus this note still fits in
// kMaxKept bytes.
const char* const kAnswerCut = "\n\n(Vale's answer was too long to keep whole, so it ends here.)";

// Built from voices() in its order, so "friendly" comes first in each list.
json voices_json() {
    json list = json::array();
    for (const auto& v : voices()) {
        list.push_back(
            {{"key", v.key}, {"name", v.name}, {"blurb", v.blurb}, {"sample", v.sample}});
    }
    return list;
}

// The account's voice (the profile's `valeCharacter`); "friendly" until one is chosen.
std::string voice_of(db::Connection& c, std::int64_t account) {
    // Stays "friendly" when the column is NULL or no row matches the account.
    std::string selected = "friendly";
    db::for_each(c, "SELECT vale_character FROM accounts WHERE id = ?", {account},
                 [&](const db::Statement& st) {
                     if (!st.is_null(0)) {
                         // The stored value is taken as is; a key that matches no voice gives
                         // chat_turns its default manner.
                         selected = st.text(0);
                     }
                 });
    return selected;
}

// Needs a session, unlike character_list, which takes no caller, so a missing, stale or malformed
// token still gets the list.
Reply characters(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    return json_reply(
        json{{"characters", voices_json()}, {"selected", voice_of(*c, caller.account_id)}});
}

Reply character_list(App&, const Request&) {
    return json_reply(json{{"characters", voices_json()}});
}

Reply set_character(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    // Only a non-empty key in voices() passes; is_voice rejects "" and unknown names, and tests
    // show numbers and null are refused as well.
    const std::string key = require_string(b, "character");
    if (!is_voice(key)) {
        throw field_error("character", "Choose one of Vale's voices.");
    }
    // The same column the profile shows as `valeCharacter`, so a choice made here and one made
    // there replace each other.
    db::execute(*c, "UPDATE accounts SET vale_character = ? WHERE id = ?",
                {key, caller.account_id});
    return json_reply(json{{"selected", key}});
}

// Reads "B. option text" (the review's form) or a bare option text into an option index.
int chosen_from(const Question& q, const std::string& chosen) {
    // "b. Osmosis" trims to a letter and a dot, so it gives index 1 when the question has at least
    // two options. A letter past the last option falls through to matching the whole text, and an
    // empty answer gives -1.
    const std::string text = trim(chosen);
    if (text.size() >= 2 && text[1] == '.') {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        const int index = letter - 'a';
        if (index >= 0 && index < static_cast<int>(q.options.size())) {
            return index;
        }
    }
    return text.empty() ? -1 : chosen_option(q, text);
}

// Index 0 gives "A" and 2 gives "C"; callers pass only indices that are 0 or more.
std::string upper_letter(int index) {
    return std::string(1, static_cast<char>('A' + index));
}

Reply explain(App& app, const Request& r) {
    auto c = app.pool.acquire();
    require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const auto id = require_id(b, "questionId");
    const std::string chosen = optional_string(b, "chosenAnswer").value_or("");
    // A null result means the id is not in the bank, answered with 404 before any option is read.
    const Question* q = app.bank.question(id);
    if (!q) {
        throw ApiError(404, "We couldn't find that question.", "NOT_FOUND");
    }
    const int picked = chosen_from(*q, chosen);
    // The right option written as the review writes it: with `correct` 2, "C. " and that option's
    // text.
    const std::string right =
        upper_letter(q->correct) + ". " + q->options[static_cast<std::size_t>(q->correct)].text;
    std::string text =
        "This explanation comes from the Mentorvale question bank; no AI service "
        "is connected to this server.\n\nThe right answer is " +
        right + ".\n\n";
    // A negative index, as from an empty answer, is reported as not answered, not as a wrong
    // choice.
    if (picked < 0) {
        text += "You did not answer this question.\n\n";
    } else if (picked == q->correct) {
        text += "You chose " + right + ", which is right.\n\n";
    } else {
        text += "You chose " + upper_letter(picked) + ". " +
                q->options[static_cast<std::size_t>(picked)].text + ", which is not right.\n\n";
    }
    text += "Why: " + q->explanation;
    return json_reply(json{{"text", text}, {"source", "bank"}});
}

// Ordering by id gives insertion order, so each user message comes before its reply; ids are sent
// as strings.
json conversation_json(db::Connection& c, std::int64_t account) {
    json messages = json::array();
    db::for_each(c, "SELECT id, role, content FROM vale_messages WHERE account_id = ? ORDER BY id",
                 {account}, [&](const db::Statement& st) {
                     messages.push_back({{"id", std::to_string(st.integer(0))},
                                         {"role", st.text(1)},
                                         {"content", st.text(2)}});
                 });
    return messages;
}

Reply get_conversation(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    // Whether a chat service is configured; it chooses the opener and sets `aiAvailable`.
    const bool ai = static_cast<bool>(app.chat);
    json suggestions = json::array();
    for (const char* s : kSuggestions) {
        suggestions.push_back(s);
    }
    return json_reply(json{{"messages", conversation_json(*c, caller.account_id)},
                           {"opener", ai ? kChatOpener : kSearchOpener},
                           {"suggestions", suggestions},
                           {"aiAvailable", ai}});
}

Reply delete_conversation(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    // Removes all of the account's messages; reports in vale_reports are kept.
    db::execute(*c, "DELETE FROM vale_messages WHERE account_id = ?", {caller.account_id});
    return json_reply(json{{"message", "Conversation cleared."}});
}

// An answer of kMaxKept bytes or fewer comes back as it is. A longer one is cut to kMaxKept minus
// the note's length and the note is added, so the result is at most kMaxKept bytes.
std::string kept(std::string answer) {
    if (answer.size() <= kMaxKept) {
        return answer;
    }
    return cut(std::move(answer), kMaxKept - std::strlen(kAnswerCut)) + kAnswerCut;
}

// What goes to the chat service: who Vale is and the voice it speaks in, the latest stored
// messages, then the new one.
std::vector<ChatTurn> chat_turns(db::Connection& c, std::int64_t account, const std::string& voice,
                                 const std::string& message) {
    // Used when the stored voice matches none in voices().
    std::string manner = "friendly and patient";
    for (const auto& v : voices()) {
        if (voice == v.key) {
            manner = std::string(v.name) + ": " + v.blurb;
        }
    }
    std::vector<ChatTurn> turns = {
        {"system",
         "You are Vale, the study companion of Mentorvale, helping a Nigerian student prepare "
         "for the UTME. Answer accurately and say so when you are not sure. Speak in this "
         "voice: " +
             manner}};
    // Newest first, so LIMIT keeps the latest kChatHistory rows. Stored roles other than "user"
    // (replies are stored as 'model') go to the service as "assistant".
    std::vector<ChatTurn> history;
    db::for_each(c,
                 "SELECT role, content FROM vale_messages WHERE account_id = ? ORDER BY id DESC "
                 "LIMIT ?",
                 {account, static_cast<std::int64_t>(kChatHistory)}, [&](const db::Statement& st) {
                     history.push_back({st.text(0) == "user" ? "user" : "assistant", st.text(1)});
                 });
    // Added in reverse, which puts the history back in time order after the system turn.
    turns.insert(turns.end(), history.rbegin(), history.rend());
    // The new message is not stored until after the reply, so it is not already in the history.
    turns.push_back({"user", message});
    return turns;
}

// The page that the reader lends with a question; none when it sent no page text.
std::optional<bot::Reading> reading_of(const json& b) {
    // An absent or null "reading" means no page; any other value must be an object, or
    // require_object refuses it.
    if (!b.contains("reading") || b["reading"].is_null()) {
        return std::nullopt;
    }
    const json& reading = require_object(b, "reading");
    bot::Reading out;
    out.text = optional_string(reading, "text").value_or("");
    // Counted as text_length counts, not in bytes: 3000 two-byte "é" are accepted.
    if (text_length(out.text) > 3000) {
        throw field_error("reading.text",
                          "There is too much text on this page for Vale: at most 3000 characters.");
    }
    out.title = trim(optional_string(reading, "title").value_or(""));
    if (text_length(out.title) > 200) {
        throw field_too_long("reading.title", 200);
    }
    const auto page = optional_integer(reading, "page");
    // A missing page, or one below 1, is refused; tests show a string, a fraction and null are
    // too.
    if (!page || *page < 1) {
        throw field_error("reading.page",
                          "We couldn't tell which page you're on. Please try again.");
    }
    out.page = *page;
    // Title and page are checked before this, so a blank page must still have a valid title and
    // page. Blank text, as from a scan, returns no page, and the message then takes the chat path
    // like one sent without a reading.
    if (trim(out.text).empty()) {
        return std::nullopt;
    }
    return out;
}

Reply post_message(App& app, const Request& r) {
    // Held in an optional so the lease can be given back while the chat service is called and
    // taken again after.
    std::optional<db::Pool::Lease> c(app.pool.acquire());
    const Caller caller = require_caller(app, **c, r);
    const json b = parse_object(r.body);
    const std::string message = require_text(b, "message");
    // Characters, as the app counts them: 4,000 of Yoruba with its marks run past 8,000 bytes.
    if (text_length(message) > 8000) {
        throw field_too_long("message", 8000);
    }
    // Read and checked before any answer is made or row stored, so a refused page leaves nothing
    // in the conversation.
    const auto reading = reading_of(b);
    std::string reply;
    bool ai = false;
    if (reading) {
        reply = bot::answer_from_page(message, *reading);
    } else {
        // Read while the connection is still held, because chat_turns and the fallback both need
        // it.
        const std::string voice = voice_of(**c, caller.account_id);
        if (app.chat) {
            ai = true;
            // Built from the stored history before the lease is given back, as it reads the
            // database.
            const auto turns = chat_turns(**c, caller.account_id, voice, message);
            // The service may take many seconds: no database connection waits on it.
            c.reset();
            auto answer = app.chat(turns);
            // Taken again for the fallback search and for the inserts below.
            c.emplace(app.pool.acquire());
            // A present answer is trimmed by kept(); no answer gives the failure note, a blank
            // line, then the local search answer in the account's voice.
            reply = answer ? kept(std::move(*answer))
                           : std::string(kChatFailed) + "\n\n" +
                                 bot::chat_answer(**c, app.bank, message, voice);
        } else {
            reply = bot::chat_answer(**c, app.bank, message, voice);
        }
    }
    // One transaction, so the message and its reply are stored together or not at all; both share
    // one timestamp, and ids keep their order.
    const auto now = app.clock.now_ms();
    db::Transaction t(**c);
    db::execute(**c,
                "INSERT INTO vale_messages (account_id, role, content, created_at) VALUES (?, "
                "'user', ?, ?)",
                {caller.account_id, message, now});
    db::execute(**c,
                "INSERT INTO vale_messages (account_id, role, content, created_at) VALUES (?, "
                "'model', ?, ?)",
                {caller.account_id, reply, now});
    t.commit();
    // `aiAvailable` is true whenever the service was tried, including when the reply came from the
    // fallback search.
    return json_reply(json{{"reply", reply}, {"aiAvailable", ai}});
}

Reply post_report(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string kind = require_string(b, "kind");
    const std::string reason = require_string(b, "reason");
    // The only kinds and reasons stored; anything else is refused before a row is written.
    static const std::set<std::string> kinds = {"chat", "quiz", "explain"};
    static const std::set<std::string> reasons = {"offensive", "inappropriate", "wrong", "other"};
    if (!kinds.count(kind)) {
        // An unknown kind is answered as a missing field, which the tests see as 400.
        throw field_missing("kind");
    }
    if (!reasons.count(reason)) {
        throw field_error("reason",
                          "Choose a reason: offensive, inappropriate, wrong or something else.");
    }
    // Content is cut to kMaxKept, the most a kept reply holds, so a reported reply is stored
    // whole.
    const std::string content = cut(optional_string(b, "content").value_or(""), kMaxKept);
    const std::string prompt = cut(optional_string(b, "prompt").value_or(""), 8000);
    db::execute(*c,
                "INSERT INTO vale_reports (account_id, kind, reason, content, prompt, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {caller.account_id, kind, reason, content, prompt, app.clock.now_ms()});
    // 201, since each report adds a row.
    return json_reply(json{{"message", "Thanks. The report is stored for review."}}, 201);
}

}  // namespace

// Built once, on first call. The order is the order the lists show, and it puts "friendly", the
// default, first.
const std::vector<Voice>& voices() {
    static const std::vector<Voice> list = {
        {"friendly", "Friendly", "Warm and patient. Explains without making you feel slow.",
         "Close — you used the right method, just slipped on the sign. Let's redo that line."},
        {"strict", "Strict", "No sugar. Tells you plainly what you got wrong and what to fix.",
         "Wrong. You ignored the sign on the second line. Do it again, properly this time."},
        {"sarcastic", "Nigerian sarcastic",
         "Dry wit, Naija style. Will drag you a little, then teach you properly.",
         "Ah ah. You wrote +2 for sulphur in H₂SO₄? Oxygen alone is carrying −8. Let's count "
         "again, slowly."},
        {"calm", "Calm", "Steady and unhurried. Good when the exam pressure is getting to you.",
         "That is a common slip, and it is fixable. Take it one line at a time — start with the "
         "oxygen."},
        {"coach", "Coach", "High energy. Pushes you for one more set, every time.",
         "That's 3 in a row on oxidation numbers. You've got this one — give me five more and we "
         "move to bonding."},
    };
    return list;
}

// A plain search by key; "" and unknown keys give false.
bool is_voice(const std::string& key) {
    for (const auto& v : voices()) {
        if (key == v.key) {
            return true;
        }
    }
    return false;
}

// Paths are given without "/api", and the tests reach them both with and without that prefix.
void add_vale_routes(Router& r) {
    r.add("GET", "/vale/characters", characters);
    r.add("GET", "/vale/characters/list", character_list);
    r.add("PUT", "/vale/character", set_character);
    r.add("POST", "/vale/explain", explain);
    r.add("GET", "/vale/conversation", get_conversation);
    r.add("DELETE", "/vale/conversation", delete_conversation);
    r.add("POST", "/vale/message", post_message);
    r.add("POST", "/vale/report", post_report);
}
