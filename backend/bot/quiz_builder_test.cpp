// The question builder on fixed notes: every question answerable from the notes and asking for
// a key term, with four distinct options of the answer's kind, nothing asked twice; with WordNet
// and without it.
#include "bot/quiz_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "bot/study_helper.hpp"
#include "json_body.hpp"
#include "seed/library.hpp"
#include "settings.hpp"

namespace {

// WordNet where the server reads it (when installed), and a lexicon that knows no word: the
// builder without it.
struct Lexicons {
    bot::Lexicon wordnet{NoteReading{}.wordnet};
    bot::Lexicon none;
};
const Lexicons& lexicons() {
    static const Lexicons all;
    return all;
}
std::vector<std::pair<std::string, const bot::Lexicon*>> each_lexicon() {
    std::vector<std::pair<std::string, const bot::Lexicon*>> out;
    if (lexicons().wordnet.available()) {
        out.push_back({"with WordNet", &lexicons().wordnet});
    } else {
        ADD_FAILURE() << "WordNet is not in " << NoteReading{}.wordnet
                      << ": install wordnet-base (scripts/lib.sh does)";
    }
    out.push_back({"without WordNet", &lexicons().none});
    return out;
}

const char* const kNotes =
    "The cell and its organelles\n\n"
    "The cell is the basic unit of life. Robert Hooke first described cells in 1665 when he "
    "looked at cork under a microscope. The nucleus controls the activities of the cell and "
    "holds its chromosomes. Mitochondria release energy from food during aerobic respiration. "
    "Chloroplasts contain chlorophyll, which traps light energy for photosynthesis. The cell "
    "membrane controls what enters and leaves the cell. Plant cells have a cellulose cell wall "
    "that keeps their shape. Ribosomes make proteins from amino acids. The vacuole of a plant "
    "cell stores cell sap and keeps the cell firm. Animal cells store food as glycogen, while "
    "plant cells store it as starch. Osmosis moves water into a plant cell until the cell wall "
    "resists. Anton van Leeuwenhoek saw living bacteria through his lenses in 1676.";

// The lower-case words of a text that carry meaning and its figures, as the study helper reads
// them ("2.73", "newton's" whole): what could answer a gap, or give its answer away.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& w : bot::words_of(text)) {
        if (w.content || w.figure) {
            out.push_back(w.lower);
        }
    }
    return out;
}

// An option that is a figure: "1665", "3,000", "22.4", "20%".
struct Shape {
    double value = 0;
    int decimals = 0;
    bool percent = false;
    bool year = false;
};
std::optional<Shape> figure_shape(const std::string& option) {
    static const std::regex figure(R"(^(\d{1,3}(?:,\d{3})+|\d+)(?:\.(\d+))?(%?)$)");
    std::smatch m;
    if (!std::regex_match(option, m, figure)) {
        return std::nullopt;
    }
    Shape s;
    std::string digits = m[1].str();
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    s.value = std::stod(digits + (m[2].matched ? "." + m[2].str() : ""));
    s.decimals = static_cast<int>(m[2].length());
    s.percent = m[3].length() > 0;
    s.year =
        !s.percent && m[1].length() == 4 && !m[2].matched && s.value >= 1000 && s.value <= 2100;
    return s;
}

// The sentence the explanation quotes, between its curly quotation marks.
std::string quoted_sentence(const bot::QuizQuestion& q) {
    const auto open = q.explanation.find("\u201C");
    const auto close = q.explanation.rfind("\u201D");
    EXPECT_NE(open, std::string::npos) << q.explanation;
    EXPECT_NE(close, std::string::npos) << q.explanation;
    return q.explanation.substr(open + 3, close - open - 3);
}

