// The study bot's answers from search, over HTTP against the seeded bank and library: they quote
// only what the materials say, name where each quote comes from, and say when nothing matched.
#include <regex>

#include "bot/search.hpp"
#include "seed/library.hpp"
#include "server_fixture.hpp"
#include "store/schema.hpp"

namespace {

// The same curly quotes that `quoted` wraps around every quotation in a reply.
const std::string kOpen = "\u201C", kClose = "\u201D";

// Collects the text between each opening and the next closing curly quote, in reply order.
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
    // Every line of text the materials hold, which every quote in a reply must be a substring of.
    std::string corpus;
    Library library = load_library();

    // The corpus covers each bank question's text, explanation and options, and each library
    // page's heading and paragraphs, one per line.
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

    // Posts one chat message, requires status 200 and `aiAvailable` false, and returns the reply,
    // or "" when the body has none.
    std::string ask(const std::string& token, const std::string& message) {
        const Res r = call("POST", "/vale/message", {{"message", message}}, token);
        EXPECT_EQ(r.status, 200) << r.raw;
        EXPECT_EQ(r.body["aiAvailable"], false);
        return r.body.value("reply", "");
    }

    // Every "From ..." line names a real question of the bank or a real page of the library.
    void expect_real_sources(const std::string& reply) {
        // The two source forms: the bank's "(subject, four-digit year, one-digit paper)" with the
        // question quoted on the same line, and a quoted page title with its page number.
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
                // The bank line's first quote is the question text, which must match a question
                // with the same year, paper and subject name.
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
                // Page numbers are 1-based, so the last valid one equals the page count.
                EXPECT_LE(std::stoul(m[2]), d->pages.size()) << line;
            } else {
                ADD_FAILURE() << "a source of another form: " << line;
            }
        }
        // Fails a reply that names no source at all.
        EXPECT_GE(sources, 1) << reply;
    }
};

TEST_F(SearchTest, AnswersQuoteTheBankAndLibraryAndNameWhereFrom) {
    const Account a = sign_up("search@example.com");
    const Res conversation = call("GET", "/vale/conversation", nullptr, a.token);
    ASSERT_EQ(conversation.status, 200);
    ASSERT_FALSE(conversation.body["suggestions"].empty());
    // The conversation's suggested questions, plus two more, must each get a reply that quotes
    // only the materials, names real sources and ends with the source line.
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
    // Words no passage holds give the "nothing found" reply with no quotes and no source.
    for (const char* message : {"Tell me about zyxwvut", "qwrtzp and vbnmkj?"}) {
        const std::string reply = ask(a.token, message);
        EXPECT_TRUE(quotes_in(reply).empty()) << reply;
        EXPECT_EQ(reply.find("From "), std::string::npos) << reply;
        EXPECT_NE(reply.find(bot::kNothingFound), std::string::npos) << reply;
        EXPECT_NE(reply.find(bot::kSearchedLine), std::string::npos) << reply;
    }
    EXPECT_NE(ask(a.token, "qwrtzp and vbnmkj?").find("None of it mentions qwrtzp or vbnmkj."),
              std::string::npos);
    // Words that mean something to the search's own query language are only words.
    for (const char* message : {"NEAR(osmosis AND) OR NOT*", "body: \"cell\" ^membrane",
                                "what's Newton's 2nd law?", "ọ̀ṣun ẹ̀kọ́ 🙂"}) {
        const Res r = call("POST", "/vale/message", {{"message", message}}, a.token);
        EXPECT_EQ(r.status, 200) << message << " " << r.raw;
    }
    // Nothing to look up at all.
    EXPECT_NE(ask(a.token, "Can you help me?").find("Ask me about a topic"), std::string::npos);
}

TEST_F(SearchTest, AQuestionAboutAPageThatCameWithoutItsTextSaysSo) {
    const Account a = sign_up("scanned@example.com");
    // What the reader's panel sends for a scanned page: the question alone.
    for (const char* message : {"Explain this page simply", "Quiz me on this page",
                                "What would JAMB ask from this?", "What does this diagram show?"}) {
        // Page questions that name no topic get the no-page-text reply and are not searched.
        const std::string reply = ask(a.token, message);
        EXPECT_NE(reply.find(bot::kNoPageText), std::string::npos) << message << "\n" << reply;
        EXPECT_EQ(reply.find("From "), std::string::npos) << message << "\n" << reply;
    }
    // A question that names its topic is looked up as ever.
    EXPECT_NE(ask(a.token, "What is osmosis on this page?").find("From "), std::string::npos);
}

TEST_F(SearchTest, ASumIsAnsweredOnlyByTheBankQuestionThatIsIt) {
    const Account a = sign_up("sums@example.com");
    const Question* bank_sum = nullptr;
    for (const auto& q : backend->bank.questions) {
        // Takes the first bank question written as "Solve for $x$: $…$".
        if (q.text.rfind("Solve for $x$: $", 0) == 0) {
            bank_sum = &q;
            break;
        }
    }
    ASSERT_NE(bank_sum, nullptr);
    // Typed as a student types it, without the TeX.
    std::string typed = bank_sum->text.substr(std::string("Solve for $x$: $").size());
    typed.pop_back();
    std::string reply = ask(a.token, "Solve " + typed);
    EXPECT_NE(reply.find(kOpen + bank_sum->text + kClose), std::string::npos) << reply;
    EXPECT_NE(reply.find(kOpen + bank_sum->explanation + kClose), std::string::npos) << reply;
    expect_real_sources(reply);
    // Any other sum: no quote of a different one, and no answer worked out.
    reply = ask(a.token, "Solve 2x + 5 = 17");
    EXPECT_NE(reply.find(bot::kCannotWorkSums), std::string::npos) << reply;
    EXPECT_TRUE(quotes_in(reply).empty()) << reply;
    EXPECT_EQ(reply.find("x = 6"), std::string::npos) << reply;
}

