// Figures in notes as a question asks for them, and the made-up figures offered beside them.
#include "bot/figures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The figure at the first word of `sentence` that is one ("1665", "22.4"...).
std::optional<bot::Figure> first_figure(const std::string& sentence) {
    // Returns whatever figure_at gives for the first word flagged as a figure, even when that is
    // nothing; a later figure in the same sentence is never tried.
    const auto words = bot::words_of(sentence);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].figure) {
            return bot::figure_at(sentence, words, i);
        }
    }
    // No word of the sentence is flagged as a figure.
    return std::nullopt;
}

// Drops thousands separators so "3,000" reads as 3000; std::stod stops at the first character it
// cannot parse, so "20%" reads as 20.
double value_of(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return std::stod(text);
}

}  // namespace

TEST(Figures, ReadsTheKindOfAFigureFromTheWordsAroundIt) {
    using Kind = bot::Figure::Kind;
    struct Case {
        const char* sentence;
        Kind kind;
        const char* text;
        const char* unit;
        int decimals;
    };
    // The kind comes from the words around the figure: "per cent" makes 12.5 a percentage though
    // its text has no "%", and "workers" makes 1500 a quantity rather than a year.
    for (const Case& c : {
             Case{"Robert Hooke described cells in 1665 when he looked at cork.", Kind::year,
                  "1665", "", 0},
             Case{"In 1960 Nigeria became independent.", Kind::year, "1960", "", 0},
             Case{"Air holds about 78% nitrogen.", Kind::percent, "78%", "", 0},
             Case{"Prices rose by 12.5 per cent in a year.", Kind::percent, "12.5", "", 1},
             Case{"One mole of gas occupies 22.4 dm3 at s.t.p.", Kind::quantity, "22.4", "dm3", 1},
             Case{"Calabar receives over 3,000 mm of rain.", Kind::quantity, "3,000", "mm", 0},
             // A year-like number that counts something is a quantity.
             Case{"The firm employs 1500 workers in Lagos.", Kind::quantity, "1500", "workers", 0},
             Case{"A human cell has 46 chromosomes.", Kind::quantity, "46", "chromosomes", 0},
             Case{"The answer is 42, as the notes say.", Kind::number, "42", "", 0},
         }) {
        SCOPED_TRACE(c.sentence);
        const auto f = first_figure(c.sentence);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->kind, c.kind);
        EXPECT_EQ(f->text, c.text);
        EXPECT_EQ(f->unit, c.unit);
        EXPECT_EQ(f->decimals, c.decimals);
    }
    // A figure in a sum or a date is not asked for alone.
    for (const char* sentence :
         {"Light travels at 3 × 10^8 metres a second.", "The sum 12 + 30 = 42 is easy.",
          "It began at 10:15 am.", "The notes were written on 5/3/24 in class."}) {
        // Here every word flagged as a figure must be refused, not only the first one.
        const auto words = bot::words_of(sentence);
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i].figure) {
                EXPECT_FALSE(bot::figure_at(sentence, words, i))
                    << words[i].text << " in " << sentence;
            }
        }
    }
}

TEST(Figures, MadeUpFiguresLookLikeTheAnswerAndGiveNothingAway) {
    for (const char* sentence :
         {"Hooke described cells in 1665 under a microscope.",
          "Air holds about 78% nitrogen by volume.", "Carbon dioxide is about 0.04% of the air.",
          "One mole of gas occupies 22.4 dm3 at room temperature.",
          "Calabar receives over 3,000 mm of rain in a year.",
          "Lake Chad has shrunk by about 90% since then.",
          "A tree may lose 12 litres of water in an hour."}) {
        SCOPED_TRACE(sentence);
        const auto answer = first_figure(sentence);
        ASSERT_TRUE(answer);
        std::set<int> places;
        // Eight seeds must between them move the answer's place among the options.
        for (std::uint32_t seed = 0; seed < 8; ++seed) {
            // Three times the answer must never be offered: for 1665 that is 4995, for 22.4 it is
            // 67.2.
            const std::vector<double> taken = {answer->value * 3};
            const auto made = bot::made_up_figures(*answer, 3, seed, taken);
            // Exactly three are asked for, so none may be dropped for clashing with the answer or
            // `taken`.
            ASSERT_EQ(made.size(), 3u);
            std::set<std::string> distinct(made.begin(), made.end());
            EXPECT_EQ(distinct.size(), 3u);
            int below = 0;
            for (const auto& text : made) {
                // The copy keeps the answer's kind, unit, decimals and separators, so only the
                // made-up value is compared with it.
                bot::Figure f = *answer;
                f.value = value_of(text);
                // Writing the parsed value back in the answer's style must give the same text, so
                // "3,000" stays grouped and "22.4" keeps one decimal.
                EXPECT_EQ(bot::figure_text(*answer, f.value), text);
                EXPECT_TRUE(bot::figure_alike(*answer, f)) << text;
                EXPECT_NE(f.value, answer->value) << text;
                EXPECT_NE(f.value, taken[0]) << text;
                EXPECT_GT(f.value, 0) << text;
                if (answer->kind == bot::Figure::Kind::percent) {
                    EXPECT_LE(f.value, 100) << text;
                }
                // Counts the made-up figures below the answer: 0 means the answer is the lowest, 3
                // the highest.
                below += f.value < answer->value ? 1 : 0;
            }
            places.insert(below);
        }
        // Where the answer stands among the options changes with the seed.
        EXPECT_GE(places.size(), 2u);
    }
}

TEST(Figures, AlikeFiguresShareKindUnitDecimalsAndSize) {
    // Two reference figures: a year, and a quantity in "mm" with no separators or decimals.
    const auto year = first_figure("It was founded in 1861 by traders.");
    const auto rain = first_figure("Kano receives 800 mm of rain.");
    ASSERT_TRUE(year && rain);
    struct Case {
        const char* sentence;
        bool like_year, like_rain;
    };
    // 1918 is within 100 years of 1861, while 1455 is 406 years off. "1,800" has separators that
    // 800 lacks, but 1800 is 2.25 times 800. 950 is in "cm", 950.5 has a decimal, and 64 is 12.5
    // times smaller than 800.
    for (const Case& c : {Case{"The war ended in 1918 after four years.", true, false},
                          Case{"It was recorded in 1455 by a monk.", false, false},
                          Case{"Lagos receives 1,800 mm of rain.", false, false},
                          Case{"Lagos receives 1800 mm of rain.", false, true},
                          Case{"Jos receives 950 cm of rain.", false, false},
                          Case{"Jos receives 950.5 mm of rain.", false, false},
                          Case{"Sokoto receives 640 mm of rain.", false, true},
                          Case{"Sokoto receives 64 mm of rain.", false, false}}) {
        SCOPED_TRACE(c.sentence);
        const auto f = first_figure(c.sentence);
        ASSERT_TRUE(f);
        // Each case is checked against both references; a quantity in "mm" is never alike to a
        // year.
        EXPECT_EQ(bot::figure_alike(*year, *f), c.like_year);
        EXPECT_EQ(bot::figure_alike(*rain, *f), c.like_rain);
    }
}
