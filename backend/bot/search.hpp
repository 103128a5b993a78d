// The study bot's answers without an AI service: a full-text search (SQLite FTS5) over the
// question bank's explanations and the study library's pages. An answer only quotes what it
// found and names where each quote comes from; when nothing matches it says so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

struct Bank;
struct Library;

namespace bot {

// The line every searched answer ends with.
extern const char* const kSearchSourceLine;

// Rebuilds the index (table bot_passages) when what it indexes changed since it was built; an
// unchanged start writes nothing.
void refresh_search_index(db::Connection& c, const Bank& bank, const Library& library);

struct Hit {
    // "the question bank (Biology, 2022, paper 1)" or "\"Title\", page 3".
    std::string source;
    // The passage's own words: a bank question's text, answer and explanation, or a page's
    // sentences.
    std::vector<std::string> quotes;
    bool question = false;  // from the bank
};

// The passages that best match the words a question asks about, best first, each quoted by its
// sentences that mention them.
std::vector<Hit> search(db::Connection& c, std::string_view question, std::size_t most);

// The whole answer: a framing line in the voice (a key of the bot's voices; another key reads as
// "friendly"), the quotes with their sources or a plain "found nothing", and the source line.
std::string search_reply(std::string_view question, const std::vector<Hit>& hits,
                         const std::string& voice);

}  // namespace bot
