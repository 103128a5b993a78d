// The study bot's answers from search, over HTTP against the seeded bank and library: they quote
// only what the materials say, name where each quote comes from, and say when nothing matched.
#include <regex>

#include "bot/search.hpp"
#include "seed/library.hpp"
#include "server_fixture.hpp"

namespace {

const std::string kOpen = "\u201C", kClose = "\u201D";

std::vector<std::string> quotes_in(const std::string& reply) {
    std::vector<std::string> out;
    for (auto at = reply.find(kOpen); at != std::string::npos; at = reply.find(kOpen, at)) {
        const auto end = reply.find(kClose, at);
        out.push_back(reply.substr(at + kOpen.size(), end - at - kOpen.size()));
        at = end;
    }
    return out;
}

}  // namespace

class SearchTest : public ServerTest {
  protected:
    std::string corpus;
    Library library = load_library();

    void SetUp() override {
        ServerTest::SetUp();
        for (const auto& q : backend->bank.questions) {
            corpus += q.text + "\n" + q.explanation + "\n";
            for (const auto& o : q.options) {
                corpus += o.text + "\n";
            }
        }
        for (const auto& d : library.documents) {
            for (const auto& p : d.pages) {
                corpus += p.heading + "\n";
                for (const auto& para : p.paragraphs) {
                    corpus += para + "\n";
                }
            }
        }
    }

    std::string ask(const std::string& token, const std::string& message) {
        const Res r = call("POST", "/vale/message", {{"message", message}}, token);
        EXPECT_EQ(r.status, 200) << r.raw;
        EXPECT_EQ(r.body["aiAvailable"], false);
        return r.body.value("reply", "");
    }

    // Every "From ..." line names a real question of the bank or a real page of the library.
    void expect_real_sources(const std::string& reply) {
        static const std::regex bank(R"(^From the question bank \((.+), (\d{4}), paper (\d)\): )");
        static const std::regex page("^From \"(.+)\", page (\\d+):$");
        std::istringstream lines(reply);
        int sources = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("From ", 0) != 0) {
                continue;
            }
            ++sources;
            std::smatch m;
            if (std::regex_search(line, m, bank)) {
                const auto text = quotes_in(line).at(0);
                const auto it =
                    std::find_if(backend->bank.questions.begin(), backend->bank.questions.end(),
                                 [&](const Question& q) {
                                     return q.text == text && q.year == std::stoi(m[2]) &&
                                            q.paper == std::stoi(m[3]) &&
                                            backend->bank.subject(q.subject_id)->name == m[1];
                                 });
                EXPECT_NE(it, backend->bank.questions.end()) << line;
            } else if (std::regex_search(line, m, page)) {
                const auto d = std::find_if(library.documents.begin(), library.documents.end(),
                                            [&](const auto& doc) { return doc.title == m[1]; });
                ASSERT_NE(d, library.documents.end()) << line;
                EXPECT_LE(std::stoul(m[2]), d->pages.size()) << line;
            } else {
                ADD_FAILURE() << "a source of another form: " << line;
            }
        }
        EXPECT_GE(sources, 1) << reply;
    }
};

TEST_F(SearchTest, AnswersQuoteTheBankAndLibraryAndNameWhereFrom) {
    const Account a = sign_up("search@example.com");
    const Res conversation = call("GET", "/vale/conversation", nullptr, a.token);
    ASSERT_EQ(conversation.status, 200);
    ASSERT_FALSE(conversation.body["suggestions"].empty());
    std::vector<std::string> asks = conversation.body["suggestions"];
    asks.push_back("How does a converging lens form an image?");
    asks.push_back("what causes inflation");
    for (const auto& message : asks) {
        SCOPED_TRACE(message);
        const std::string reply = ask(a.token, message);
        const auto quotes = quotes_in(reply);
        ASSERT_FALSE(quotes.empty()) << reply;
        for (const auto& q : quotes) {
            EXPECT_NE(corpus.find(q), std::string::npos) << "not in the materials: " << q;
        }
        expect_real_sources(reply);
        EXPECT_NE(reply.find(bot::kSearchSourceLine), std::string::npos);
    }
    // The library's own page is found for what only the notes explain.
    EXPECT_NE(ask(a.token, "What is Snell's law?").find("\"Physics: light, mirrors and lenses"),
              std::string::npos);
}

TEST_F(SearchTest, SaysPlainlyWhenNothingMatches) {
    const Account a = sign_up("nothing@example.com");
    for (const char* message : {"Tell me about zyxwvut", "qwrtzp and vbnmkj?"}) {
        const std::string reply = ask(a.token, message);
        EXPECT_TRUE(quotes_in(reply).empty()) << reply;
        EXPECT_EQ(reply.find("From "), std::string::npos) << reply;
        EXPECT_NE(reply.find("I found nothing about"), std::string::npos) << reply;
        EXPECT_NE(reply.find("can't answer that without guessing"), std::string::npos);
    }
    EXPECT_NE(ask(a.token, "qwrtzp and vbnmkj?").find("qwrtzp or vbnmkj"), std::string::npos);
    // Words that mean something to the search's own query language are only words.
    for (const char* message : {"NEAR(osmosis AND) OR NOT*", "body: \"cell\" ^membrane",
                                "what's Newton's 2nd law?", "ọ̀ṣun ẹ̀kọ́ 🙂"}) {
        const Res r = call("POST", "/vale/message", {{"message", message}}, a.token);
        EXPECT_EQ(r.status, 200) << message << " " << r.raw;
    }
    // Nothing to look up at all.
    EXPECT_NE(ask(a.token, "Can you explain this?").find("Ask me about a topic"),
              std::string::npos);
}

TEST_F(SearchTest, TheVoiceChangesOnlyTheFramingLine) {
    const Account a = sign_up("voices@example.com");
    auto rest = [](const std::string& reply) { return reply.substr(reply.find('\n')); };
    const std::string plain = ask(a.token, "What is osmosis?");
    const std::string none = ask(a.token, "zyxwvut");
    for (const char* voice : {"strict", "sarcastic", "calm", "coach"}) {
        ASSERT_EQ(call("PUT", "/vale/character", {{"character", voice}}, a.token).status, 200);
        for (const auto& [message, friendly] :
             {std::pair{"What is osmosis?", plain}, std::pair{"zyxwvut", none}}) {
            const std::string reply = ask(a.token, message);
            EXPECT_NE(reply.substr(0, reply.find('\n')), friendly.substr(0, friendly.find('\n')))
                << voice;
            EXPECT_EQ(rest(reply), rest(friendly)) << voice;
        }
    }
}
