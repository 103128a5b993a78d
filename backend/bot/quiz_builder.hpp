// Multiple-choice questions made from a student's own notes, without any language model: each
// is one of the text's central sentences with one of its key terms blanked (a term of the
// subject, a name, a word it defines or a figure, never a common word), the term and three
// others of its kind as options (a plural noun for a plural noun, a person for a person, a year
// for a year), and the sentence itself as the explanation. The same text always gives the same
// quiz.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bot/lexicon.hpp"

namespace bot {

struct QuizQuestion {
    std::string question;              // the sentence with its key term blanked
    std::vector<std::string> options;  // four distinct texts
    int answer = 0;                    // index of the right option
    std::string explanation;           // quotes the sentence
};

// Up to `count` questions, in the text's order, each on another term; a third of them on the
// notes' figures when they have some. Fewer (or none) when the text has too few sentences or
// terms to ask about. The lexicon tells the parts of speech; one that knows no word leaves the
// notes' own use of their words to tell them.
std::vector<QuizQuestion> build_quiz(std::string_view text, std::size_t count,
                                     const Lexicon& lexicon);

// A title for a quiz on this text: its first heading (the first line, unless it is a page number,
// a date, an address or a placeholder such as "Untitled"; of a few heading lines, the first not
// in capitals), else "Notes on" and the term the text comes back to most, else `fallback`.
std::string quiz_title(std::string_view text, std::string_view fallback);

// A title for a quiz on a PDF's text: its first heading, else the file's name (without ".pdf"),
// else "Notes on" its main term, else "Your PDF". Never the document's own title: what makers
// write there ("about:blank", "Untitled", "Microsoft Word - Document1") is rarely what the
// student would call it.
std::string pdf_quiz_title(std::string_view text, std::string_view file_name);

}  // namespace bot
