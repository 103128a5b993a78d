/*
 * Exercises the quiz logic directly on hand-built banks, with no server: matching a chosen text to
 * an option, marking, filtering by year and paper, random drawing, hiding answers from exam
 * questions, and the start reply joined from texts. small_bank keeps the bank's id index and
 * subject list in step with its question vector, and make builds single questions with a
 * zero-based correct option. The last test compares the joined start reply byte for byte with the
 * JSON built and printed in full, first with the bank's cached texts cleared and then after
 * prepare_quiz_texts has filled them.
 */
#include <gtest/gtest.h>

#include <set>

#include "routes/quiz_logic.hpp"

namespace {

// Builds a question whose text is "Q" followed by its id; `correct` is a zero-based index into
// `options`, so 0 is letter "a" and 2 is "c".
Question make(std::int64_t id, std::int64_t subject, int year, int paper,
              std::vector<std::string> options, int correct) {
    Question q;
    q.id = id;
    q.subject_id = subject;
    q.year = year;
    q.paper = paper;
    q.text = "Q" + std::to_string(id);
    // Each option is stored with no image.
    for (auto& o : options) {
        q.options.push_back(Option{o, std::nullopt});
    }
    q.correct = correct;
    q.explanation = "because";
    q.topic = "topic";
    return q;
}

// One subject, id 1, at index 0, holding 2 years × 2 papers × 3 = 12 questions with ids 1 to 12,
// each right on its first option.
Bank small_bank() {
    Bank b;
    b.subjects.push_back(Subject{1, "Mathematics", {}, "v"});
    b.subject_index[1] = 0;
    int id = 1;
    for (int year : {2021, 2022}) {
        for (int paper : {1, 2}) {
            for (int i = 0; i < 3; ++i) {
                // Both indexes take questions.size() before the push_back, so they point at the
                // question about to be appended; taken after it, they would be off by one.
                b.question_index[id] = b.questions.size();
                b.subjects[0].questions.push_back(b.questions.size());
                b.questions.push_back(make(id++, 1, year, paper, {"1", "2", "3", "4"}, 0));
            }
        }
    }
    return b;
}

}  // namespace

TEST(QuizLogic, ChosenTextIgnoresSurroundingBlanksAndLetterCase) {
    const Question q = make(1, 1, 2021, 1, {"Mitochondrion", "Cell wall", "b", "  Nucleus"}, 0);
    struct Case {
        const char* answer;
        int expected;
    };
    const Case cases[] = {
        {"Mitochondrion", 0},
        {"  mitochondrion\t", 0},
        {"CELL WALL", 1},
        {"nucleus", 3},
        {"b", 2},  // an option's own text wins over reading it as a letter
        {"D", 3},  // a single letter names the option when no text matches
        {"e", -1},
        {"Cell  wall", -1},
        {"", -1},
    };
    // The answer is printed between quotes so that a failure shows its blanks.
    for (const auto& c : cases) {
        EXPECT_EQ(chosen_option(q, c.answer), c.expected) << "'" << c.answer << "'";
    }
}

