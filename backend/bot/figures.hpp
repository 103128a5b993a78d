// Figures in notes (a date, a quantity, a percentage) as a question asks for them, and wrong
// options that look like them: the same kind, unit, decimals and size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bot/study_helper.hpp"

namespace bot {

struct Figure {
    enum class Kind { year, percent, quantity, number };
    Kind kind = Kind::number;
    double value = 0;
    int decimals = 0;      // digits after the point
    bool grouped = false;  // written with thousands separators ("1,000")
    std::string unit;      // for a quantity: the word after it, lower case ("kg", "chromosomes")
    std::string text;      // as the option shows it: "1665", "22.4", "20%"
    std::size_t end = 0;   // where it ends in its sentence (after a "%")
};

// The figure that the word `i` of `words` (from words_of(sentence)) is, when it is one worth
// asking for: none for a word that is not a figure or stands in a sum ("10^8", "3 × 4", "1/2").
std::optional<Figure> figure_at(std::string_view sentence, const std::vector<Word>& words,
                                std::size_t i);

// Whether `other` could stand in `answer`'s place: the same kind (a year for a year, a
// percentage for a percentage, a quantity of the same unit), the same decimals and separators,
// and a like size (a year within 100 years, a percentage under 100 for one under 100, other
// figures within five times either way).
bool figure_alike(const Figure& answer, const Figure& other);

// `value` written as `like` is: its decimals, separators and "%".
std::string figure_text(const Figure& like, double value);

// Up to `n` made-up figures alike to `answer` (figure_alike), spaced evenly from it in a step
// of its size, none equal to it or to any value in `taken`. `seed` picks whether the answer is
// the lowest, the highest or between them, so that its place among the options tells nothing.
std::vector<std::string> made_up_figures(const Figure& answer, std::size_t n, std::uint32_t seed,
                                         const std::vector<double>& taken);

}  // namespace bot
