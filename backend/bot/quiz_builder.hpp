// Multiple-choice questions made from a student's own notes, without any language model: each
// is one of the text's central sentences with a key term blanked, the term and three other
// terms of the same text as options, and the sentence itself as the explanation. The same text
// always gives the same quiz.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bot {

struct QuizQuestion {
    std::string question;              // the sentence with its key term blanked
    std::vector<std::string> options;  // four distinct texts
    int answer = 0;                    // index of the right option
    std::string explanation;           // quotes the sentence
};

// Up to `count` questions, in the text's order, each on another term. Fewer (or none) when the
// text has too few sentences or terms to ask about.
std::vector<QuizQuestion> build_quiz(std::string_view text, std::size_t count);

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
