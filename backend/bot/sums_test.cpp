// Sums in a student's message: read alike from the bank's TeX and from typing, told apart from
// questions that only hold a figure, and matched to the bank question that is the same sum.
#include "bot/sums.hpp"

#include <gtest/gtest.h>

#include "seed/bank.hpp"

namespace {

// Flattens a sum form into one string, each figure followed by a blank, then "| " and the
// operators, so that a single EXPECT_EQ compares both parts and a failure prints them readably.
std::string form_of(const std::string& text) {
    const auto f = bot::sum_form(text);
    std::string out;
    for (const auto& figure : f.figures) {
        out += figure + " ";
    }
    return out + "| " + f.operators;
}

}  // namespace

TEST(Sums, TheBanksTexAndWhatAStudentTypesReadAlike) {
    // Each bank text in TeX is paired with ways a student might type the same sum: Unicode signs,
    // caret powers, spelled-out words, currency signs and dropped trailing zeros.
    const std::vector<std::pair<std::string, std::vector<std::string>>> same = {
        {"Solve for $x$: $2x + 5 = 11$", {"2x+5=11", "solve 2x + 5 = 11 for x"}},
        {"Find the roots of $x^2 - 5x + 6 = 0$",
         {"x\u00B2 \u2212 5x + 6 = 0", "x^2-5x+6=0", "x squared - 5x + 6 = 0"}},
        {"Simplify $\\frac{1}{3} + \\frac{4}{5}$", {"1/3 + 4/5"}},
        {"Simplify $\\sqrt{48}$", {"simplify \u221A48", "sqrt(48)", "sqrt 48"}},
        {"Simplify $2^{5} \\times 2^{3} \\div 2^{2}$",
         {"2\u2075 \u00D7 2\u00B3 \u00F7 2\u00B2", "2^5 * 2^3 / 2^2"}},
        {"Find the simple interest on N20000 at 5% per annum for 2 years.",
         {"simple interest on \u20A620,000 at 5% per annum for 2 years"}},
        {"A mass of 2.50 kg moves at 3 m s$^{-1}$",
         {"a mass of 2.5 kg moves at 3 m s\u207B\u00B9"}},
    };
    // Every typed form must give the very same figures and operators as its bank text.
    for (const auto& [bank, typed] : same) {
        for (const auto& t : typed) {
            EXPECT_EQ(form_of(t), form_of(bank)) << t << " / " << bank;
        }
    }
    // Pins the form itself: the figures 2, 5 and 11 in order and the operators "+=", with the x
    // and the words left out.
    EXPECT_EQ(form_of("Solve for $x$: $2x + 5 = 11$"), "2 5 11 | +=");
    // Another figure or another sign is another sum; a hyphen between words is no sign.
    EXPECT_NE(form_of("2x + 5 = 17"), form_of("2x + 5 = 11"));
    // Only the sign differs here, from + to -, and that alone must make the forms differ.
    EXPECT_NE(form_of("2x - 5 = 11"), form_of("2x + 5 = 11"));
    // The hyphens and the slash between words, and the hyphen in carbon-12, must add no operator.
    EXPECT_EQ(bot::sum_form("a well-known and/or carbon-12 fact").operators, "");
}

TEST(Sums, TellsASumFromAQuestionThatHoldsAFigure) {
    // The messages expected to be false still hold figures (years, an ordinal, a mass number,
    // counts), but none of them asks for a calculation.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Solve 2x + 5 = 17", true},
        {"x^2 - 5x + 6 = 0", true},
        {"What is 15% of 200?", true},
        {"Calculate the simple interest on N20000 at 5% for 2 years", true},
        {"Evaluate log 100", true},
        {"How many moles are in 8 g of oxygen of molar mass 32?", true},
        {"What is osmosis?", false},
        {"Explain Newton's 2nd law", false},
        {"What happened in 1960 and 1966?", false},
        {"Why is carbon-12 the standard?", false},
        {"Give 3 examples of fungi", false},
        {"Find 2 uses of the cell membrane", false},
    };
    for (const auto& [message, sum] : cases) {
        EXPECT_EQ(bot::is_sum(message), sum) << message;
    }
}

TEST(Sums, FindsTheBankQuestionThatIsTheSameSumAndNoOther) {
    Bank bank;
    for (const char* text : {"Solve for $x$: $2x + 5 = 11$", "Find the mean of 4, 7, 9, 12, 3.",
                             "Find the roots of $x^2 - 5x + 6 = 0$"}) {
        Question q;
        q.text = text;
        bank.questions.push_back(q);
    }
    // Each message is paired with the index in bank.questions of the question it should match, or
    // -1 where same_sum must return null.
    const std::vector<std::pair<std::string, int>> cases = {
        {"solve 2x+5=11", 0},
        {"Solve the equation 2x + 5 = 11, please show the working", 0},
        {"What is the mean of 4, 7, 9, 12 and 3?", 1},
        {"x\u00B2 \u2212 5x + 6 = 0", 2},
        {"Solve 2x + 5 = 17", -1},
        {"Solve 2x - 5 = 11", -1},
        // The same figures, asked for something else.
        {"Find the median of 4, 7, 9, 12, 3", -1},
        {"Find the mean of 4, 7, 9, 3, 12", -1},
    };
    for (const auto& [message, index] : cases) {
        const Question* q = bot::same_sum(bank, message);
        // A null result becomes -1; any other result is turned into its index by subtracting the
        // start of bank.questions.
        EXPECT_EQ(q ? static_cast<int>(q - bank.questions.data()) : -1, index) << message;
    }
}
