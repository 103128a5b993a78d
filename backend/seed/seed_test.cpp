/*
 * Tests the seeded question bank and the admission tables. Most tests use SeededDb, a database in
 * a fresh temporary directory that is migrated and seeded before each test and deleted after it.
 * The helpers meaning() and slips() normalise option text and look for wording slips; each has its
 * own table-driven test before it is run over every question of the loaded bank. Other tests check
 * that seeding again does nothing and that each offered year and paper holds a whole mock exam.
 * They also check that a subject's version follows any change to one of its questions, and that an
 * older database is upgraded to the seed's layout while keeping every stored id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "bot/search.hpp"
#include "crypto.hpp"
#include "routes/quiz_logic.hpp"
#include "seed/bank.hpp"
#include "seed/library.hpp"
#include "store/schema.hpp"

namespace {

struct SeededDb : ::testing::Test {
    // A random directory name keeps each test's database file apart from those of other tests.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mv-seed-" + crypto::random_id());
    std::unique_ptr<db::Connection> c;
    void SetUp() override {
        crypto::init();
        std::filesystem::create_directories(dir);
        c = std::make_unique<db::Connection>(dir / "t.db");
        migrate(*c);
        // questions_added above zero shows that the seed loaded into an empty bank; ASSERT stops
        // the test here instead of running it against an empty store.
        ASSERT_GT(refresh_seed_bank(*c).questions_added, 0);
        // Admission seeding must report that it wrote something on a fresh database;
        // SeedingTwiceChangesNothing relies on it reporting false on the second call.
        ASSERT_TRUE(seed_admission_if_empty(*c));
    }
    void TearDown() override {
        // The connection is closed before its directory is removed, so the database file is no
        // longer held open when it is deleted.
        c.reset();
        std::filesystem::remove_all(dir);
    }
    // Returns column 0 of the first result row; every caller passes a query that yields a single
    // integer.
    std::int64_t count(const std::string& sql) {
        auto st = c->prepare(sql);
        st.step();
        return st.integer(0);
    }
};

// Every text a student sees of a question.
std::vector<std::string> texts_of(const Question& q) {
    // The question text and explanation come first, then each option text in order; image paths
    // are not included.
    std::vector<std::string> out = {q.text, q.explanation};
    for (const auto& o : q.options) {
        out.push_back(o.text);
    }
    return out;
}

// The $...$ spans of a text, or what lies outside them.
std::string maths_part(const std::string& text, bool inside) {
    std::string out;
    bool in = false;
    for (const char ch : text) {
        // Each dollar sign toggles between outside and inside maths and emits a space, so text on
        // either side of a span can't run together: for "a$x^1$b", inside gives " x^1 " and
        // outside gives "a  b".
        if (ch == '$') {
            in = !in;
            out += ' ';
        } else if (in == inside) {
            out += ch;
        }
    }
    return out;
}

// What an option says, whatever its spacing, TeX, letter case or the order of its parts:
// "$x = 3$ or $x = 2$" and "x=2 or x=3" read the same.
std::string meaning(const std::string& option) {
    std::string t;
    for (const char ch : option) {
        t += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    // TeX spacing commands (\, \; \! and backslash-space), dollar signs and ties all become
    // spaces, so neither spacing nor maths markup affects the result.
    t = std::regex_replace(t, std::regex(R"(\\[,;! ]|[$~])"), " ");
    t = std::regex_replace(t, std::regex(R"(\\[dt]frac)"), "\\frac");
    t = std::regex_replace(t, std::regex(R"(\\cdot)"), "\\times");
    // Whitespace is collapsed to single spaces, so the " or " and " and " separators below match
    // however the option was spaced.
    t = std::regex_replace(t, std::regex(R"(\s+)"), " ");
    std::vector<std::string> parts;
    const std::regex separator(R"(,| or | and )");
    // A token iterator with -1 yields the pieces between the separators, which are a comma, " or "
    // and " and ".
    for (std::sregex_token_iterator it(t.begin(), t.end(), separator, -1), end; it != end; ++it) {
        std::string part = std::regex_replace(it->str(), std::regex(R"(\s)"), "");
        // A brace group holding one character loses its braces, so \frac{1}{2} and \dfrac12 both
        // become \frac12; wider groups keep them, so \frac{12}{5} gives \frac{12}5 and
        // \frac{1}{25} gives \frac1{25}, which stay apart.
        part = std::regex_replace(part, std::regex(R"(\{(.)\})"), "$1");
        // 2.50 and 2.5, 3.0 and 3
        part = std::regex_replace(part, std::regex(R"((\.\d*?)0+(?!\d))"), "$1");
        // A point with no digit after it is dropped, which finishes 3.0 → "3." → 3.
        part = std::regex_replace(part, std::regex(R"((\d)\.(?!\d))"), "$1");
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    // Sorting makes the order of the parts irrelevant: both "x = 3 or x = 2" and "x=2 or x=3" give
    // "x=2|x=3|". Only whole parts move, so "x = 3, y = 1" and "x = 1, y = 3" still differ.
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const auto& p : parts) {
        // The bar ends each part so that different splits can't join into the same string: parts
        // "ab","c" give "ab|c|" and parts "a","bc" give "a|bc|".
        out += p + "|";
    }
    return out;
}

// Slips that generated wording makes: a plural after 1, a power or coefficient of 1, a sign
// written twice. Each finds the first slip in a text, or answers "".
struct Slip {
    const char* name;
    // Returns the offending fragment, so a failing test can print exactly what it found.
    std::function<std::string(const std::string&)> find;
};

// Returns the whole first match, or an empty string when the pattern never occurs.
std::string first_match(const std::string& text, const std::regex& pattern) {
    std::smatch m;
    return std::regex_search(text, m, pattern) ? m.str() : "";
}

// The list is built once on first use, and each pattern is a static local inside its lambda. Every
// regex is therefore compiled once, even though GeneratedWordingHasNoSlips calls these for every
// text of every question.
const std::vector<Slip>& slips() {
    static const std::vector<Slip> all = {
        {"plural after 1",
         [](const std::string& text) {
             // Group 1 demands that the 1 is not preceded by a digit or a point, which lets 11 and
             // 0.1 pass; group 2 is the following lowercase word ending in s.
             static const std::regex pattern(R"((^|[^\d.])1 ([a-z]+s)\b)");
             // Words ending in s that are not plurals, so "the ratio 3 : 1 is expected" is not a
             // slip.
             static const std::set<std::string> not_plurals = {
                 "is", "was", "has", "does", "this", "thus", "plus",
                 "as", "us",  "its", "gas",  "mass", "less", "across"};
             std::string plain = text;
             // Dollar signs are removed so that "$1$ hours" reads as "1 hours". Unlike the other
             // three slips, this one checks maths and prose together.
             std::erase(plain, '$');
             for (std::sregex_iterator it(plain.begin(), plain.end(), pattern), end; it != end;
                  ++it) {
                 // Matches whose word is listed are skipped rather than ending the search, so a
                 // later "1 hours" in the same text is still reported.
                 if (!not_plurals.count((*it)[2].str())) {
                     return it->str();
                 }
             }
             return std::string();
         }},
        {"power of 1",
         [](const std::string& text) {
             // Matches ^1 or ^{1} when no digit or point follows it, so ^{12} and ^{1.5} pass;
             // ^{-1} never matches because the 1 must follow ^ or { directly.
             static const std::regex pattern(R"(\^(1|\{1\})(?![\d.]))");
             return first_match(maths_part(text, true), pattern);
         }},
        {"coefficient 1",
         [](const std::string& text) {
             // Matches a 1 directly before a letter when no word character or point precedes it.
             // This catches 1x and "- 1x" but not 11x or V_1T_2, where the underscore counts as a
             // word character; the prose "1s" is outside maths and is never looked at.
             static const std::regex pattern(R"((^|[^\w.])1[a-zA-Z])");
             return first_match(maths_part(text, true), pattern);
         }},
        {"two signs",
         [](const std::string& text) {
             // Matches a plus or minus followed, after at most one space, by a minus, as in "+ -3"
             // and "- -3"; "x - 3" has no second minus.
             static const std::regex pattern(R"([+\-] ?-)");
             return first_match(maths_part(text, true), pattern);
         }},
    };
    return all;
}

}  // namespace

TEST(SeedChecks, CatchTheSlipsTheyLookFor) {
    struct Case {
        const char* text;
        bool slip;
    };
    // True rows show each slip firing. False rows are near misses each pattern must let pass: a
    // decimal 0.1, a ratio ending in 1 before "is", negative, multi-digit and fractional powers,
    // 11x and subscripts, and a single minus.
    const Case cases[] = {
        {"1 electrons in the outermost shell", true},
        {"$1$ hours later", true},
        {"It has 1 electron; 2 electrons pair up.", false},
        {"0.1 moles of solute", false},
        {"the ratio 3 : 1 is expected", false},
        {"$4x^{1}$", true},
        {"$x^1 + 2$", true},
        {"$10^{-1}$ and $x^{12}$ and $2^{1.5}$", false},
        {"$1x + 2$", true},
        {"$y = 3 - 1x$", true},
        {"$11x$ and $V_1T_2$ and the place values of the 1s", false},
        {"$x + -3$", true},
        {"$x - -3$", true},
        {"$x - 3$ and $-3$", false},
    };
    for (const auto& c : cases) {
        std::string found;
        for (const auto& slip : slips()) {
            // Findings from all four slips are concatenated, so a case counts as a slip if any one
            // of them fires, and the message shows what was found.
            found += slip.find(c.text);
        }
        EXPECT_EQ(!found.empty(), c.slip) << c.text << " -> " << found;
    }
}

TEST(SeedChecks, OptionsThatSayTheSameReadTheSame) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The true rows cover what meaning() merges: part order, TeX, spacing, letter case, trailing
    // zeros and single-character braces. The false rows cover what it must keep apart: a sign,
    // values swapped between parts, differently grouped fractions, a zero inside a number and an
    // extra digit.
    const Case cases[] = {
        {"$x = 2$ or $x = 3$", "$x = 3$ or $x = 2$", true},
        {"$x = 2$ or $x = 3$", "x=2 or x=3", true},
        {"2, 8, 1", "2,8,1", true},
        {"$2.50$", "2.5", true},
        {"$\\frac{1}{2}$", "$\\dfrac12$", true},
        {"Cell Wall", "cell wall", true},
        {"$x = 2$ or $x = 3$", "$x = -2$ or $x = 3$", false},
        {"$x = 3, y = 1$", "$x = 1, y = 3$", false},
        {"$\\frac{12}{5}$", "$\\frac{1}{25}$", false},
        {"2.05", "2.5", false},
        {"N250", "N2500", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meaning(c.a) == meaning(c.b), c.same) << c.a << " / " << c.b;
    }
}

TEST_F(SeededDb, SeedingTwiceChangesNothing) {
    // Neither a second bank refresh nor a second admission seed may report any work.
    EXPECT_FALSE(refresh_seed_bank(*c).any());
    EXPECT_FALSE(seed_admission_if_empty(*c));
    // After migrate runs again on an up-to-date database, the subjects table still holds one row
    // per seed subject, so neither the repeated seeding nor migrate added subjects.
    migrate(*c);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subjects"),
              static_cast<std::int64_t>(seed_bank().size()));
}

// The subjects the bank has always held, each dealt over 2021-2023.
const std::set<std::string> kFirstSubjects = {"Use of English", "Mathematics", "Physics",
                                              "Chemistry",      "Biology",     "Economics"};

TEST_F(SeededDb, BankIsCompleteEnoughForEveryPaper) {
    const Bank bank = load_bank(*c);
    const std::set<std::string> sciences = {"Mathematics", "Physics", "Chemistry"};
    std::set<std::string> names;
    std::set<std::string> pictures;
    // A question image counts as known only if it is "/media/" followed by the name of a seed
    // media file.
    for (const auto& m : seed_media()) {
        pictures.insert("/media/" + m.name);
    }
    int with_picture = 0;
    for (const auto& s : bank.subjects) {
        names.insert(s.name);
        int tex = 0;
        for (const auto i : s.questions) {
            const Question& q = bank.questions[i];
            // ASSERT ends the test at the first question that doesn't have four options, since the
            // checks that follow all assume four.
            ASSERT_EQ(q.options.size(), 4u) << q.text;
            std::set<std::string> distinct;
            for (const auto& o : q.options) {
                EXPECT_FALSE(o.text.empty()) << q.text;
                distinct.insert(o.text);
            }
            EXPECT_EQ(distinct.size(), 4u) << q.text;
            EXPECT_GE(q.correct, 0);
            EXPECT_LT(q.correct, 4);
            EXPECT_FALSE(q.explanation.empty()) << q.text;
            EXPECT_FALSE(q.topic.empty()) << q.text;
            // Counts questions whose text holds a dollar sign; each of the three sciences must
            // have more than 30.
            tex += q.text.find('$') != std::string::npos ? 1 : 0;
            if (q.image) {
                ++with_picture;
                EXPECT_TRUE(pictures.count(*q.image)) << *q.image;
            }
        }
        if (sciences.count(s.name)) {
            EXPECT_GT(tex, 30) << s.name;
        }
        // Right answers are spread over the four positions.
        std::map<int, int> positions;
        for (const auto i : s.questions) {
            ++positions[bank.questions[i].correct];
        }
        // The map records only which positions occur, so this requires each of the four positions
        // to be the right answer at least once, not an even spread.
        EXPECT_EQ(positions.size(), 4u) << s.name;
    }
    // The bank must hold exactly these twelve subjects, with none missing and none extra.
    EXPECT_EQ(names, (std::set<std::string>{"Use of English", "Mathematics", "Physics", "Chemistry",
                                            "Biology", "Economics", "Literature in English",
                                            "Government", "Christian Religious Studies",
                                            "Geography", "Commerce", "Principles of Accounts"}));
    EXPECT_GE(with_picture, 5);
}

TEST_F(SeededDb, EveryYearAndPaperOnOfferHoldsAWholeMockExam) {
    const Bank bank = load_bank(*c);
    for (const auto& s : bank.subjects) {
        // A mock exam asks 60 Use of English questions and 40 of every other subject, so each
        // paper the set-up offers must hold that many on its own.
        const std::size_t needed = s.name == "Use of English" ? 60 : 40;
        // availability() gives the rows the set-up offers, each with a year and its list of
        // models; each model's number is used as the paper.
        const nlohmann::json offer = availability(bank, s);
        std::set<int> years;
        for (const auto& row : offer["counts"]) {
            const int year = row["year"];
            years.insert(year);
            for (const auto& model : row["models"]) {
                const int paper = model["model"];
                // Each offered year and paper pair is queried on its own, so one short paper fails
                // even when its year as a whole holds enough questions.
                const auto pool = matching_questions(bank, {s.id, year, paper, 0});
                EXPECT_GE(pool.size(), needed) << s.name << " " << year << " paper " << paper;
            }
        }
        EXPECT_FALSE(years.empty()) << s.name;
        if (kFirstSubjects.count(s.name)) {
            // Each of kFirstSubjects must offer exactly these three years, no more and no fewer.
            EXPECT_EQ(years, (std::set<int>{2021, 2022, 2023})) << s.name;
        }
    }
}

TEST_F(SeededDb, APackVersionFollowsEveryChangeOfAQuestion) {
    // The subquery picks the lowest-id question of subject 2, so each UPDATE needs no separate id
    // lookup.
    const std::string first = "(SELECT MIN(id) FROM questions WHERE subject_id = 2)";
    // Each change touches one column the bank reads, including option text and option images
    // inside the JSON. Changes are not undone between rounds, so each applies on top of the ones
    // before it.
    for (const std::string change :
         {"year = year + 1", "paper = paper + 1", "topic = topic || '.'",
          "question = question || '.'", "options = json_set(options, '$[0].text', 'Other')",
          "options = json_set(options, '$[0].image', '/media/x.svg')", "correct = 3 - correct",
          "explanation = explanation || '.'", "image = '/media/x.svg'", "image_position = 'below'",
          "explanation_image = '/media/x.svg'", "retired = 1"}) {
        const Bank before = load_bank(*c);
        db::execute(*c, "UPDATE questions SET " + change + " WHERE id = " + first);
        const Bank after = load_bank(*c);
        // Subject 2's version must move while subject 3's stays the same, so an edit changes only
        // the version of the subject it belongs to.
        EXPECT_NE(before.subject(2)->version, after.subject(2)->version) << change;
        EXPECT_EQ(before.subject(3)->version, after.subject(3)->version) << change;
    }
}

TEST_F(SeededDb, NoSubjectAsksTheSameQuestionTwice) {
    const Bank bank = load_bank(*c);
    for (const auto& s : bank.subjects) {
        std::set<std::string> texts;
        for (const auto i : s.questions) {
            const std::string& text = bank.questions[i].text;
            // insert().second is false when the text is already in this subject's set; the same
            // text may still appear in different subjects.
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
        const auto open = q.text.find("<u>");
        const auto close = q.text.find("</u>");
        // open + 3 is the first index after "<u>", so a closing tag found right there, which means
        // an empty underline, fails.
        EXPECT_TRUE(open != std::string::npos && close > open + 3) << q.text;
        // Searching again from just past the first tag fails the test if the text holds a second
        // <u>.
        EXPECT_EQ(q.text.find("<u>", open + 1), std::string::npos) << q.text;
        ++checked;
    }
    // Makes sure the check ran on at least one question rather than passing because none mention
    // underlining.
    EXPECT_GT(checked, 0);
}

TEST_F(SeededDb, TexCommandsStayInsideMaths) {
    const Bank bank = load_bank(*c);
    const std::regex command(R"(\\[A-Za-z]+)");
    for (const auto& q : bank.questions) {
        for (const auto& text : texts_of(q)) {
            // An odd count of $ leaves a span open, and maths_part would then read the rest of the
            // text as maths.
            EXPECT_EQ(std::count(text.begin(), text.end(), '$') % 2, 0) << "unclosed $: " << text;
            // Any backslash command found in the prose part is TeX written outside $...$.
            EXPECT_EQ(first_match(maths_part(text, false), command), "") << text;
        }
    }
}

TEST_F(SeededDb, NoTwoOptionsSayTheSame) {
    const Bank bank = load_bank(*c);
    for (const auto& q : bank.questions) {
        std::map<std::string, std::string> seen;
        for (const auto& o : q.options) {
            // emplace fails for a second option with the same meaning, and it->second then holds
            // the text of the option seen first for the message.
            const auto [it, fresh] = seen.emplace(meaning(o.text), o.text);
            EXPECT_TRUE(fresh) << q.text << ": \"" << o.text << "\" says what \"" << it->second
                               << "\" says";
        }
    }
}

TEST_F(SeededDb, GeneratedWordingHasNoSlips) {
    const Bank bank = load_bank(*c);
    for (const auto& q : bank.questions) {
        for (const auto& text : texts_of(q)) {
            for (const auto& slip : slips()) {
                EXPECT_EQ(slip.find(text), "") << slip.name << " in: " << text;
            }
        }
    }
}

TEST_F(SeededDb, AdmissionTablesFollowTheStateTable) {
    // 38 federal + 41 state + 20 private = 99, so every university has one of these three
    // ownerships.
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities"), 99);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'federal'"), 38);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'state'"), 41);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'private'"), 20);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT state) FROM universities"), 37);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE state = 'Ogun'"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses"), 85);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE slug = 'medicine-and-surgery'"), 1);
    // Every cutoff row must name a source.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cutoffs WHERE source_name = ''"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM cutoffs WHERE status = 'unverified'"), 0);
    // The marks are made up: none may pass for a published one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cutoffs WHERE status <> 'unverified'"), 0);
    // instr gives 1 only when source_name starts with 'Illustrative' (0 when it doesn't contain
    // it), so this counts the marks not labelled that way.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cutoffs WHERE instr(source_name, 'Illustrative') <> 1"),
              0);
    // At least one listed university-course pair has no cutoff, so pairs without a mark are part
    // of the seed.
    EXPECT_GT(count("SELECT COUNT(*) FROM university_courses uc WHERE NOT EXISTS (SELECT 1 FROM "
                    "cutoffs k WHERE k.university_id = uc.university_id AND k.course_id = "
                    "uc.course_id)"),
              0);
}

TEST_F(SeededDb, EveryUniversityListsTheCoursesItTeaches) {
    // True when exactly one university_courses row joins the short name to the course name; zero
    // means the course isn't listed there.
    const auto listed = [&](const std::string& university, const std::string& course) {
        auto st = c->prepare(
            "SELECT COUNT(*) FROM university_courses uc JOIN universities u ON u.id = "
            "uc.university_id JOIN courses k ON k.id = uc.course_id WHERE u.short_name = ? AND "
            "k.name = ?");
        st.bind_all({university, course});
        st.step();
        return st.integer(0) == 1;
    };
    const struct {
        const char* university;
        const char* course;
        bool listed;
    } cases[] = {
        {"UI", "Medicine and Surgery", true},
        {"UNILAG", "Law", true},
        {"OAU", "Pharmacy", true},
        {"ABU", "Veterinary Medicine", true},
        {"UNN", "Mass Communication", true},
        {"FUTO", "Petroleum Engineering", true},
        {"TASUED", "Education and Mathematics", true},
        {"TASUED", "English Language", true},
        // A university of education teaches no medicine, law or engineering.
        {"TASUED", "Medicine and Surgery", false},
        {"IAUE", "Law", false},
        {"EAUED", "Civil Engineering", false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(listed(k.university, k.course), k.listed) << k.university << " " << k.course;
    }
    // Every other university lists the whole catalogue.
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities u WHERE u.name NOT LIKE '%University of "
                    "Education%' AND (SELECT COUNT(*) FROM university_courses uc WHERE "
                    "uc.university_id = u.id) <> (SELECT COUNT(*) FROM courses)"),
              0);
}

TEST_F(SeededDb, AnOlderAdmissionSeedGainsTheCoursesItLacked) {
    const auto pairs = count("SELECT COUNT(*) FROM university_courses");
    const auto marks = count("SELECT COUNT(*) FROM cutoffs");
    // As an earlier build left it: some pairs never listed, and one mark changed by an operator.
    db::execute(*c, "DELETE FROM cutoffs WHERE (university_id + course_id) % 5 = 0");
    db::execute(*c, "DELETE FROM university_courses WHERE (university_id + course_id) % 5 = 0");
    // The changed mark lets the test check that reseeding fills gaps without overwriting stored
    // cutoffs.
    db::execute(*c,
                "UPDATE cutoffs SET jamb_cutoff = 299 WHERE university_id = 1 AND "
                "course_id = 1");

    // Reports work because rows were missing. The counts then return to their originals, 299
    // survives, and the university count stays 99, so nothing was duplicated.
    EXPECT_TRUE(seed_admission_if_empty(*c));
    EXPECT_EQ(count("SELECT COUNT(*) FROM university_courses"), pairs);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cutoffs"), marks);
    EXPECT_EQ(count("SELECT jamb_cutoff FROM cutoffs WHERE university_id = 1 AND course_id = 1"),
              299);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities"), 99);
    // Once the tables are complete again, a further call reports no work.
    EXPECT_FALSE(seed_admission_if_empty(*c));
}

TEST(SeedData, ADataFileSitsTheYearsAndPaperItNames) {
    // Builds a Commerce fixture with four questions in one Trade section; `top` is inserted
    // verbatim before "sections", so each case supplies optional years and paper keys with a
    // trailing comma.
    const auto questions = [](const std::string& top) {
        std::string list;
        for (const char* text : {"One?", "Two?", "Three?", "Four?"}) {
            list += std::string(list.empty() ? "" : ",") + R"({"text": ")" + text +
                    R"(", "answer": "a", "wrong": ["b", "c", "d"], "explanation": "e"})";
        }
        return data_file_questions("fixture.json",
                                   R"({"subject": "Commerce", )" + top +
                                       R"("sections": [{"topic": "Trade", "questions": [)" + list +
                                       "]}]}",
                                   "Commerce");
    };
    struct Case {
        const char* top;
        std::vector<std::pair<int, int>> sittings;  // year and paper of each question in turn
    };
    // With no years key, each question in turn takes the next default year and wraps after the
    // third. A years list is cycled in its own order, and paper defaults to 1.
    const Case cases[] = {
        {"", {{2021, 1}, {2022, 1}, {2023, 1}, {2021, 1}}},
        {R"("years": [2023], )", {{2023, 1}, {2023, 1}, {2023, 1}, {2023, 1}}},
        {R"("years": [2023, 2022], "paper": 2, )", {{2023, 2}, {2022, 2}, {2023, 2}, {2022, 2}}},
        {R"("paper": 3, )", {{2021, 3}, {2022, 3}, {2023, 3}, {2021, 3}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> sittings;
        for (const auto& q : questions(c.top)) {
            sittings.emplace_back(q.year, q.paper);
        }
        EXPECT_EQ(sittings, c.sittings) << c.top;
    }
    // Each of these must be rejected: an empty list, a bare number, a year as a string, a repeated
    // year, a far-off year, one too large for 32 bits, paper 0, and paper as a string.
    for (const char* bad : {R"("years": [], )", R"("years": 2023, )", R"("years": ["2023"], )",
                            R"("years": [2023, 2023], )", R"("years": [1900], )",
                            R"("years": [4294969396], )", R"("paper": 0, )", R"("paper": "1", )"}) {
        try {
            questions(bad);
            ADD_FAILURE() << "taken: " << bad;
        } catch (const std::runtime_error& e) {
            // rfind(prefix, 0) == 0 requires the message to begin with check_seed's prefix for
            // this file name, so each bad value is reported as bad seed data.
            EXPECT_EQ(std::string(e.what()).rfind("bad seed data in fixture.json: ", 0), 0u)
                << bad << " -> " << e.what();
        }
    }
}

TEST(SeedUpgrade, AnEarlierSeedTakesTheSeedsLayoutAndKeepsEveryStoredId) {
    const auto dir = std::filesystem::temp_directory_path() / ("mv-upgrade-" + crypto::random_id());
    std::filesystem::create_directories(dir);
    const auto seed = seed_bank();
    // Looks up a seed subject by name; the lookup is only used for a name the seed holds.
    const auto seeded = [&](const std::string& name) -> const SeedSubject& {
        return *std::find_if(seed.begin(), seed.end(),
                             [&](const SeedSubject& s) { return s.name == name; });
    };
    const Question& first = seeded("Mathematics").questions[0];
    const Question& second = seeded("Mathematics").questions[1];
    // Each live question of a bank as the seed decides it, by subject name and text.
    const auto contents = [](const Bank& bank) {
        std::map<std::pair<std::string, std::string>, std::string> out;
        for (const auto& s : bank.subjects) {
            for (const auto i : s.questions) {
                const Question& q = bank.questions[i];
                // Holds year, paper, correct index, topic, explanation and option texts in order;
                // ids and subject positions are left out, so banks with different ids can compare
                // equal.
                std::string row = std::to_string(q.year) + "/" + std::to_string(q.paper) + "/" +
                                  std::to_string(q.correct) + "/" + q.topic + "/" + q.explanation;
                for (const auto& o : q.options) {
                    row += "/" + o.text;
                }
                out[{s.name, q.text}] = row;
            }
        }
        return out;
    };
    {
        db::Connection fresh(dir / "fresh.db");
        migrate(fresh);
        // A freshly seeded database serves as the reference the upgraded one must match.
        refresh_seed_bank(fresh);
        db::Connection c(dir / "old.db");
        migrate(c);
        const auto count = [&](const std::string& sql) {
            auto st = c.prepare(sql);
            st.step();
            return st.integer(0);
        };
        const auto steps = count("PRAGMA user_version");
        // As an earlier version left it: two of the subjects in another order, two papers a year,
        // a question in another option order, one the seed no longer asks, and a student's result
        // that names them.
        c.exec_script(
            "ALTER TABLE questions DROP COLUMN retired; ALTER TABLE duels DROP COLUMN resumed_at; "
            "PRAGMA user_version = " +
            std::to_string(steps - 2) + ";");
        // Ids 7 and 8 are not the ids a fresh seed would assign; the upgrade must keep them.
        db::execute(c,
                    "INSERT INTO subjects (id, name, position) VALUES (7, 'Mathematics', 1), "
                    "(8, 'Use of English', 2)");
        auto add = c.prepare(
            "INSERT INTO questions (id, subject_id, year, paper, topic, question, options, "
            "correct, explanation, image_position) VALUES (?, 7, ?, 2, ?, ?, ?, ?, ?, 'above')");
        const auto options_of = [](const Question& q, bool reversed) {
            nlohmann::json options = nlohmann::json::array();
            for (const auto& o : q.options) {
                options.push_back({{"text", o.text}});
            }
            if (reversed) {
                std::reverse(options.begin(), options.end());
            }
            return options.dump();
        };
        // Question 40 is stored with reversed options, so its right answer index is 3 - correct: a
        // seed answer at index 1 sits at index 2 once reversed, the same text in another place.
        add.bind_all({std::int64_t{40}, std::int64_t{2022}, first.topic, first.text,
                      options_of(first, true), std::int64_t{3 - first.correct}, first.explanation})
            .run();
        add.reset();
        // Question 41 matches the seed except that it is filed under paper 2.
        add.bind_all({std::int64_t{41}, std::int64_t{second.year}, second.topic, second.text,
                      options_of(second, false), std::int64_t{second.correct}, second.explanation})
            .run();
        add.reset();
        // Question 42 is not in the seed at all, so the refresh has to retire it.
        add.bind_all({std::int64_t{42}, std::int64_t{2021}, "Algebra",
                      "How many moons does Zorbulon have?",
                      R"([{"text":"4"},{"text":"3"},{"text":"5"},{"text":"22"}])", std::int64_t{0},
                      "Zorbulon has four moons."})
            .run();
        db::execute(c,
                    "INSERT INTO accounts (id, email, name, password_hash, created_at) VALUES "
                    "(1, 'old@example.com', 'Old', 'x', 0)");
        // A submitted quiz and its per-subject row name questions 40-42 and subject 7, so any
        // renumbering would leave them pointing at the wrong rows.
        db::execute(c,
                    "INSERT INTO quizzes (id, account_id, mode, started_at, submitted_at, score, "
                    "total, percentage, seconds, questions) VALUES ('q', 1, 'exam', 0, 1, 2, 3, "
                    "67, 60, '[40, 41, 42]')");
        db::execute(c,
                    "INSERT INTO quiz_subjects (quiz_id, position, subject_id, score, out_of, "
                    "seconds) VALUES ('q', 0, 7, 2, 3, 60)");
        migrate(c);
        const Bank before = load_bank(c);

        const BankRefresh done = refresh_seed_bank(c);
        const Bank after = load_bank(c);
        // Every seed subject except the two already stored by name is added, and both stored
        // subjects change position; 40 and 41 count as changed and 42 is retired.
        EXPECT_EQ(done.subjects_added, static_cast<int>(seed.size()) - 2);
        EXPECT_EQ(done.subjects_moved, 2);
        EXPECT_EQ(done.questions_changed, 2);
        EXPECT_EQ(done.questions_retired, 1);
        // Everything stored keeps its ids: the subjects, the questions, the student's result.
        ASSERT_NE(after.subject(7), nullptr);
        EXPECT_EQ(after.subject(7)->name, "Mathematics");
        EXPECT_EQ(after.subject(8)->name, "Use of English");
        // Use of English now comes first, although it was stored at position 2.
        EXPECT_EQ(after.subjects[0].name, "Use of English");
        for (const std::int64_t id : {40, 41, 42}) {
            ASSERT_NE(after.question(id), nullptr) << id;
            EXPECT_EQ(after.question(id)->subject_id, 7) << id;
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM quizzes WHERE questions = '[40, 41, 42]'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM quiz_subjects WHERE subject_id = 7"), 1);
        // The kept questions read as the seed's; the one it no longer asks is never drawn again.
        EXPECT_EQ(after.question(40)->year, first.year);
        EXPECT_EQ(after.question(40)->correct, first.correct);
        EXPECT_EQ(after.question(40)->options[0].text, first.options[0].text);
        // Question 41 differed only in its paper and now reads as paper 1.
        EXPECT_EQ(after.question(41)->paper, 1);
        EXPECT_TRUE(after.question(42)->retired);
        const auto& maths = after.subject(7)->questions;
        // The retired question stays in the table but is left out of its subject's list, so
        // quizzes no longer draw it.
        EXPECT_TRUE(std::none_of(maths.begin(), maths.end(),
                                 [&](std::size_t i) { return after.questions[i].id == 42; }));
        // The search index is rebuilt from the upgraded bank with an empty Library; no hit may
        // quote the retired question's text.
        bot::refresh_search_index(c, after, Library{});
        for (const auto& hit : bot::search(c, "Zorbulon moons", 5).hits) {
            for (const auto& quote : hit.quotes) {
                EXPECT_EQ(quote.find("Zorbulon"), std::string::npos) << quote;
            }
        }
        // The upgraded bank asks what a fresh one asks, where it asks it.
        EXPECT_EQ(contents(after), contents(load_bank(fresh)));
        // The upgrade changed subject 7's questions, so its version must move.
        EXPECT_NE(before.subject(7)->version, after.subject(7)->version);
        // Once upgraded, a further refresh reports no work.
        EXPECT_FALSE(refresh_seed_bank(c).any());
    }
    // Runs after the block has closed both connections, so neither database file is still open
    // when it is deleted.
    std::filesystem::remove_all(dir);
}