// The question is the sentence with the answer in its gaps: its other pieces stand in the
// sentence in order, and the answer fills the first gap.
void expect_answerable(const bot::QuizQuestion& q, const std::string& text) {
    const std::string sentence = quoted_sentence(q);
    ASSERT_NE(text.find(sentence), std::string::npos) << "not in the notes: " << sentence;
    const std::string answer = q.options.at(static_cast<std::size_t>(q.answer));
    const auto gap = q.question.find("_____");
    ASSERT_NE(gap, std::string::npos) << q.question;
    EXPECT_EQ(sentence.substr(0, gap), q.question.substr(0, gap));
    EXPECT_EQ(sentence.substr(gap, answer.size()), answer) << q.question;
    // Neither the answer nor another form of it is left in the question; no wrong option (nor
    // a form of it) stands in the sentence, where it could be a second right answer.
    auto forms = [](const std::string& a, const std::string& b) {
        return a.rfind(b, 0) == 0 || b.rfind(a, 0) == 0 ||
               (a.size() >= 5 && b.size() >= 5 && a.substr(0, 5) == b.substr(0, 5));
    };
    for (const auto& w : words(q.question)) {
        for (const auto& a : words(answer)) {
            EXPECT_FALSE(forms(w, a)) << w << " gives away " << answer;
        }
    }
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        if (static_cast<int>(i) == q.answer) {
            continue;
        }
        if (const auto f = figure_shape(q.options[i])) {
            // A figure of the sentence itself is no wrong option.
            for (const auto& w : words(sentence)) {
                if (const auto g = figure_shape(w)) {
                    EXPECT_NE(f->value, g->value) << q.options[i] << " in " << sentence;
                }
            }
            continue;
        }
        for (const auto& w : words(sentence)) {
            for (const auto& o : words(q.options[i])) {
                EXPECT_FALSE(forms(w, o)) << q.options[i] << " in " << sentence;
            }
        }
    }
}

// Four distinct options, none a form of another ("cell", "cells"), the answer among them; wrong
// options that are the notes' own terms (or, for a figure, figures); options that read where
// the gap stands (after "a" or "an", and with a capital when the gap opens the sentence); and
// the question answerable from the notes.
void expect_sound(const bot::QuizQuestion& q, const std::string& text) {
    SCOPED_TRACE(q.question);
    ASSERT_EQ(q.options.size(), 4u);
    ASSERT_GE(q.answer, 0);
    ASSERT_LT(q.answer, 4);
    const bool figure = figure_shape(q.options[static_cast<std::size_t>(q.answer)]).has_value();
    const auto gap = q.question.find("_____");
    std::set<std::string> distinct;
    for (const auto& o : q.options) {
        ASSERT_FALSE(o.empty());
        distinct.insert(lower_ascii(o));
        if (figure) {
            EXPECT_TRUE(figure_shape(o)) << o << ": a figure gets figures";
            continue;
        }
        EXPECT_NE(lower_ascii(text).find(lower_ascii(o)), std::string::npos) << o;
        const bool vowel = std::string("aeiouAEIOU").find(o[0]) != std::string::npos;
        if (gap >= 3 && q.question.compare(gap - 3, 3, "an ") == 0 &&
            (gap == 3 || q.question[gap - 4] == ' ')) {
            EXPECT_TRUE(vowel) << "an " << o;
        } else if (gap >= 2 && q.question.compare(gap - 2, 2, "a ") == 0 &&
                   (gap == 2 || q.question[gap - 3] == ' ')) {
            EXPECT_FALSE(vowel) << "a " << o;
        }
        if (gap == 0) {
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(o[0]))) << o;
        }
    }
    EXPECT_EQ(distinct.size(), 4u);
    for (const auto& x : distinct) {
        for (const auto& y : distinct) {
            EXPECT_TRUE(x == y || (x.rfind(y, 0) != 0 && y.rfind(x, 0) != 0 &&
                                   x.substr(0, 5) != y.substr(0, 5)))
                << x << " / " << y;
        }
    }
    expect_answerable(q, text);
}

// A set of notes written for these tests, as a student writes them, with its key terms labelled
// by hand: "noun" (singular), "plural", "phrase" (more than one word), "person", "place",
// "group".
struct NotesSet {
    std::string subject;
    std::string text;
    std::map<std::string, std::set<std::string>> labels;  // by lower-case term
};

