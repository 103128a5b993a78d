// The local study helper on fixed page texts: sentences, summaries, gap-fill questions, look-ups.
#include "bot/study_helper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// A page as a reader hands it over: the heading run into the first sentence, the footer last.
const char* const kPage =
    "Diffusion and osmosis Diffusion is the spreading of particles from a region of high "
    "concentration to a region of low concentration. Diffusion needs no energy from the cell. "
    "Osmosis is the diffusion of water through a selectively permeable membrane. Water moves by "
    "osmosis from a dilute solution to a concentrated solution. A plant cell in pure water takes "
    "in water and becomes turgid. The cell wall stops the plant cell from bursting. Red blood "
    "cells have no wall, so they may burst in pure water. Robert Hooke named the cell in 1665. "
    "Page 4 of 6";

// Each pass searches again from the start for the first five-underscore gap and swaps in the
// answer. A question with two gaps therefore gets the answer twice: "pure _____ takes in _____"
// with "water" becomes the page sentence again.
std::string replaced(std::string text, const std::string& answer) {
    for (auto at = text.find("_____"); at != std::string::npos; at = text.find("_____")) {
        text.replace(at, 5, answer);
    }
    return text;
}

bool ends_with(const std::string& s, const std::string& end) {
    // The size check comes first, so `s.size() - end.size()` cannot wrap around when `end` is
    // longer than `s`.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Each case pairs a text with the exact sentence list expected. The cases cover abbreviations,
// decimals, initials, quotation marks, collapsed runs of spaces, blank lines, run-in headings and
// bullets, and empty text, which gives no sentences.
TEST(StudyHelper, SplitsSentencesWhereTheyEnd) {
    using List = std::vector<std::string>;
    const std::vector<std::pair<std::string, List>> cases = {
        {"Mr. Ade came. He sat.", {"Mr. Ade came.", "He sat."}},
        {"It costs 2.5 naira. Buy it.", {"It costs 2.5 naira.", "Buy it."}},
        {"e.g. salt is cheap. Yes.", {"e.g. salt is cheap.", "Yes."}},
        {"J. P. Clark wrote plays. He was a poet.", {"J. P. Clark wrote plays.", "He was a poet."}},
        {"At s.t.p. (0 °C) a mole fills 22.4 dm³. Good.",
         {"At s.t.p. (0 °C) a mole fills 22.4 dm³.", "Good."}},
        {"“Why?” she asked. Then she left.", {"“Why?” she asked.", "Then she left."}},
        {"Wait! Who is   there?\nNobody.", {"Wait!", "Who is there?", "Nobody."}},
        {"Line one\n\nLine two", {"Line one", "Line two"}},
        // A heading that a reader ran into the first sentence comes off it, names do not.
        {"The cell theory The cell is small. It lives.",
         {"The cell theory", "The cell is small.", "It lives."}},
        {"Movement of substances into cells Diffusion is passive.",
         {"Movement of substances into cells", "Diffusion is passive."}},
        {"Money in Nigeria is issued by the Central Bank. It is the naira.",
         {"Money in Nigeria is issued by the Central Bank.", "It is the naira."}},
        // A list item's bullet is not part of its sentence.
        {"Laws follow: \u2022 log xy = log x + log y. \u2022 \u2022 Done.",
         {"Laws follow: \u2022 log xy = log x + log y.", "Done."}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        // The text is streamed with the failure, so a failing case names itself.
        EXPECT_EQ(bot::sentences(text), expected) << text;
    }
}

// bot::kind_of sorts a question into summary, quiz or search. A question that asks neither for an
// explanation nor for questions falls to search.
TEST(StudyHelper, TellsWhatAQuestionAsksFor) {
    const std::vector<std::pair<std::string, bot::Ask>> cases = {
        {"Explain this page simply", bot::Ask::summary},
        {"Can you summarise it?", bot::Ask::summary},
        {"What is this page about?", bot::Ask::summary},
        {"Quiz me on this page", bot::Ask::quiz},
        {"What would JAMB ask from this?", bot::Ask::quiz},
        {"Give me three questions", bot::Ask::quiz},
        {"What is osmosis?", bot::Ask::search},
        {"Tell me about the cell wall", bot::Ask::search},
    };
    for (const auto& [question, kind] : cases) {
        EXPECT_EQ(bot::kind_of(question), kind) << question;
    }
}

TEST(StudyHelper, ContentWordsDropSmallWordsFiguresAndPlurals) {
    // The expected words are lower case with plural and possessive endings reduced ("cells'" to
    // "cell", "bodies" to "body", "processes" to "process"). The small words, the figure 1665 and
    // the single letters x and y are gone.
    EXPECT_EQ(bot::content_words("The cells' processes in 1665 were the bodies of x and y."),
              (std::vector<std::string>{"cell", "process", "body"}));
    // "gas" keeps its final s, while "moves" becomes "move".
    EXPECT_EQ(bot::content_words("Osmosis moves gas; what is it?"),
              (std::vector<std::string>{"osmosis", "move", "gas"}));
}

// central_sentences(all, 3) has to return exactly these three sentences, listed in the order they
// stand on the page rather than in any ranking order.
TEST(StudyHelper, SummaryIsTheCentralSentencesInPageOrder) {
    const auto all = bot::sentences(kPage);
    // Here kPage splits into the heading "Diffusion and osmosis", eight full sentences and the
    // footer "Page 4 of 6".
    const auto summary = bot::central_sentences(all, 3);
    EXPECT_EQ(summary, (std::vector<std::string>{
                           "Diffusion needs no energy from the cell.",
                           "A plant cell in pure water takes in water and becomes turgid.",
                           "Red blood cells have no wall, so they may burst in pure water.",
                       }));
    // Not the aside, whose words the page does not come back to; never the heading or the page
    // number, even when every sentence is asked for.
    EXPECT_EQ(std::count(summary.begin(), summary.end(), "Robert Hooke named the cell in 1665."),
              0);
    // Asking for 20 gives back no more than the eight full sentences. The heading and the footer
    // are never among them.
    const auto every = bot::central_sentences(all, 20);
    EXPECT_EQ(every.size(), 8u);
    EXPECT_EQ(std::count(every.begin(), every.end(), "Page 4 of 6"), 0);
    EXPECT_EQ(std::count(every.begin(), every.end(), "Diffusion and osmosis"), 0);
    // Two sentences are compared by their positions in `all`, which are found with std::find. This
    // checks that the result keeps the order of the page.
    EXPECT_TRUE(std::is_sorted(every.begin(), every.end(), [&](const auto& a, const auto& b) {
        return std::find(all.begin(), all.end(), a) < std::find(all.begin(), all.end(), b);
    }));
}

// Each question is a page sentence with one term blanked as "_____", and the blanked term is its
// answer.
TEST(StudyHelper, GapFillQuestionsBlankOneTermOfAPageSentence) {
    const auto all = bot::sentences(kPage);
    const auto questions = bot::cloze_questions(all, 4);
    ASSERT_EQ(questions.size(), 4u);
    std::set<std::string> answers;
    // `last` is the index of the previous question's sentence. GE lets two questions come from one
    // sentence, but the `answers` set still makes them differ in their answer.
    std::size_t last = 0;
    for (const auto& q : questions) {
        ASSERT_NE(q.question.find("_____"), std::string::npos) << q.question;
        // Filling the gap gives back the page's own sentence, in page order.
        const auto at = std::find(all.begin(), all.end(), replaced(q.question, q.answer));
        ASSERT_NE(at, all.end()) << q.question << " / " << q.answer;
        EXPECT_GE(static_cast<std::size_t>(at - all.begin()), last);
        last = static_cast<std::size_t>(at - all.begin());
        // set::insert returns false in `.second` when the answer is already in the set. That marks
        // a repeated answer.
        EXPECT_TRUE(answers.insert(q.answer).second) << q.answer;
    }
    // The answer comes back in lower case ("diffusion"), even though the sentence may use the term
    // with a capital elsewhere.
    EXPECT_EQ(questions[0].question,
              "Osmosis is the _____ of water through a selectively "
              "permeable membrane.");
    EXPECT_EQ(questions[0].answer, "diffusion");
    // Every appearance of the term is blanked, so the question does not answer itself.
    EXPECT_EQ(questions[1].question,
              "A plant cell in pure _____ takes in _____ and becomes turgid.");

    // A count below the number of candidate questions caps the result. A text with no full
    // sentence, such as "Figure 3 The graph", gives no questions at all.
    EXPECT_EQ(bot::cloze_questions(all, 2).size(), 2u);
    EXPECT_TRUE(bot::cloze_questions(bot::sentences("Figure 3 The graph"), 4).empty());
}

TEST(StudyHelper, LooksUpTheSentencesThatMentionTheAskedTerms) {
    const auto all = bot::sentences(kPage);
    // Singular and plural meet; the term few sentences use decides.
    EXPECT_EQ(bot::sentences_mentioning(all, bot::content_words("walls"), 4),
              (std::vector<std::string>{
                  "The cell wall stops the plant cell from bursting.",
                  "Red blood cells have no wall, so they may burst in pure water.",
              }));
    // "cell" is in most sentences and "membrane" in only one. The rarer term picks the single
    // osmosis sentence.
    EXPECT_EQ(bot::sentences_mentioning(all, bot::content_words("membrane cell"), 4),
              (std::vector<std::string>{"Osmosis is the diffusion of water through a "
                                        "selectively permeable membrane."}));
    // A term found in no sentence gives an empty list.
    EXPECT_TRUE(bot::sentences_mentioning(all, bot::content_words("photosynthesis"), 4).empty());
}

TEST(StudyHelper, EveryAnswerNamesThePageAndSaysItIsNotAnAiModel) {
    // The Reading holds a title, a page number and the page text, in that order.
    const bot::Reading page{"Biology: the cell", 4, kPage};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Explain this page simply", "• Red blood cells have no wall, so they may burst"},
        {"Quiz me on this page", "Answers: 1. diffusion; 2. water;"},
        {"Why do red blood cells burst?",
         "says about red, blood, cells and burst:\n\n• Red blood cells have no wall"},
        {"What about photosynthesis?", "does not mention photosynthesis, so I can't answer"},
        {"What is this?", "Ask me about a word or an idea on page 4"},
    };
    for (const auto& [question, part] : cases) {
        const std::string reply = bot::answer_from_page(question, page);
        EXPECT_NE(reply.find(part), std::string::npos) << question << "\n" << reply;
        // "age 4" is searched for without its first letter, so "Page 4" and "page 4" both match.
        EXPECT_NE(reply.find("age 4 of \"Biology: the cell\""), std::string::npos) << reply;
        // Every reply, whatever kind of question it answers, ends with a blank line and then
        // bot::kSourceLine.
        EXPECT_TRUE(ends_with(reply, std::string("\n\n") + bot::kSourceLine)) << reply;
    }
    // An empty title is shown as "this note". A page with no full sentences gets the too-few
    // message in place of a quiz.
    const std::string short_page =
        bot::answer_from_page("Quiz me", bot::Reading{"", 2, "Figure 3: the graph"});
    EXPECT_NE(short_page.find("Page 2 of \"this note\" has too few full sentences"),
              std::string::npos)
        << short_page;
}
