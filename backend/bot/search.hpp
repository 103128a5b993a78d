// The study bot's answers without an AI service: a full-text search (SQLite FTS5) over the
// question bank's questions and the study library's pages, ranked by relevance to what the
// question asks about. An answer only quotes what it found and names where each quote comes from;
// when nothing is relevant enough it says so, and it never works a sum out itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

struct Bank;
struct Library;
struct Question;

namespace bot {

// The line that ends every answer that quotes the materials.
extern const char* const kSearchSourceLine;
// The line that ends an answer that quotes nothing.
extern const char* const kSearchedLine;
// What the answer says when nothing passes the threshold.
extern const char* const kNothingFound;
// What it says to a sum that no bank question is.
extern const char* const kCannotWorkSums;
// What it says to a question about a page whose text did not come with it.
extern const char* const kNoPageText;

// The least share of a question's weight that a passage must hold to be quoted. Each asked word
// weighs its inverse document frequency (as BM25 counts it); a word the materials never use
// weighs the most, so a passage that meets only the question's common words does not pass.
inline constexpr double kMinShare = 0.6;
// And at least this part of the best passage's share, so that the answer leaves out what meets
// fewer of the question's words than the best one does.
inline constexpr double kNearBest = 0.8;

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

struct Found {
    // The words the question asks about, as written; none when it asks about nothing.
    std::vector<std::string> asked;
    // Those of them that no passage holds.
    std::vector<std::string> unknown;
    // The passages that pass the threshold, most relevant first.
    std::vector<Hit> hits;
};

// The passages that pass the threshold, ranked by BM25 over the question's meaningful words (no
// small words, question words or words of asking), at most `most`, one of each bank question
// that differs from another only in its figures.
Found search(db::Connection& c, std::string_view question, std::size_t most);

// The answer to a searched question: a framing line in the voice (a key of the bot's voices;
// another key reads as "friendly"), then the quotes with their sources or a plain "nothing
// covers this", then the closing line.
std::string search_reply(const Found& found, const std::string& voice);

// The whole answer to a chat message that came without a page's text: a bank question's worked
// answer to a sum that is that question, a plain "I can't work sums out" to any other sum, a
// plain "I can't see the page" to a question about the open page, else the search's answer.
std::string chat_answer(db::Connection& c, const Bank& bank, std::string_view message,
                        const std::string& voice);

}  // namespace bot