std::vector<NotesSet> notes_sets() {
    std::ifstream in(MENTORVALE_QUIZ_NOTES);
    EXPECT_TRUE(in) << MENTORVALE_QUIZ_NOTES;
    const json sets = json::parse(in);
    std::vector<NotesSet> out;
    for (const auto& set : sets) {
        NotesSet n;
        n.subject = set["subject"];
        for (const auto& paragraph : set["notes"]) {
            n.text += paragraph.get<std::string>() + "\n\n";
        }
        for (const auto& [kind, terms] : set["terms"].items()) {
            for (const auto& t : terms) {
                n.labels[lower_ascii(t.get<std::string>())].insert(kind);
            }
        }
        out.push_back(std::move(n));
    }
    return out;
}

}  // namespace

TEST(QuizBuilder, AsksForKeyTermsWithWrongOptionsOfTheAnswersKind) {
    const auto sets = notes_sets();
    ASSERT_GE(sets.size(), 5u);
    for (const auto& [name, lexicon] : each_lexicon()) {
        for (const auto& set : sets) {
            SCOPED_TRACE(set.subject + ", " + name);
            const auto quiz = bot::build_quiz(set.text, 30, *lexicon);
            EXPECT_GE(quiz.size(), 5u);
            std::size_t figures = 0;
            for (const auto& q : quiz) {
                SCOPED_TRACE(q.question);
                expect_sound(q, set.text);
                const std::string& answer = q.options[static_cast<std::size_t>(q.answer)];
                if (const auto a = figure_shape(answer)) {
                    // A figure of the same form and a like size: a year near the year, a
                    // percentage for a percentage, the same decimals.
                    ++figures;
                    for (const auto& o : q.options) {
                        const auto f = figure_shape(o);
                        ASSERT_TRUE(f) << o;
                        EXPECT_EQ(f->percent, a->percent) << o;
                        EXPECT_EQ(f->decimals, a->decimals) << o;
                        EXPECT_EQ(f->year, a->year) << o;
                        if (a->year) {
                            EXPECT_LE(std::abs(f->value - a->value), 100) << o;
                        } else {
                            EXPECT_TRUE(f->value * 5 >= a->value && f->value <= a->value * 5) << o;
                        }
                    }
                    continue;
                }
                // The blank is a key term of the notes, and every wrong option has its labels:
                // a plural for a plural, a phrase for a phrase, a person for a person.
                const auto label = set.labels.find(lower_ascii(answer));
                ASSERT_NE(label, set.labels.end()) << answer << " is not a key term";
                for (const auto& o : q.options) {
                    const auto other = set.labels.find(lower_ascii(o));
                    ASSERT_NE(other, set.labels.end()) << o << " is not a key term";
                    EXPECT_TRUE(std::includes(other->second.begin(), other->second.end(),
                                              label->second.begin(), label->second.end()))
                        << o << " is not of the kind of " << answer;
                }
            }
            // Every set has dates or quantities: they are asked about, in a short quiz too.
            EXPECT_GE(figures, 2u);
            const auto five = bot::build_quiz(set.text, 5, *lexicon);
            EXPECT_TRUE(std::any_of(five.begin(), five.end(), [](const bot::QuizQuestion& q) {
                return figure_shape(q.options[static_cast<std::size_t>(q.answer)]).has_value();
            }));
        }
    }
}

TEST(QuizBuilder, NeverBlanksACommonWordNorOffersAnotherPartOfSpeech) {
    // Notes like those that gave "a _____ responds to a change in its price" with the options
    // "bear", "fall", "find" and "good".
    const std::string text =
        "Demand and supply\n\n"
        "The law of demand says that a good responds to a change in its price. When prices fall, "
        "consumers find the good cheaper and buy more of it. Producers bear the cost of taxes "
        "and pass it on to consumers in higher prices. A fall in supply raises the equilibrium "
        "price of a commodity. Consumers buy more of a commodity at lower prices, so the demand "
        "curve slopes downwards. A good is normal when the demand for it rises with income. "
        "Taxes on a commodity raise its price and reduce the quantity that consumers buy.";
    const std::set<std::string> never = {"good",    "bear",   "fall",  "find", "change", "buy",
                                         "cheaper", "raises", "rises", "pass", "slopes"};
    for (const auto& [name, lexicon] : each_lexicon()) {
        SCOPED_TRACE(name);
        const auto quiz = bot::build_quiz(text, 10, *lexicon);
        EXPECT_GE(quiz.size(), 1u);
        for (const auto& q : quiz) {
            expect_sound(q, text);
            for (const auto& o : q.options) {
                EXPECT_FALSE(never.count(lower_ascii(o))) << o << " in " << q.question;
            }
        }
    }
}

