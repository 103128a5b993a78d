#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "crypto.hpp"
#include "routes/quiz_logic.hpp"
#include "seed/bank.hpp"
#include "store/schema.hpp"

namespace {

struct SeededDb : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mv-seed-" + crypto::random_id());
    std::unique_ptr<db::Connection> c;
    void SetUp() override {
        crypto::init();
        std::filesystem::create_directories(dir);
        c = std::make_unique<db::Connection>(dir / "t.db");
        migrate(*c);
        ASSERT_TRUE(seed_bank_if_empty(*c));
        ASSERT_TRUE(seed_admission_if_empty(*c));
    }
    void TearDown() override {
        c.reset();
        std::filesystem::remove_all(dir);
    }
    std::int64_t count(const std::string& sql) {
        auto st = c->prepare(sql);
        st.step();
        return st.integer(0);
    }
};

// Every text a student sees of a question.
std::vector<std::string> texts_of(const Question& q) {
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
    t = std::regex_replace(t, std::regex(R"(\\[,;! ]|[$~])"), " ");
    t = std::regex_replace(t, std::regex(R"(\\[dt]frac)"), "\\frac");
    t = std::regex_replace(t, std::regex(R"(\\cdot)"), "\\times");
    t = std::regex_replace(t, std::regex(R"(\s+)"), " ");
    std::vector<std::string> parts;
    const std::regex separator(R"(,| or | and )");
    for (std::sregex_token_iterator it(t.begin(), t.end(), separator, -1), end; it != end; ++it) {
        std::string part = std::regex_replace(it->str(), std::regex(R"(\s)"), "");
        part = std::regex_replace(part, std::regex(R"(\{(.)\})"), "$1");
        // 2.50 and 2.5, 3.0 and 3
        part = std::regex_replace(part, std::regex(R"((\.\d*?)0+(?!\d))"), "$1");
        part = std::regex_replace(part, std::regex(R"((\d)\.(?!\d))"), "$1");
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const auto& p : parts) {
        out += p + "|";
    }
    return out;
}

// Slips that generated wording makes: a plural after 1, a power or coefficient of 1, a sign
// written twice. Each finds the first slip in a text, or answers "".
struct Slip {
    const char* name;
    std::function<std::string(const std::string&)> find;
};

std::string first_match(const std::string& text, const std::regex& pattern) {
    std::smatch m;
    return std::regex_search(text, m, pattern) ? m.str() : "";
}

const std::vector<Slip>& slips() {
    static const std::vector<Slip> all = {
        {"plural after 1",
         [](const std::string& text) {
             static const std::regex pattern(R"((^|[^\d.])1 ([a-z]+s)\b)");
             static const std::set<std::string> not_plurals = {
                 "is", "was", "has", "does", "this", "thus", "plus",
                 "as", "us",  "its", "gas",  "mass", "less", "across"};
             std::string plain = text;
             std::erase(plain, '$');
             for (std::sregex_iterator it(plain.begin(), plain.end(), pattern), end; it != end;
                  ++it) {
                 if (!not_plurals.count((*it)[2].str())) {
                     return it->str();
                 }
             }
             return std::string();
         }},
        {"power of 1",
         [](const std::string& text) {
             static const std::regex pattern(R"(\^(1|\{1\})(?![\d.]))");
             return first_match(maths_part(text, true), pattern);
         }},
        {"coefficient 1",
         [](const std::string& text) {
             static const std::regex pattern(R"((^|[^\w.])1[a-zA-Z])");
             return first_match(maths_part(text, true), pattern);
         }},
        {"two signs",
         [](const std::string& text) {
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
    EXPECT_FALSE(seed_bank_if_empty(*c));
    EXPECT_FALSE(seed_admission_if_empty(*c));
    migrate(*c);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subjects"), 9);
}

TEST_F(SeededDb, BankIsCompleteEnoughForEveryPaper) {
    const Bank bank = load_bank(*c);
    const std::set<std::string> sciences = {"Mathematics", "Physics", "Chemistry"};
    std::set<std::string> names;
    std::set<std::string> pictures;
    for (const auto& m : seed_media()) {
        pictures.insert("/media/" + m.name);
    }
    int with_picture = 0;
    for (const auto& s : bank.subjects) {
        names.insert(s.name);
        // A full mock exam needs 60 English questions and 40 of every other subject.
        EXPECT_GE(s.questions.size(), 60u) << s.name;
        std::set<int> years;
        std::set<int> papers;
        int tex = 0;
        for (const auto i : s.questions) {
            const Question& q = bank.questions[i];
            years.insert(q.year);
            papers.insert(q.paper);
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
            tex += q.text.find('$') != std::string::npos ? 1 : 0;
            if (q.image) {
                ++with_picture;
                EXPECT_TRUE(pictures.count(*q.image)) << *q.image;
            }
        }
        EXPECT_GE(years.size(), 3u) << s.name;
        EXPECT_GE(papers.size(), 2u) << s.name;
        if (sciences.count(s.name)) {
            EXPECT_GT(tex, 30) << s.name;
        }
        // Right answers are spread over the four positions.
        std::map<int, int> positions;
        for (const auto i : s.questions) {
            ++positions[bank.questions[i].correct];
        }
        EXPECT_EQ(positions.size(), 4u) << s.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"Use of English", "Mathematics", "Physics", "Chemistry",
                                            "Biology", "Economics", "Geography", "Commerce",
                                            "Principles of Accounts"}));
    EXPECT_GE(with_picture, 5);
}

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
                const auto pool = matching_questions(bank, {s.id, year, paper, 20});
                EXPECT_GE(pool.size(), 20u) << s.name << " " << year << " paper " << paper;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 18);
}