// Traced: " 5 " matches a1's option b, which is right; "Y" matches a2's option text "y" (b) while
// c is right; a3 has no answer; "NEVER" matches b1's d, which is right. That gives 2 of 4 = 50%,
// 120 + 30 = 150 seconds, and Mathematics 1 of 3 with 2 answered.
TEST(QuizLogic, MarkingCountsEveryQuestionAndEachSubjectOutOfItsOwn) {
    const Question a1 = make(1, 1, 2021, 1, {"4", "5", "6", "7"}, 1);
    const Question a2 = make(2, 1, 2021, 1, {"x", "y", "z", "w"}, 2);
    const Question a3 = make(3, 1, 2021, 1, {"p", "q", "r", "s"}, 0);
    const Question b1 = make(4, 2, 2021, 1, {"Yes", "No", "Maybe", "Never"}, 3);
    // Fields in declaration order: quiz id, mode, subjects, answers, seconds and completion time;
    // the last three are filled below.
    MarkInput in{"quiz-1", "exam", {}, {}, {}, "2026-01-01T00:00:00.000Z"};
    in.subjects = {{1, "Mathematics", {&a1, &a2, &a3}}, {2, "Biology", {&b1}}};
    // The answer keyed 99 matches no question of the quiz and must leave every count untouched.
    in.answers = {{1, " 5 "}, {2, "Y"}, {4, "NEVER"}, {99, "not in this quiz"}};
    in.seconds = {{1, 120}, {2, 30}};
    const json r = mark_quiz(in);
    EXPECT_EQ(r["totalScore"], 2);
    EXPECT_EQ(r["totalQuestions"], 4);
    EXPECT_EQ(r["totalPercentage"], 50);
    EXPECT_EQ(r["totalTimeSpentSeconds"], 150);
    ASSERT_EQ(r["subjectResults"].size(), 2u);
    EXPECT_EQ(r["subjectResults"][0]["score"], 1);
    EXPECT_EQ(r["subjectResults"][0]["outOf"], 3);
    // Answered: questions of the subject with an answer; one to no question of it counts not.
    EXPECT_EQ(r["subjectResults"][0]["answered"], 2);
    EXPECT_EQ(r["subjectResults"][1]["subjectName"], "Biology");
    EXPECT_EQ(r["subjectResults"][1]["outOf"], 1);
    EXPECT_EQ(r["subjectResults"][1]["answered"], 1);
    // Details follow subject order and then question order: d[0] to d[2] are a1 to a3, and d[3] is
    // b1.
    const auto& d = r["detailedResults"];
    ASSERT_EQ(d.size(), 4u);
    EXPECT_TRUE(d[0]["isCorrect"]);
    EXPECT_FALSE(d[1]["isCorrect"]);  // "Y" names option b, but c is right
    EXPECT_TRUE(d[2]["userAnswer"].is_null());
    EXPECT_FALSE(d[2]["isCorrect"]);
    EXPECT_EQ(d[2]["correctAnswer"], "a");
    EXPECT_TRUE(d[3]["isCorrect"]);
}

// With no questions at all, the percentage is expected to be 0.
TEST(QuizLogic, EmptyQuizScoresZeroPercent) {
    const json r = mark_quiz(MarkInput{"q", "practice", {}, {}, {}, "t"});
    EXPECT_EQ(r["totalPercentage"], 0);
    EXPECT_EQ(r["totalQuestions"], 0);
}

// Of the 12 questions, year 2022 covers two papers of three (6), and year 2022 with paper 2 covers
// 3. A count of 5 does not cap the matches.
TEST(QuizLogic, SelectionFiltersByYearAndPaper) {
    const Bank b = small_bank();
    EXPECT_EQ(matching_questions(b, {1, std::nullopt, std::nullopt, 5}).size(), 12u);
    EXPECT_EQ(matching_questions(b, {1, 2022, std::nullopt, 5}).size(), 6u);
    const auto paper = matching_questions(b, {1, 2022, 2, 5});
    ASSERT_EQ(paper.size(), 3u);
    for (const Question* q : paper) {
        EXPECT_EQ(q->year, 2022);
        EXPECT_EQ(q->paper, 2);
    }
    // A paper without a year means any paper.
    EXPECT_EQ(matching_questions(b, {1, std::nullopt, 2, 5}).size(), 12u);
    // The bank has no subject 7, so the result is empty.
    EXPECT_TRUE(matching_questions(b, {7, std::nullopt, std::nullopt, 5}).empty());
}

// The fixed seed makes the run repeatable. Twenty draws of 5 from 12 must each hold distinct
// questions and give more than 10 different orders.
TEST(QuizLogic, DrawTakesDistinctQuestionsAndVariesTheirOrder) {
    const Bank b = small_bank();
    const auto pool = matching_questions(b, {1, std::nullopt, std::nullopt, 0});
    std::mt19937_64 rng(42);
    std::set<std::vector<std::int64_t>> orders;
    for (int round = 0; round < 20; ++round) {
        const auto picked = draw(pool, 5, rng);
        ASSERT_EQ(picked.size(), 5u);
        std::set<const Question*> distinct(picked.begin(), picked.end());
        EXPECT_EQ(distinct.size(), 5u);
        std::vector<std::int64_t> ids;
        for (const Question* q : picked) {
            ids.push_back(q->id);
        }
        orders.insert(ids);
    }
    EXPECT_GT(orders.size(), 10u);
    // Asking for more than the pool holds yields the whole pool, 12 questions.
    EXPECT_EQ(draw(pool, 50, rng).size(), pool.size());
}