TEST(QuizBuilder, EveryQuestionIsAnswerableFromTheNotesWithFourDistinctOptions) {
    for (const auto& [name, lexicon] : each_lexicon()) {
        SCOPED_TRACE(name);
        const std::string text = kNotes;
        const auto quiz = bot::build_quiz(text, 10, *lexicon);
        ASSERT_GE(quiz.size(), 5u);
        std::set<std::string> answers;
        std::set<int> positions;
        for (const auto& q : quiz) {
            expect_sound(q, text);
            EXPECT_TRUE(
                answers.insert(lower_ascii(q.options[static_cast<std::size_t>(q.answer)])).second)
                << "asked twice";
            positions.insert(q.answer);
        }
        // The right answer does not always sit in one place.
        EXPECT_GE(positions.size(), 2u);
        // The heading is not a sentence to ask about.
        for (const auto& q : quiz) {
            EXPECT_EQ(q.question.find("organelles\n"), std::string::npos);
        }
    }
}

TEST(QuizBuilder, EveryDocumentOfTheLibraryGivesSoundQuestions) {
    for (const auto& d : load_library().documents) {
        SCOPED_TRACE(d.title);
        std::string text = d.title + "\n\n";
        for (const auto& p : d.pages) {
            text += p.heading + "\n";
            for (const auto& para : p.paragraphs) {
                text += para + "\n\n";
            }
        }
        for (const auto& [name, lexicon] : each_lexicon()) {
            SCOPED_TRACE(name);
            const auto quiz = bot::build_quiz(text, 30, *lexicon);
            EXPECT_GE(quiz.size(), 5u);
            for (const auto& q : quiz) {
                expect_sound(q, text);
            }
        }
    }
}

TEST(QuizBuilder, NeverAsksForTheWordThatIntroducesAName) {
    // Notes of definitions come back to "called" and "known" more than to any term they define.
    const std::string text =
        "The green pigment in a leaf is called chlorophyll. Tiny pores under the leaf are called "
        "stomata. The simple sugar that a leaf makes is called glucose. The sugar a leaf stores "
        "for later is called starch. The vessels that carry water upwards are known as xylem. "
        "The tubes that carry food downwards are known as phloem. A plant that lacks magnesium "
        "shows a condition called chlorosis. A plant that lacks nitrogen shows stunted growth, "
        "known as dwarfing.";
    for (const auto& [name, lexicon] : each_lexicon()) {
        SCOPED_TRACE(name);
        const auto quiz = bot::build_quiz(text, 10, *lexicon);
        ASSERT_GE(quiz.size(), 3u);
        for (const auto& q : quiz) {
            expect_sound(q, text);
            for (const auto& o : q.options) {
                EXPECT_TRUE(o != "called" && o != "known") << q.question;
            }
        }
    }
}

TEST(QuizBuilder, KeepsToTheCountAndGivesTheSameQuizForTheSameNotes) {
    const bot::Lexicon& lexicon = lexicons().wordnet;
    const auto three = bot::build_quiz(kNotes, 3, lexicon);
    EXPECT_EQ(three.size(), 3u);
    const auto again = bot::build_quiz(kNotes, 3, lexicon);
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(three[i].question, again[i].question);
        EXPECT_EQ(three[i].options, again[i].options);
        EXPECT_EQ(three[i].answer, again[i].answer);
    }
    // More asked for than the notes hold: as many as there are, each still sound.
    const auto all = bot::build_quiz(kNotes, 30, lexicon);
    EXPECT_LT(all.size(), 30u);
    for (const auto& q : all) {
        expect_answerable(q, kNotes);
    }
}

