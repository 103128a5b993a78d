/*
 * Checks the question bank and admission tables that seeding writes into a fresh database. Each
 * test gets its own temporary directory and database file, which SetUp migrates and seeds and
 * TearDown deletes. The bank tests read everything back through load_bank and check it per
 * subject: size, four distinct options, answer position, years, papers, TeX and pictures, repeats
 * and underline markup. The admission test counts rows with plain SQL through the count helper. A
 * second seeding and a second migrate are expected to change nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bank.hpp"
#include "crypto.hpp"
#include "quiz_logic.hpp"
#include "schema.hpp"

namespace {

struct SeededDb : ::testing::Test {
    // The random id gives each test its own directory, so runs never share or inherit a database
    // file.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mv-seed-" + crypto::random_id());
    // The fixture's only connection; it must be released before the directory holding its file is
    // removed.
    std::unique_ptr<db::Connection> c;
    void SetUp() override {
        crypto::init();
        std::filesystem::create_directories(dir);
        c = std::make_unique<db::Connection>(dir / "t.db");
        // Tables exist before seeding runs. Both seed calls must return true here, which shows
        // they found an empty database and wrote rows.
        migrate(*c);
        ASSERT_TRUE(seed_bank_if_empty(*c));
        ASSERT_TRUE(seed_admission_if_empty(*c));
    }
    void TearDown() override {
        // Closing the connection first means the database file is no longer held open when
        // remove_all deletes the directory.
        c.reset();
        std::filesystem::remove_all(dir);
    }
    // Prepares the query, steps once and returns the first column of the first row. It only suits
    // queries such as COUNT(*) that always yield exactly one row.
    std::int64_t count(const std::string& sql) {
        auto st = c->prepare(sql);
        st.step();
        return st.integer(0);
    }
};

}  // namespace

// With rows already present, both seed functions return false. Running migrate over the existing
// schema must leave the six seeded subjects in place.
TEST_F(SeededDb, SeedingTwiceChangesNothing) {
    EXPECT_FALSE(seed_bank_if_empty(*c));
    EXPECT_FALSE(seed_admission_if_empty(*c));
    migrate(*c);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subjects"), 6);
}

TEST_F(SeededDb, BankIsCompleteEnoughForEveryPaper) {
    const Bank bank = load_bank(*c);
    const std::set<std::string> sciences = {"Mathematics", "Physics", "Chemistry"};
    std::set<std::string> names;
    std::set<std::string> pictures;
    // Every bank picture must be one of the seeded media files, addressed as "/media/" followed by
    // its name.
    for (const auto& m : seed_media()) {
        pictures.insert("/media/" + m.name);
    }
    int with_picture = 0;
    for (const auto& s : bank.subjects) {
        names.insert(s.name);
        // A full mock exam needs 60 English questions and 40 of every other subject.
        EXPECT_GE(s.questions.size(), 60u) << s.name;
        // Per-subject tallies: distinct years, distinct papers, and how many question texts
        // contain a dollar sign.
        std::set<int> years;
        std::set<int> papers;
        int tex = 0;
        // A subject lists indices into bank.questions rather than holding copies of the questions.
        for (const auto i : s.questions) {
            const Question& q = bank.questions[i];
            years.insert(q.year);
            papers.insert(q.paper);
            // ASSERT rather than EXPECT: a question without exactly four options stops the test,
            // because the checks that follow assume four.
            ASSERT_EQ(q.options.size(), 4u) << q.text;
            std::set<std::string> distinct;
            for (const auto& o : q.options) {
                EXPECT_FALSE(o.text.empty()) << q.text;
                distinct.insert(o.text);
            }
            // The set drops repeated texts, so its size of four proves no two options of one
            // question read alike.
            EXPECT_EQ(distinct.size(), 4u) << q.text;
            EXPECT_GE(q.correct, 0);
            EXPECT_LT(q.correct, 4);
            EXPECT_FALSE(q.explanation.empty()) << q.text;
            EXPECT_FALSE(q.topic.empty()) << q.text;
            // A dollar sign in the text is counted as TeX markup; each science subject needs more
            // than 30 such questions.
            tex += q.text.find('$') != std::string::npos ? 1 : 0;
            if (q.image) {
                ++with_picture;
                // The picture path must name a seeded media file. For example, "/media/x.svg"
                // passes only if seed_media has an entry named "x.svg".
                EXPECT_TRUE(pictures.count(*q.image)) << *q.image;
            }
        }
        // Every subject must span at least three years and two paper models.
        EXPECT_GE(years.size(), 3u) << s.name;
        EXPECT_GE(papers.size(), 2u) << s.name;
        if (sciences.count(s.name)) {
            EXPECT_GT(tex, 30) << s.name;
        }
        // Right answers are spread over the four positions.
        std::map<int, int> positions;
        for (const auto i : s.questions) {
            // Counts right answers by option index; correct was already checked to lie in 0..3.
            ++positions[bank.questions[i].correct];
        }
        // Four keys mean each of the positions 0, 1, 2 and 3 is the right answer at least once in
        // the subject.
        EXPECT_EQ(positions.size(), 4u) << s.name;
    }
    // The bank holds exactly these six subjects, no more and no fewer.
    EXPECT_EQ(names, (std::set<std::string>{"Use of English", "Mathematics", "Physics", "Chemistry",
                                            "Biology", "Economics"}));
    // Across the whole bank, at least five questions carry a picture.
    EXPECT_GE(with_picture, 5);
}

// Each science must fill a 20-question practice test for every year from 2021 to 2023 and for both
// papers, 1 and 2.
TEST_F(SeededDb, SciencesFillAPracticeTestFromAnyYearAndPaper) {
    const Bank bank = load_bank(*c);
    const std::set<std::string> sciences = {"Mathematics", "Physics", "Chemistry"};
    int checked = 0;
    for (const auto& s : bank.subjects) {
        if (!sciences.count(s.name)) {
            continue;
        }
        for (const int year : {2021, 2022, 2023}) {
            for (const int paper : {1, 2}) {
                // The request is built in the order subject id, year, paper, count. The pool
                // returned must hold at least the 20 requested.
                const auto pool = matching_questions(bank, {s.id, year, paper, 20});
                EXPECT_GE(pool.size(), 20u) << s.name << " " << year << " paper " << paper;
                ++checked;
            }
        }
    }
    // Three sciences × three years × two papers = 18. A science missing from the bank leaves the
    // count short, so the test cannot pass with nothing checked.
    EXPECT_EQ(checked, 18);
}

TEST_F(SeededDb, NoSubjectAsksTheSameQuestionTwice) {
    const Bank bank = load_bank(*c);
    for (const auto& s : bank.subjects) {
        // The set is rebuilt for each subject, so the same text may appear in two different
        // subjects but not twice within one.
        std::set<std::string> texts;
        for (const auto i : s.questions) {
            const std::string& text = bank.questions[i].text;
            // insert(...).second is false when the text is already present, which flags the repeat
            // together with its subject.
            EXPECT_TRUE(texts.insert(text).second) << s.name << ": " << text;
        }
    }
}

TEST_F(SeededDb, AQuestionAboutAnUnderlinedExpressionUnderlinesOne) {
    const Bank bank = load_bank(*c);
    int checked = 0;
    for (const auto& q : bank.questions) {
        if (q.text.find("underlined") == std::string::npos) {
            continue;
        }
        // A question that mentions "underlined" must mark exactly one span with <u>…</u>.
        const auto open = q.text.find("<u>");
        const auto close = q.text.find("</u>");
        // "<u>" is three characters long, so close > open + 3 demands at least one character
        // between the tags. The first conjunct guards against open being npos.
        EXPECT_TRUE(open != std::string::npos && close > open + 3) << q.text;
        // Searching again from just past the first "<u>" must find nothing, so only one span is
        // underlined.
        EXPECT_EQ(q.text.find("<u>", open + 1), std::string::npos) << q.text;
        ++checked;
    }
    // Guards against the filter matching no questions, which would make the checks above pass
    // without testing anything.
    EXPECT_GT(checked, 0);
}

TEST_F(SeededDb, AdmissionTablesFollowTheStateTable) {
    // The ownership counts 38 + 41 + 20 add up to the 99 universities, so every row has one of
    // these three ownership values.
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities"), 99);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'federal'"), 38);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'state'"), 41);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'private'"), 20);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT state) FROM universities"), 37);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE state = 'Ogun'"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses"), 85);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE slug = 'medicine-and-surgery'"), 1);
    // Every cutoff row names a source; an empty source_name appears nowhere.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cutoffs WHERE source_name = ''"), 0);
    // Some cutoffs are stored as unverified rather than all being confirmed.
    EXPECT_GT(count("SELECT COUNT(*) FROM cutoffs WHERE status = 'unverified'"), 0);
    // At least one offered university–course pair has no cutoff row at all, so the seeded data
    // includes courses without a published cutoff.
    EXPECT_GT(count("SELECT COUNT(*) FROM university_courses uc WHERE NOT EXISTS (SELECT 1 FROM "
                    "cutoffs k WHERE k.university_id = uc.university_id AND k.course_id = "
                    "uc.course_id)"),
              0);
}