TEST_F(SeededDb, NoSubjectAsksTheSameQuestionTwice) {
    const Bank bank = load_bank(*c);
    for (const auto& s : bank.subjects) {
        std::set<std::string> texts;
        for (const auto i : s.questions) {
            const std::string& text = bank.questions[i].text;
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
        EXPECT_TRUE(open != std::string::npos && close > open + 3) << q.text;
        EXPECT_EQ(q.text.find("<u>", open + 1), std::string::npos) << q.text;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(SeededDb, TexCommandsStayInsideMaths) {
    const Bank bank = load_bank(*c);
    const std::regex command(R"(\\[A-Za-z]+)");
    for (const auto& q : bank.questions) {
        for (const auto& text : texts_of(q)) {
            EXPECT_EQ(std::count(text.begin(), text.end(), '$') % 2, 0) << "unclosed $: " << text;
            EXPECT_EQ(first_match(maths_part(text, false), command), "") << text;
        }
    }
}

TEST_F(SeededDb, NoTwoOptionsSayTheSame) {
    const Bank bank = load_bank(*c);
    for (const auto& q : bank.questions) {
        std::map<std::string, std::string> seen;
        for (const auto& o : q.options) {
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

TEST_F(SeededDb, EveryYearHoldsAWholeMockExam) {
    const Bank bank = load_bank(*c);
    for (const auto& s : bank.subjects) {
        // A mock exam asks 60 Use of English questions and 40 of every other subject.
        const std::size_t needed = s.name == "Use of English" ? 60 : 40;
        for (const int year : {2021, 2022, 2023}) {
            const auto pool = matching_questions(bank, {s.id, year, std::nullopt, 0});
            EXPECT_GE(pool.size(), needed) << s.name << " " << year;
        }
    }
}

TEST_F(SeededDb, AdmissionTablesFollowTheStateTable) {
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities"), 99);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'federal'"), 38);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'state'"), 41);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE ownership = 'private'"), 20);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT state) FROM universities"), 37);
    EXPECT_EQ(count("SELECT COUNT(*) FROM universities WHERE state = 'Ogun'"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses"), 85);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE slug = 'medicine-and-surgery'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cutoffs WHERE source_name = ''"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM cutoffs WHERE status = 'unverified'"), 0);
    // The marks are made up: none may pass for a published one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cutoffs WHERE status <> 'unverified'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cutoffs WHERE instr(source_name, 'Illustrative') <> 1"),
              0);
    EXPECT_GT(count("SELECT COUNT(*) FROM university_courses uc WHERE NOT EXISTS (SELECT 1 FROM "
                    "cutoffs k WHERE k.university_id = uc.university_id AND k.course_id = "
                    "uc.course_id)"),
              0);
}