TEST_F(SearchTest, TheVoiceChangesOnlyTheFramingLine) {
    const Account a = sign_up("voices@example.com");
    // Everything from the first newline on, that is, all but the framing line.
    auto rest = [](const std::string& reply) { return reply.substr(reply.find('\n')); };
    // Replies before any voice is set serve as the baseline for one found and one unfound
    // question.
    const std::string plain = ask(a.token, "What is osmosis?");
    const std::string none = ask(a.token, "zyxwvut");
    for (const char* voice : {"strict", "sarcastic", "calm", "coach"}) {
        ASSERT_EQ(call("PUT", "/vale/character", {{"character", voice}}, a.token).status, 200);
        for (const auto& [message, friendly] :
             {std::pair{"What is osmosis?", plain}, std::pair{"zyxwvut", none}}) {
            const std::string reply = ask(a.token, message);
            // Each voice must change the first line and leave every other line byte for byte the
            // same.
            EXPECT_NE(reply.substr(0, reply.find('\n')), friendly.substr(0, friendly.find('\n')))
                << voice;
            EXPECT_EQ(rest(reply), rest(friendly)) << voice;
        }
    }
}

// A bank and library of its own, so that what the threshold keeps out stays out however the
// seeded materials grow.
class SearchRankingTest : public ::testing::Test {
  protected:
    // An in-memory database that `migrate` gives the tables the index needs.
    db::Connection c{":memory:"};
    Bank bank;
    Library library;

    void add(std::int64_t subject, const std::string& text, const std::string& answer,
             const std::string& explanation) {
        Question q;
        // Ids run from 1 in the order questions are added, and each question's options put the
        // given answer first.
        q.id = static_cast<std::int64_t>(bank.questions.size()) + 1;
        q.subject_id = subject;
        q.year = 2022;
        q.text = text;
        q.explanation = explanation;
        q.options = {{answer, std::nullopt},
                     {"none of these", std::nullopt},
                     {"all of these", std::nullopt},
                     {"it depends", std::nullopt}};
        bank.questions.push_back(q);
    }

    void SetUp() override {
        migrate(c);
        bank.subjects = {
            {1, "Biology", {}, ""}, {2, "Economics", {}, ""}, {3, "Mathematics", {}, ""}};
        bank.subject_index = {{1, 0}, {2, 1}, {3, 2}};
        add(1, "Lack of vitamin C in the diet causes", "scurvy",
            "Vitamin C keeps gums and skin healthy; without it they bleed and heal slowly.");
        add(1, "Osmosis is the movement of", "water across a partially permeable membrane",
            "Water moves from a dilute solution to a concentrated one.");
        add(2, "Too much money chasing too few goods causes", "demand-pull inflation",
            "When spending outruns what can be produced, the general price level rises.");
        // Two questions from one pattern that differ only in their figures.
        add(3, "Solve for $x$: $2x + 5 = 11$", "$x = 3$", "Subtract 5, then divide by 2.");
        add(3, "Solve for $x$: $3x + 6 = 21$", "$x = 5$", "Subtract 6, then divide by 3.");
        LibraryDocument notes;
        notes.title = "Economics: money";
        // One page with an empty diagram field, so it is indexed with the five questions.
        notes.pages = {{"Inflation",
                        {"Inflation is a persistent rise in the general price level. Cost-push "
                         "inflation is caused by rising costs of production."},
                        ""}};
        library.documents = {notes};
        bot::refresh_search_index(c, bank, library);
    }
};

TEST_F(SearchRankingTest, APassageThatMeetsOnlyACommonWordIsLeftOut) {
    // "causes" alone joins the question to the vitamin and the price questions.
    const auto war = bot::search(c, "Causes of the Nigerian civil war?", 3);
    // "causes" is held by the vitamin and price questions, while the other three words are held by
    // no passage, so no passage reaches the threshold.
    EXPECT_TRUE(war.hits.empty()) << war.hits.front().source;
    EXPECT_EQ(war.unknown, (std::vector<std::string>{"nigerian", "civil", "war"}));
    const std::string reply = bot::search_reply(war, "friendly");
    EXPECT_NE(reply.find(bot::kNothingFound), std::string::npos) << reply;
    EXPECT_NE(reply.find("None of it mentions nigerian, civil or war."), std::string::npos);
    EXPECT_EQ(reply.find("From "), std::string::npos) << reply;

    // The words that carry the question find their passages, the most relevant first.
    const auto inflation = bot::search(c, "What causes inflation?", 3);
    // The price question and the inflation page both pass; the vitamin question, which shares only
    // "causes", does not.
    ASSERT_EQ(inflation.hits.size(), 2u);
    for (const auto& hit : inflation.hits) {
        EXPECT_EQ(hit.source.find("Biology"), std::string::npos) << hit.source;
    }
    const auto osmosis = bot::search(c, "Please explain osmosis to me", 3);
    // Only the osmosis question holds "osmosis"; "please", "explain" and "me" are not searched.
    ASSERT_EQ(osmosis.hits.size(), 1u);
    EXPECT_EQ(osmosis.hits[0].quotes[0], "Osmosis is the movement of");
}

TEST_F(SearchRankingTest, QuestionsThatDifferOnlyInTheirFiguresAreQuotedOnce) {
    // Both solve questions match, but their shared pattern keeps just one.
    const auto found = bot::search(c, "How do I solve for x?", 3);
    ASSERT_EQ(found.hits.size(), 1u);
    EXPECT_EQ(found.hits[0].quotes[0].rfind("Solve for $x$: $", 0), 0u);
}