// explanation_image is set so the exam check can show that it is dropped. Correct index 2 must
// show as "c" both in quiz and in pack form.
TEST(QuizLogic, ExamQuestionsCarryNoAnswers) {
    Question q = make(5, 1, 2021, 1, {"a", "b", "c", "d"}, 2);
    q.explanation_image = "/media/x.svg";
    const json exam = question_for_quiz(q, false);
    for (const char* key : {"correctOption", "explanation", "explanationImage"}) {
        EXPECT_FALSE(exam.contains(key)) << key;
    }
    for (const auto& o : exam["options"]) {
        EXPECT_FALSE(o.contains("isCorrect"));
    }
    const json practice = question_for_quiz(q, true);
    EXPECT_EQ(practice["correctOption"], "c");
    EXPECT_TRUE(practice["options"][2]["isCorrect"]);
    EXPECT_EQ(question_for_pack(q)["answer"], "c");
}

TEST(QuizLogic, TheStartReplyJoinedFromTextsIsTheJsonPrinted) {
    Bank bank = small_bank();
    // Texts that JSON printing has to escape or keep: quotes, TeX backslashes, line breaks,
    // control characters, letters beyond ASCII; pictures on questions and options.
    bank.questions[0].text = "Evaluate \"$\\frac{1}{2}$\"\nthen\tstop\x01";
    // Images on an option and on a question, plus a position, test the optional keys of the joined
    // text.
    bank.questions[0].options[1].image = "/media/a.svg";
    bank.questions[1].image = "/media/b.svg";
    bank.questions[1].image_position = "below";
    bank.questions[2].explanation = "₦500 — é, 日本";
    bank.questions[2].explanation_image = "/media/c.svg";
    bank.subjects[0].name = "Mathematics \"Core\"";
    // A second subject, id 7 at index 1, gets question 900; both indexes are set before the
    // push_back, for the reason given in small_bank.
    bank.subjects.push_back(Subject{7, "Use of English", {}, "w"});
    bank.subject_index[7] = 1;
    bank.question_index[900] = bank.questions.size();
    bank.subjects[1].questions.push_back(bank.questions.size());
    bank.questions.push_back(make(900, 7, 2023, 2, {"x", "y", "z", "w"}, 3));
    // The first group lists its questions out of id order (3, 1, 2). Its year and paper are only
    // echoed into the reply, so they need not match its questions.
    const std::vector<DrawnGroup> groups = {
        {&bank.subjects[0], 2021, 2, {&bank.questions[2], &bank.questions[0], &bank.questions[1]}},
        {&bank.subjects[1], std::nullopt, std::nullopt, {&bank.questions.back()}},
    };
    for (const std::string mode : {"exam", "practice"}) {
        // Exam is given 120 minutes and practice none, which prints as null.
        const std::optional<std::int64_t> minutes =
            mode == "exam" ? std::optional<std::int64_t>(120) : std::nullopt;
        // The reply's shape, built as JSON the way the route built it before.
        json expected_groups = json::array();
        // Sums the group sizes, 3 + 1 = 4, for totalQuestions.
        std::size_t total = 0;
        for (const auto& g : groups) {
            json qs = json::array();
            for (const Question* q : g.questions) {
                qs.push_back(question_for_quiz(*q, mode != "exam"));
            }
            total += g.questions.size();
            expected_groups.push_back({{"subjectId", g.subject->id},
                                       {"name", g.subject->name},
                                       {"year", g.year ? json(*g.year) : json(nullptr)},
                                       {"paperModel", g.paper ? json(*g.paper) : json(nullptr)},
                                       {"numberOfQuestions", g.questions.size()},
                                       {"questions", qs}});
        }
        const std::string id = "0123456789abcdef0123456789abcdef";
        // dump prints object keys in the sorted order of the default nlohmann::json object, so the
        // joined text must place keys the same way, for instance "_id" before "durationInMinutes".
        const json expected = {{"quiz",
                                {{"id", id},
                                 {"_id", id},
                                 {"mode", mode},
                                 {"durationInMinutes", minutes ? json(*minutes) : json(nullptr)},
                                 {"totalQuestions", total},
                                 {"startedAt", "2026-01-05T10:00:00.000Z"},
                                 {"groupedQuestions", expected_groups}}}};
        // Built on the spot before the bank's texts are printed, and joined from them after.
        bank.quiz_texts.clear();
        EXPECT_EQ(start_reply_text(bank, id, mode, minutes, "2026-01-05T10:00:00.000Z", groups),
                  expected.dump())
            << mode;
        prepare_quiz_texts(bank);
        EXPECT_EQ(start_reply_text(bank, id, mode, minutes, "2026-01-05T10:00:00.000Z", groups),
                  expected.dump())
            << mode << ", prepared";
    }
}
