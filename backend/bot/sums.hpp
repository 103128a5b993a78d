// Sums in a student's message: whether it asks for one to be worked out, and which question of
// the bank, if any, is that same sum. The helper cannot calculate, so a sum is answered only with
// a bank question's own worked explanation, and only when it is the same sum.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Bank;
struct Question;

namespace bot {

// A text's maths, read the same way from TeX ("$\frac{1}{3}$", "x^{2}") and from what a student
// types ("1/3", "x²", "−"): its figures and its operators, each in order, and its words.
struct SumForm {
    std::vector<std::string> figures;  // "20000" for "20,000" and "N20000"; "2.5" for "2.50"
    std::string operators;             // of + - * / = ^ √ %, "*" for × and "/" for ÷
    std::vector<std::string> words;    // content words (bot::content_words), the sum's verbs out
};
SumForm sum_form(std::string_view text);

// Whether a message asks for a sum to be worked out: it holds an expression ("2x + 5 = 17"), or
// a verb of working out with figures ("Calculate the simple interest on N20000 at 5% ...").
bool is_sum(std::string_view message);

// The bank question that is the message's sum: the same figures and operators in the same
// order, and most of the message's other words in its text. None when no question is.
const Question* same_sum(const Bank& bank, std::string_view message);

}  // namespace bot
