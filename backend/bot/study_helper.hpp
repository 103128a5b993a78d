// The local study helper: answers a student's question about a page from that page's own text,
// without any language model. It picks the page's central sentences, makes fill-in-the-gap
// questions from them, or finds the sentences that mention what was asked, and every answer
// says where it came from. Plain functions over text, so a chat can build on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bot {

// The page the student is reading, as the reader lends it.
struct Reading {
    std::string title;
    std::int64_t page = 1;
    std::string text;
};

// The line every answer from a page ends with.
extern const char* const kSourceLine;

enum class Ask { summary, quiz, search };
// What a question asks for: to explain or sum up the page, to be quizzed on it, or anything
// else, which is looked up on the page.
Ask kind_of(std::string_view question);

// The sentences of a text, in order, trimmed.
std::vector<std::string> sentences(std::string_view text);
// The words of a text that carry meaning (no "the", "is", "what"...), lower-case and with a
// plural's ending taken off, in order of appearance, repeats kept.
std::vector<std::string> content_words(std::string_view text);

// One word of a text: where it stands (bytes), as written, lower-case, without a plural's
// ending; whether it carries meaning, and whether it is a figure worth asking for ("1665").
struct Word {
    std::size_t begin = 0, end = 0;
    std::string text, lower, stem;
    bool content = false;
    bool figure = false;
    std::size_t letters = 0;
};
std::vector<Word> words_of(std::string_view text);

// The words a question asks about: its content words without the words of asking ("explain",
// "page", "tell"), lower-case as written, one per stem, in order.
std::vector<std::string> asked_terms(std::string_view question);

// Whether a question is about the page the student has open ("Explain this page simply", "What
// would JAMB ask from this?") and names no topic of its own, so that only the page can answer it.
bool about_the_page(std::string_view question);

// Whether a piece of text is a whole sentence (ends as one, five words or more), not a heading
// or a page number.
bool whole_sentence(const std::string& s);
// The number of words of a text.
std::size_t word_count(const std::string& text);

// The `count` sentences that share most of the page's recurring words, in page order.
std::vector<std::string> central_sentences(const std::vector<std::string>& sentences,
                                           std::size_t count);

struct Cloze {
    std::string question;  // the sentence with its key term blanked
    std::string answer;    // the term, as the page writes it
};
// Up to `most` gap-fill questions from the page's central sentences, in page order, each on
// another term.
std::vector<Cloze> cloze_questions(const std::vector<std::string>& sentences, std::size_t most);

// The sentences that mention any of the terms (content words), the ones with most terms first
// when more than `most` do; answered in page order.
std::vector<std::string> sentences_mentioning(const std::vector<std::string>& sentences,
                                              const std::vector<std::string>& terms,
                                              std::size_t most);

// The helper's whole answer to a question about the page. The page text must not be empty.
std::string answer_from_page(std::string_view question, const Reading& reading);

}  // namespace bot