TEST(QuizBuilder, NotesWithoutEnoughToAskGiveNoQuestions) {
    for (const auto& [name, lexicon] : each_lexicon()) {
        SCOPED_TRACE(name);
        for (const char* text :
             {"", "Short note.", "osmosis diffusion membrane turgid plasmolysis osmosis diffusion",
              // Sentences, but no three other terms to offer as wrong options.
              "The heart pumps blood around the body. The heart pumps blood around the body.",
              // Sentences of common words only.
              "It is a good way to do it. We find that it is the best way to do the thing."}) {
            EXPECT_TRUE(bot::build_quiz(text, 5, *lexicon).empty()) << text;
        }
        // Sentences the player would read as maths or markup are left alone.
        const auto q = bot::build_quiz(
            "Prices rose by $5 in the market each week during harvest time. "
            "The <b>price</b> of yams rose faster than the price of rice.",
            5, *lexicon);
        EXPECT_TRUE(q.empty());
    }
}

TEST(QuizBuilder, TitlesFromAHeadingOrTheMainTerm) {
    struct Case {
        const char* text;
        const char* title;
    };
    for (const Case& c : {
             Case{kNotes, "The cell and its organelles"},
             Case{"  \n\nDemand and supply\nDemand falls as price rises.", "Demand and supply"},
             Case{"Demand falls as price rises. Demand rises as price falls, other things equal.",
                  "Notes on Demand"},
             Case{"A short line of text that ends here.", "Your notes"},
             Case{"Chapter 3: Photosynthesis\nGreen plants make food from light.",
                  "Chapter 3: Photosynthesis"},
             // A label, and a line that is only a number, are not headings.
             Case{"Topics:\nDemand falls as price rises. Demand rises as price falls.",
                  "Notes on Demand"},
             Case{"1\nDemand and supply\nDemand falls as price rises.", "Demand and supply"},
         }) {
        EXPECT_EQ(bot::quiz_title(c.text, "Your notes"), c.title) << c.text;
    }
}

TEST(QuizBuilder, APdfsTitleIsItsFirstHeadingElseItsFileName) {
    const std::string body =
        "The cell is the basic unit of life, and every cell comes from another cell.";
    struct Case {
        std::string text;
        const char* file_name;
        const char* title;
    };
    for (const Case& c : {
             // What a browser prints around a page, and what a page counter or a maker leaves.
             Case{"about:blank\n\nThe Cell\n" + body, "cells.pdf", "The Cell"},
             Case{"5/3/24, 10:15 AM\nPhotosynthesis\n" + body, "cells.pdf", "Photosynthesis"},
             Case{"https://notes.example.com/cell 1/2\nThe nucleus\n" + body, "x.pdf",
                  "The nucleus"},
             Case{"Untitled\nOsmosis and diffusion\n" + body, "x.pdf", "Osmosis and diffusion"},
             Case{"3\nPage 1 of 4\nOsmosis and diffusion\n" + body, "x.pdf",
                  "Osmosis and diffusion"},
             // A school's name or a kicker in capitals over the title gives way to it; alone, it is
             // the title.
             Case{"LAGOS STATE MODEL COLLEGE\nBiology notes: the cell\n" + body, "x.pdf",
                  "Biology notes: the cell"},
             Case{"SS2 BIOLOGY NOTES\n\n" + body, "x.pdf", "SS2 BIOLOGY NOTES"},
             // A heading wrapped onto a second line.
             Case{"MENTORVALE STUDY LIBRARY · Biology\n\nBiology: the cell and its organelles "
                  "—\nsummary notes\n\nThe cell theory\n" +
                      body,
                  "x.pdf", "Biology: the cell and its organelles — summary notes"},
             // No heading: the file's name, as the student knows it.
             Case{body, "bio_chapter_3.pdf", "bio chapter 3"},
             Case{"about:blank 1/2\n" + body, "Week 2 notes.PDF", "Week 2 notes"},
             Case{body, "C:\\Users\\ada\\Week 2.pdf", "Week 2"},
             // A name that says nothing either: the main term, else a plain title.
             Case{body, "about_blank.pdf", "Notes on Cell"},
             Case{body, "Untitled.pdf", "Notes on Cell"},
             Case{body, ".pdf", "Notes on Cell"},
             Case{"A short line of text that ends here.", "", "Your PDF"},
         }) {
        EXPECT_EQ(bot::pdf_quiz_title(c.text, c.file_name), c.title)
            << c.text << " / " << c.file_name;
    }
}
