/*
 * Reads numbers in a tokenised sentence as possible quiz answers and makes wrong but plausible
 * figures to set beside them. figure_at turns the Word at an index into a Figure: its value,
 * decimals, thousands grouping and a kind of percent, year, quantity with a unit, or plain number.
 * Figures in a sentence with '=' or next to an arithmetic sign are skipped. figure_alike decides
 * whether another figure could pass for the answer. made_up_figures steps away from the answer by
 * a rounded step and keeps only candidates that figure_alike accepts and that are not taken yet.
 * figure_text writes each candidate in the answer's own style.
 */
#include "bot/figures.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "json_body.hpp"

namespace bot {

namespace {

// The words before a year: "in 1665", "from 1914 to 1918", "the election of 1959".
bool before_year(const std::string& lower) {
    static const std::set<std::string> words = {
        "in", "since", "by",     "from",  "until", "till",   "before", "after", "of", "and",
        "to", "or",    "around", "about", "year",  "during", "c",      "circa", "on", "between"};
    // Takes a word already in lower case; "c" and "circa" cover dates written as "c. 1650".
    return words.count(lower) > 0;
}

// What a figure in a sum stands beside: a power, a product, a quotient, an equation, a time.
bool in_a_sum(std::string_view sentence, std::size_t begin, std::size_t end) {
    static const std::vector<std::string_view> signs = {
        "^",      "*",      "/",      "=",      "+",      ":",     "\u00D7",
        "\u00F7", "\u2212", "\u221A", "\u00B1", "\u00B2", "\u00B3"};
    auto near = [&](std::string_view side) {
        return std::any_of(signs.begin(), signs.end(),
                           [&](std::string_view sign) { return side.find(sign) == 0; });
    };
    // Spaces on either side are skipped, so "3 ^ 2" and "3^2" are judged alike.
    std::size_t before = begin;
    while (before > 0 && sentence[before - 1] == ' ') {
        --before;
    }
    std::size_t after = end;
    while (after < sentence.size() && sentence[after] == ' ') {
        ++after;
    }
    // The sign just before the figure: look back over the longest sign (two bytes).
    for (std::size_t back = 1; back <= 2 && back <= before; ++back) {
        if (near(sentence.substr(before - back, back))) {
            return true;
        }
    }
    // A sign after the figure must come first in what follows the spaces, as "+" does in "10 + 5"
    // for the figure 10.
    return near(sentence.substr(after));
}

std::string without_plural(std::string unit) {
    // Only units longer than three characters lose an "s": "metres" becomes "metre" but "kgs"
    // stays as it is.
    if (unit.size() > 3 && unit.back() == 's') {
        unit.pop_back();
    }
    return unit;
}

// For example, rounded(7.25, 1) scales to 72.5, rounds to 73 and gives 7.3.
double rounded(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

}  // namespace

std::optional<Figure> figure_at(std::string_view sentence, const std::vector<Word>& words,
                                std::size_t i) {
    // i must index words, and the tokeniser must have set w.figure for a number.
    const Word& w = words[i];
    // A sentence with an equation is a worked sum: its figures are its working.
    if (!w.figure || in_a_sum(sentence, w.begin, w.end) ||
        sentence.find('=') != std::string_view::npos) {
        return std::nullopt;
    }
    Figure f;
    f.text = w.text;
    f.end = w.end;
    std::string digits;
    // Commas are dropped and mark the figure as grouped: "1,250.5" gives digits "1250.5", grouped,
    // with 1 decimal.
    for (const char c : w.text) {
        if (c == ',') {
            f.grouped = true;
        } else {
            digits += c;
        }
    }
    const auto point = digits.find('.');
    f.decimals = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    // Zero, or text strtod cannot read (which gives 0), fails the test below and yields no figure.
    f.value = std::strtod(digits.c_str(), nullptr);
    if (!(f.value > 0)) {
        return std::nullopt;
    }
    const Word* next = i + 1 < words.size() ? &words[i + 1] : nullptr;
    // Exactly one space must separate the two words, so "5  kg" with two spaces or "5-kg" gets no
    // unit.
    const bool next_close = next && sentence.substr(w.end, next->begin - w.end) == " ";
    // "45%" keeps its sign in the text, and end moves past it.
    if (w.end < sentence.size() && sentence[w.end] == '%') {
        f.kind = Figure::Kind::percent;
        f.text += "%";
        f.end = w.end + 1;
        return f;
    }
    // "45 percent" and "45 per cent" are percentages too, but their text stays "45".
    if (next_close && (next->lower == "percent" || (next->lower == "per" && i + 2 < words.size() &&
                                                    words[i + 2].lower == "cent"))) {
        f.kind = Figure::Kind::percent;
        return f;
    }
    // A unit: the word right after it, unless it is a small word or a name ("in 1960 Nigeria");
    // short units are written with capitals ("50 N", "240 V", "60 Hz").
    if (next_close && !next->figure && !next->lower.empty() && next->content &&
        (!std::isupper(static_cast<unsigned char>(next->text[0])) || next->text.size() <= 2)) {
        f.unit = next->lower;
    } else if (next_close && !next->figure && next->letters == 1 && next->lower != "a" &&
               next->lower != "i") {
        f.unit = next->lower;
    }
    // A year is a whole, ungrouped figure from 1000 to 2100: with no unit, or after a word like
    // "in", whose unit is then dropped; "1500 metres" stays a quantity.
    const bool whole = f.decimals == 0 && !f.grouped && f.value >= 1000 && f.value <= 2100;
    if (whole && (f.unit.empty() || (i > 0 && before_year(words[i - 1].lower)))) {
        f.kind = Figure::Kind::year;
        f.unit.clear();
        return f;
    }
    f.kind = f.unit.empty() ? Figure::Kind::number : Figure::Kind::quantity;
    return f;
}

bool figure_alike(const Figure& answer, const Figure& other) {
    // Kind and decimals must agree, and the other value must be positive.
    if (answer.kind != other.kind || answer.decimals != other.decimals || !(other.value > 0)) {
        return false;
    }
    // Grouping must agree once either value reaches 1000, so "1,200" is never set beside "1300".
    if (std::max(answer.value, other.value) >= 1000 && answer.grouped != other.grouped) {
        return false;
    }
    switch (answer.kind) {
        case Figure::Kind::year:
            // Years count as alike within a century of each other.
            return std::abs(answer.value - other.value) <= 100;
        case Figure::Kind::percent:
            // Not all of it unless the answer is.
            return answer.value >= 100 || other.value < 100;
        case Figure::Kind::quantity:
            if (without_plural(answer.unit) != without_plural(other.unit)) {
                return false;
            }
            [[fallthrough]];
        case Figure::Kind::number:
            // Within a factor of 5 both ways: an answer of 20 allows 4 through 100.
            return other.value <= answer.value * 5 && other.value * 5 >= answer.value;
    }
    return false;
}

std::string figure_text(const Figure& like, double value) {
    char buffer[64];
    // Printed with the answer's decimals, so 12 with one decimal becomes "12.0".
    std::snprintf(buffer, sizeof buffer, "%.*f", like.decimals, value);
    std::string text = buffer;
    if (like.grouped) {
        const auto point = text.find('.');
        // Commas go in every three digits left of the point: "1234567.50" becomes "1234,567.50",
        // then "1,234,567.50".
        for (std::ptrdiff_t at =
                 static_cast<std::ptrdiff_t>(point == std::string::npos ? text.size() : point) - 3;
             at > 0; at -= 3) {
            text.insert(static_cast<std::size_t>(at), ",");
        }
    }
    // The sign comes back only when the answer was written with '%', so answers in "45 percent"
    // get bare numbers.
    if (!like.text.empty() && like.text.back() == '%') {
        text += "%";
    }
    return text;
}

std::vector<std::string> made_up_figures(const Figure& answer, std::size_t n, std::uint32_t seed,
                                         const std::vector<double>& taken) {
    // Years step by a decade; other kinds get a step of 1, 2 or 5 times a power of ten.
    double step = 10;
    if (answer.kind != Figure::Kind::year) {
        // A quarter of the figure; a percentage keeps room on both sides of it below 100.
        const bool bounded = answer.kind == Figure::Kind::percent && answer.value < 100;
        // Answer 250 gives raw 62.5, power 10, m 6.25, step 50; answer 30% gives min(30, 70) / 2 =
        // 15, so a step of 10.
        const double raw =
            bounded ? std::min(answer.value, 100 - answer.value) / 2 : answer.value / 4;
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        const double m = raw / power;
        step = (m >= 5 ? 5 : m >= 2 ? 2 : 1) * power;
        // The step is never finer than the answer's last decimal place: 0.1 for one decimal.
        step = std::max(step, std::pow(10.0, -answer.decimals));
    }
    // The answer lowest, second, third or highest, as the seed says; then further out.
    static const int patterns[4][3] = {{1, 2, 3}, {-1, 1, 2}, {-2, -1, 1}, {-3, -2, -1}};
    // Seed 6 gives pattern {-2, -1, 1}: two figures below the answer and one above.
    std::vector<int> offsets(std::begin(patterns[seed % 4]), std::end(patterns[seed % 4]));
    // Further offsets out to ±12 steps stand in when pattern candidates are refused; repeats of
    // the pattern are caught by used.
    for (int k = 1; k <= 12; ++k) {
        offsets.push_back(k);
        offsets.push_back(-k);
    }
    std::vector<double> used = taken;
    used.push_back(answer.value);
    std::vector<std::string> out;
    for (const int k : offsets) {
        if (out.size() == n) {
            break;
        }
        Figure candidate = answer;
        candidate.value = rounded(answer.value + k * step, answer.decimals);
        // Half a unit of the last decimal, so values that print alike count as equal.
        const double tolerance = std::pow(10.0, -answer.decimals) / 2;
        // Refused: a candidate figure_alike rejects, such as one at or below zero or beyond a
        // factor of 5, a year outside 1000 to 2100, or one equal to the answer, a taken value or
        // an earlier candidate.
        if (!figure_alike(answer, candidate) ||
            (answer.kind == Figure::Kind::year &&
             (candidate.value < 1000 || candidate.value > 2100)) ||
            std::any_of(used.begin(), used.end(),
                        [&](double v) { return std::abs(v - candidate.value) < tolerance; })) {
            continue;
        }
        used.push_back(candidate.value);
        out.push_back(figure_text(answer, candidate.value));
    }
    // Fewer than n figures come back when the offsets run out first.
    return out;
}

}  // namespace bot
