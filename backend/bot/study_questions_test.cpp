// How well the study helper answers: a fixed set of questions across the bank's subjects
// (study_questions.json), each with the bank question or library page that answers it, or with
// none. An answer is good when it cites that item, or, when there is none, cites nothing and says
// so. The share of good answers is printed and must not fall below the floor.
#include <fstream>
#include <iostream>

#include "bot/search.hpp"
#include "seed/library.hpp"
#include "server_fixture.hpp"

namespace {

// All 30 were answered well when last measured; the room of two is for subjects added to the
// bank that may come to hold a closer question than the one a case names.
constexpr std::size_t kFloor = 28;

std::string quoted(const std::string& text) {
    return "\u201C" + text + "\u201D";
}

bool says_it_found_nothing(const std::string& reply) {
    for (const char* line : {bot::kNothingFound, bot::kCannotWorkSums}) {
        if (reply.find(line) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The first source a reply names, for the report of a miss.
std::string first_source(const std::string& reply) {
    const auto at = reply.find("\nFrom ");
    return at == std::string::npos ? "(none)"
                                   : reply.substr(at + 1, reply.find('\n', at + 1) - at - 1);
}

}  // namespace

class StudyQuestionsTest : public ServerTest {
  protected:
    Library library = load_library();

    const Question* bank_item(const std::string& subject, const std::string& piece) {
        const Question* found = nullptr;
        for (const auto& q : backend->bank.questions) {
            if (backend->bank.subject(q.subject_id)->name == subject &&
                q.text.find(piece) != std::string::npos) {
                EXPECT_EQ(found, nullptr) << "more than one bank question holds: " << piece;
                found = &q;
            }
        }
        EXPECT_NE(found, nullptr) << "no " << subject << " question holds: " << piece;
        return found;
    }

    bool library_item(const std::string& title, std::size_t page) {
        for (const auto& d : library.documents) {
            if (d.title == title) {
                EXPECT_TRUE(page >= 1 && page <= d.pages.size() &&
                            d.pages[page - 1].diagram.empty())
                    << title << " has no page of text " << page;
                return true;
            }
        }
        ADD_FAILURE() << "no document is called " << title;
        return false;
    }
};

TEST_F(StudyQuestionsTest, AnswersTheSetWellEnough) {
    std::ifstream file(MENTORVALE_STUDY_QUESTIONS);
    ASSERT_TRUE(file) << MENTORVALE_STUDY_QUESTIONS;
    const json set = json::parse(file);
    const json& cases = set.at("cases");
    const Account a = sign_up("measure@example.com");

    std::size_t good = 0;
    std::string misses;
    for (const json& c : cases) {
        const std::string subject = c.at("subject");
        const std::string ask = c.at("ask");
        const Res r = call("POST", "/vale/message", {{"message", ask}}, a.token);
        ASSERT_EQ(r.status, 200) << ask << ": " << r.raw;
        const std::string reply = r.body.value("reply", "");
        bool well = false;
        if (c.contains("bank")) {
            const Question* q = bank_item(subject, c.at("bank"));
            ASSERT_NE(q, nullptr);
            const std::string cited = "From the question bank (" + subject + ", " +
                                      std::to_string(q->year) + ", paper " +
                                      std::to_string(q->paper) + "): " + quoted(q->text);
            well = reply.find(cited) != std::string::npos;
        } else if (c.contains("library")) {
            const std::string title = c.at("library");
            const std::size_t page = c.at("page");
            ASSERT_TRUE(library_item(title, page));
            well = reply.find("From \"" + title + "\", page " + std::to_string(page) + ":\n") !=
                   std::string::npos;
        } else {
            ASSERT_TRUE(c.value("none", false)) << ask << ": a case names its item or none";
            well = reply.find("\nFrom ") == std::string::npos && says_it_found_nothing(reply);
        }
        good += well ? 1 : 0;
        if (!well) {
            misses += "\n  " + subject + ": \"" + ask + "\" was answered " + first_source(reply);
        }
    }
    const auto share = 100.0 * static_cast<double>(good) / static_cast<double>(cases.size());
    std::cout << "[study helper] answered well: " << good << " of " << cases.size() << " (" << share
              << "%)" << misses << "\n";
    RecordProperty("answered_well", static_cast<int>(good));
    EXPECT_GE(good, kFloor) << misses;
}
