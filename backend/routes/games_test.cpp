// The games: bank rounds, Brain Ladder's set and its data file, results and statistics.
#include <map>
#include <set>

#include "json_body.hpp"
#include "routes/games.hpp"
#include "seed/general_knowledge.hpp"
#include "server_fixture.hpp"
#include "student_text.hpp"

namespace {

// The five game types in the order the server lists its rules; the statistics checks walk this
// list, while the extra "duel" entry of the statistics is added by hand.
const char* const kGameTypes[] = {"millionaire", "country-guess", "car-guess", "beat-the-clock",
                                  "survival"};

// Trims and lowercases ASCII letters, so " How many STATES? " and "how many states?" count as one
// question, the same folding the ladder reader's duplicate checks are tested against.
std::string folded(const std::string& text) {
    return lower_ascii(trim(text));
}

// Builds a text-only question with id 1, non-blank text and no option pictures; `correct` is
// stored unchecked, so a case can put the right option at -1 or past the end.
Question text_question(std::vector<std::string> options, int correct) {
    Question q;
    q.id = 1;
    q.text = "Which is right?";
    for (auto& o : options) {
        q.options.push_back(Option{std::move(o), std::nullopt});
    }
    q.correct = correct;
    return q;
}

}  // namespace

// Each case spoils one condition of a good question; only the two named in `fitting` may pass.
TEST(QuickRound, OnlyTextQuestionsWithTheirRightOptionAmongTheOptionsFit) {
    Question pictured = text_question({"a", "b"}, 0);
    pictured.image = "/media/graph.svg";
    Question option_picture = text_question({"a", "b"}, 1);
    option_picture.options[1].image = "/media/b.svg";
    Question blank_text = text_question({"a", "b"}, 0);
    blank_text.text = "  ";
    // "Right option past the last" uses index 4 of four options, which fails the `>= size` check;
    // index -1 fails the `< 0` check.
    const std::vector<std::pair<const char*, Question>> cases = {
        {"four options, the third right", text_question({"w", "x", "y", "z"}, 2)},
        {"two options", text_question({"yes", "no"}, 1)},
        {"right option past the last", text_question({"w", "x", "y", "z"}, 4)},
        {"right option before the first", text_question({"w", "x"}, -1)},
        {"one option", text_question({"only"}, 0)},
        {"a blank option", text_question({"w", " "}, 0)},
        {"a question picture", pictured},
        {"an option picture", option_picture},
        {"blank text", blank_text},
    };
    const std::set<std::string> fitting = {"four options, the third right", "two options"};
    for (const auto& [name, q] : cases) {
        EXPECT_EQ(fits_quick_round(q), fitting.count(name) > 0) << name;
    }
    // Index 2 shows as "c", so letters count from "a" at index 0; the options carry only their
    // text, with no image key.
    const json shown = quick_round_question(text_question({"w", "x", "y", "z"}, 2));
    EXPECT_EQ(shown["correctOption"], "c");
    EXPECT_EQ(shown["options"],
              json::parse(R"([{"text":"w"},{"text":"x"},{"text":"y"},{"text":"z"}])"));
}

// Each bad entry follows a good first one, so every message starts "question 2:"; the file name
// passed in comes back inside the message.
TEST(LadderQuestions, TheReaderStopsAtTheFirstBadEntry) {
    const std::string good =
        R"({"id": "states", "difficulty": "easy", "question": "How many states?",
            "options": [36, 30, 37, 21], "answer": "36"})";
    auto file = [&](const std::string& second) {
        return R"({"questions": [)" + good + "," + second + "]}";
    };
    // The third entry only differs in case and spaces from the first, so it is a repeat once
    // folded; the last has no question field, so only its prefix is checked.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"id": "x", "difficulty": "easy", "question": "Q?", "options": ["a", "b"],
             "answer": "c"})",
         "question 2: the answer is not among the options"},
        {R"({"id": "states", "difficulty": "easy", "question": "Q?", "options": ["a", "b"],
             "answer": "a"})",
         "question 2: id states is used twice"},
        {R"({"id": "x", "difficulty": "easy", "question": " how many STATES? ",
             "options": ["a", "b"], "answer": "a"})",
         "question 2: the question is asked twice"},
        {R"({"id": "x", "difficulty": "easy", "question": "Q?", "options": ["Lagos", "lagos"],
             "answer": "Lagos"})",
         "question 2: two options read the same"},
        {R"({"id": "x", "difficulty": "expert", "question": "Q?", "options": ["a", "b"],
             "answer": "a"})",
         "question 2: difficulty must be easy, medium or hard"},
        {R"({"id": "x", "difficulty": "hard", "question": "Q?", "options": ["a"],
             "answer": "a"})",
         "question 2: options must be a list of 2 to 6"},
        {R"({"id": "x", "difficulty": "hard", "question": "Q?", "options": ["a", " "],
             "answer": "a"})",
         "question 2: an option is empty"},
        {R"({"id": "x", "difficulty": "hard", "question": "Q?", "options": [3.5, 2],
             "answer": "2"})",
         "question 2: an option must be a text or a whole number"},
        {R"({"id": "x", "difficulty": "hard", "options": ["a", "b"], "answer": "a"})",
         "question 2:"},
    };
    for (const auto& [entry, message] : cases) {
        try {
            read_ladder_questions(file(entry), "t.json");
            ADD_FAILURE() << "accepted " << entry;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("bad seed data in t.json, " + message),
                      std::string::npos)
                << e.what();
        }
    }
    // A good file reads whole: numeric options stay JSON numbers while the answer stays the text
    // "36".
    const auto read = read_ladder_questions(file(R"({"id": "x", "difficulty": "medium",
        "question": "Capital?", "options": ["Abuja", "Lagos"], "answer": "Abuja"})"),
                                            "t.json");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].options, json::parse("[36, 30, 37, 21]"));
    EXPECT_EQ(read[0].answer, "36");
}

// The seeded file, checked on its own terms: enough questions of every difficulty for a climb
// (4 easy, 3 medium and 3 hard) to be dealt many ways, the answer among the options, nothing
// asked twice.
TEST(LadderQuestions, TheSeededSetFillsEveryRung) {
    // The set needs at least 60 entries, with at least 15 of each difficulty.
    const auto set = seeded_ladder_questions();
    EXPECT_GE(set.size(), 60u);
    std::map<std::string, int> per_difficulty;
    std::set<std::string> ids, questions;
    int numeric = 0;
    for (const auto& q : set) {
        per_difficulty[q.difficulty] += 1;
        EXPECT_TRUE(ids.insert(q.id).second) << q.id;
        EXPECT_TRUE(questions.insert(folded(q.question)).second) << q.question;
        EXPECT_EQ(q.options.size(), 4u) << q.id;
        std::set<std::string> texts;
        for (const auto& o : q.options) {
            // Text options are folded and numbers dumped, so the option 36 becomes "36" and can
            // match the answer text; a repeat makes `texts` smaller than the option list.
            texts.insert(o.is_string() ? folded(o.get<std::string>()) : o.dump());
            numeric += o.is_number() ? 1 : 0;
        }
        EXPECT_EQ(texts.size(), q.options.size()) << q.id;
        // The folded answer must match exactly one option, never zero.
        EXPECT_EQ(texts.count(folded(q.answer)), 1u) << q.id;
    }
    // Exactly three difficulties appear, so a misspelt one would show up here as a fourth.
    EXPECT_EQ(per_difficulty.size(), 3u);
    for (const char* d : {"easy", "medium", "hard"}) {
        EXPECT_GE(per_difficulty[d], 15) << d;
    }
    // Some answers are numbers, which the app must show as text.
    EXPECT_GT(numeric, 0);
}

// Every games route refuses a request without a token; the POST body is itself valid, so the 401
// comes from the caller check, not from the body.
TEST_F(ServerTest, GamesAreForSignedInStudents) {
    EXPECT_EQ(call("GET", "/api/games/questions?subjectId=1").status, 401);
    EXPECT_EQ(call("GET", "/api/games/millionaire").status, 401);
    EXPECT_EQ(call("GET", "/api/games/stats").status, 401);
    EXPECT_EQ(call("POST", "/api/games/results",
                   {{"gameType", "survival"}, {"score", 1}, {"totalQuestions", 1}, {"won", true}})
                  .status,
              401);
}

// The offline pack of the first subject is the reference: each round question must be one of its
// questions with the same text, options and letter.
TEST_F(ServerTest, ABankRoundIsTheSubjectsQuestionsWithTheirRightLetters) {
    const Account a = sign_up("round@example.com");
    const json subject = call("GET", "/api/subjects").body[0];
    const auto id = std::to_string(subject["id"].get<std::int64_t>());
    const Res pack = call("GET", "/api/questions/offline-pack/" + id, nullptr, a.token);
    ASSERT_EQ(pack.status, 200);
    std::map<std::int64_t, json> bank;
    // Counts the pack's questions with no picture on the question or any option; the round size is
    // expected to be min(60, that count), so every unpictured question here must fit a quick
    // round.
    std::size_t text_only = 0;
    for (const auto& q : pack.body["questions"]) {
        bank[q["id"].get<std::int64_t>()] = q;
        bool pictured = !q["image"].is_null();
        for (const auto& o : q["options"]) {
            pictured = pictured || !o["image"].is_null();
        }
        text_only += pictured ? 0 : 1;
    }

    // An explicit count of 5 gives exactly five questions.
    Res r = call("GET", "/games/questions?subjectId=" + id + "&count=5", nullptr, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_EQ(r.body["questions"].size(), 5u);

    // Without a count the default of 60 applies, capped by the questions the subject has.
    r = call("GET", "/api/games/questions?subjectId=" + id, nullptr, a.token);
    ASSERT_EQ(r.status, 200);
    const json& questions = r.body["questions"];
    EXPECT_EQ(questions.size(), std::min<std::size_t>(60, text_only));
    std::set<std::int64_t> seen;
    for (const auto& q : questions) {
        const auto qid = q["id"].get<std::int64_t>();
        // Questions are drawn without repeats, so an id seen twice fails the draw.
        EXPECT_TRUE(seen.insert(qid).second) << "asked twice: " << qid;
        ASSERT_TRUE(bank.count(qid)) << "not of this subject: " << qid;
        const json& b = bank[qid];
        EXPECT_EQ(q["question"], b["question"]);
        EXPECT_EQ(q["correctOption"], b["answer"]);
        ASSERT_EQ(q["options"].size(), b["options"].size());
        ASSERT_GE(q["options"].size(), 2u);
        const auto letter = q["correctOption"].get<std::string>();
        ASSERT_EQ(letter.size(), 1u);
        // The letter minus 'a' is cast to an unsigned size, so a letter below 'a' wraps to a huge
        // number and fails too.
        EXPECT_LT(static_cast<std::size_t>(letter[0] - 'a'), q["options"].size()) << qid;
        for (std::size_t i = 0; i < q["options"].size(); ++i) {
            EXPECT_EQ(q["options"][i]["text"], b["options"][i]["text"]);
            EXPECT_TRUE(b["options"][i]["image"].is_null()) << "a pictured option: " << qid;
        }
        EXPECT_TRUE(b["image"].is_null()) << "a pictured question: " << qid;
    }

    // An empty query lacks subjectId, "abc" yields no id, -3 is not positive, 0 and 101 lie
    // outside the count range 1 to 100, "ten" is not a number, and an unknown id is a 404; each
    // reply still has a message.
    const std::vector<std::pair<std::string, int>> bad = {
        {"", 400},
        {"?subjectId=abc", 400},
        {"?subjectId=-3", 400},
        {"?subjectId=" + id + "&count=0", 400},
        {"?subjectId=" + id + "&count=101", 400},
        {"?subjectId=" + id + "&count=ten", 400},
        {"?subjectId=987654", 404},
    };
    for (const auto& [query, status] : bad) {
        const Res e = call("GET", "/api/games/questions" + query, nullptr, a.token);
        EXPECT_EQ(e.status, status) << query;
        EXPECT_TRUE(e.body.contains("message")) << query;
    }
}

// The reply is the prepared dump of the whole seeded set; numeric options are dumped before
// comparing, as the app must show them as text.
TEST_F(ServerTest, BrainLadderGetsTheWholeSeededSet) {
    const Account a = sign_up("ladder@example.com");
    const Res r = call("GET", "/api/games/millionaire", nullptr, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    const json& questions = r.body["questions"];
    EXPECT_EQ(questions.size(), seeded_ladder_questions().size());
    for (const auto& q : questions) {
        EXPECT_TRUE(q["id"].is_string());
        EXPECT_TRUE(q["question"].is_string());
        EXPECT_TRUE(q["difficulty"].is_string());
        ASSERT_TRUE(q["options"].is_array());
        ASSERT_TRUE(q["answer"].is_string());
        int matches = 0;
        for (const auto& o : q["options"]) {
            matches += (o.is_string() ? o.get<std::string>() : o.dump()) == q["answer"] ? 1 : 0;
        }
        EXPECT_EQ(matches, 1) << q;
    }
}

// Two accounts play, to show statistics are grouped by account.
TEST_F(ServerTest, StatisticsCountEachAccountsOwnResultsAndKeepTheBest) {
    const Account a = sign_up("player@example.com");
    const Account b = sign_up("other@example.com");
    Res r = call("GET", "/api/games/stats", nullptr, a.token);
    ASSERT_EQ(r.status, 200);
    // A new account sees every game at zero and the duel entry with played and wins at zero.
    json expected = json::object();
    for (const char* type : kGameTypes) {
        expected[type] = {{"played", 0}, {"wins", 0}, {"bestScore", 0}};
    }
    expected["duel"] = {{"played", 0}, {"wins", 0}};
    EXPECT_EQ(r.body["games"], expected);

    auto post = [&](const Account& who, json body) {
        return call("POST", "/api/games/results", body, who.token);
    };
    // Beat the Clock at its full 60 seconds is accepted; the 201 reply is that game's statistics
    // with its type added.
    r = post(a, {{"gameType", "beat-the-clock"},
                 {"score", 14},
                 {"totalQuestions", 17},
                 {"won", true},
                 {"durationSeconds", 60}});
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(
        r.body,
        json({{"gameType", "beat-the-clock"}, {"played", 1}, {"wins", 1}, {"bestScore", 14}}));
    // A worse round later counts as played but leaves the best where it was.
    r = post(a, {{"gameType", "beat-the-clock"},
                 {"score", 3},
                 {"totalQuestions", 9},
                 {"won", false},
                 {"durationSeconds", 60}});
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(r.body["bestScore"], 14);
    // 1250 points from ten guesses: a multiple of 5, under the 2550 most, and at least 700, so a
    // win.
    ASSERT_EQ(post(a, {{"gameType", "country-guess"},
                       {"score", 1250},
                       {"totalQuestions", 10},
                       {"won", true},
                       {"durationSeconds", 84}})
                  .status,
              201);
    // 3 of 10 rungs is not the top, so `won` must be false.
    ASSERT_EQ(
        post(a, {{"gameType", "millionaire"}, {"score", 3}, {"totalQuestions", 10}, {"won", false}})
            .status,
        201);
    // Survival 6 of 7 meets the floor of total minus one.
    ASSERT_EQ(
        post(b, {{"gameType", "survival"}, {"score", 6}, {"totalQuestions", 7}, {"won", true}})
            .status,
        201);

    // Wins add up the won flags and the best is the highest score, so the second clock round
    // raises played to 2 but leaves 14; the other account's round is absent.
    r = call("GET", "/api/games/stats", nullptr, a.token);
    expected["beat-the-clock"] = {{"played", 2}, {"wins", 1}, {"bestScore", 14}};
    expected["country-guess"] = {{"played", 1}, {"wins", 1}, {"bestScore", 1250}};
    expected["millionaire"] = {{"played", 1}, {"wins", 0}, {"bestScore", 3}};
    EXPECT_EQ(r.body["games"], expected);
    r = call("GET", "/api/games/stats", nullptr, b.token);
    EXPECT_EQ(r.body["games"]["beat-the-clock"]["played"], 0);
    EXPECT_EQ(r.body["games"]["survival"], json({{"played", 1}, {"wins", 1}, {"bestScore", 6}}));
}

// Each case changes one field of a valid Survival round; after all refusals no game may show a
// round played.
TEST_F(ServerTest, AResultThatCannotBeRightIsRefusedAndNotCounted) {
    const Account a = sign_up("cheat@example.com");
    // Survival with 5 questions asked lets only a score of 4 or 5, so 4 sits at the floor.
    const json good = {{"gameType", "survival"},
                       {"score", 4},
                       {"totalQuestions", 5},
                       {"won", false},
                       {"durationSeconds", 30}};
    // A discarded value erases the field instead of setting it, making the "missing" cases.
    auto with = [&](const char* field, json value) {
        json body = good;
        if (value.is_discarded()) {
            body.erase(field);
        } else {
            body[field] = std::move(value);
        }
        return body;
    };
    const json missing(json::value_t::discarded);
    // The field the reply names, and the words of its refusal.
    struct Case {
        json body;
        std::string field, message;
    };
    const std::string game = "We couldn't tell which game this was";
    const std::string score = "That score isn't one 5 questions can give";
    const std::string total = "A round of this game asks 1 to 60 questions";
    const std::string lasts = "A round of this game lasts at most 86400 seconds";
    const std::string unread = "We couldn't read ";
    const std::vector<Case> cases = {
        {with("gameType", "duel"), "gameType", game},
        {with("gameType", missing), "gameType", "The game didn't come through"},
        {with("gameType", 3), "gameType", unread + "the game"},
        {with("score", -1), "score", score},
        {with("score", 6), "score", score},
        {with("score", 2.5), "score", unread + "the score"},
        {with("score", "4"), "score", unread + "the score"},
        {with("score", missing), "score", "The score didn't come through"},
        {with("totalQuestions", 0), "totalQuestions", total},
        {with("totalQuestions", 61), "totalQuestions", total},
        {with("won", "yes"), "won", unread + "whether you won"},
        {with("won", missing), "won", "We couldn't tell whether you won"},
        {with("durationSeconds", -5), "durationSeconds", lasts},
        {with("durationSeconds", 86401), "durationSeconds", lasts},
        {with("durationSeconds", "60"), "durationSeconds", unread + "the round's time"},
        {json({{"gameType", "country-guess"},
               {"score", 3005},
               {"totalQuestions", 10},
               {"won", true}}),
         "score", "That score isn't one 10 guesses can earn"},
        {json({{"gameType", "millionaire"}, {"score", 10}, {"totalQuestions", 10}, {"won", false}}),
         "won", "A climb is won by answering every question"},
        {json({{"gameType", "millionaire"}, {"score", 9}, {"totalQuestions", 10}, {"won", true}}),
         "won", "A climb is won by answering every question"},
        {with("clientResultId", ""), "clientResultId", unread + "the game result"},
        {with("clientResultId", std::string(65, 'a')), "clientResultId",
         unread + "the game result"},
        {with("clientResultId", "r 1"), "clientResultId", unread + "the game result"},
        {with("clientResultId", "r'1"), "clientResultId", unread + "the game result"},
        {with("clientResultId", "r\u00e9"), "clientResultId", unread + "the game result"},
        {with("clientResultId", 17), "clientResultId", unread + "the game result"},
    };
    for (const auto& c : cases) {
        const Res r = call("POST", "/api/games/results", c.body, a.token);
        EXPECT_EQ(r.status, 400) << c.body;
        // The refusal names the field, and its message must begin with the expected words.
        EXPECT_EQ(r.body.value("field", ""), c.field) << c.body << " gave " << r.raw;
        EXPECT_EQ(r.body.value("message", "").rfind(c.message, 0), 0u)
            << c.body << " gave " << r.raw;
        // The student-facing message must hold none of the words `developer_words` picks out.
        EXPECT_EQ(developer_words(r.body.value("message", "")), std::vector<std::string>{})
            << r.raw;
    }
    // A null body is refused before any field is read.
    EXPECT_EQ(call("POST", "/api/games/results", nullptr, a.token).status, 400);
    const Res stats = call("GET", "/api/games/stats", nullptr, a.token);
    for (const char* type : kGameTypes) {
        EXPECT_EQ(stats.body["games"][type]["played"], 0) << type;
    }
    // Without a duration, and with a null one, it is taken.
    EXPECT_EQ(call("POST", "/api/games/results", with("durationSeconds", missing), a.token).status,
              201);
    EXPECT_EQ(call("POST", "/api/games/results", with("durationSeconds", nullptr), a.token).status,
              201);
}

// The id is 16 characters plus 47, so 63, just under the 64-character limit.
TEST_F(ServerTest, AResultSentAgainUnderItsIdIsCountedOnce) {
    const Account a = sign_up("player@example.com");
    const Account b = sign_up("other@example.com");
    const json round = {{"gameType", "survival"},
                        {"score", 4},
                        {"totalQuestions", 5},
                        {"won", true},
                        {"clientResultId", "1767600000000-1-" + std::string(47, 'x')}};
    auto post = [&](const Account& who, const json& body) {
        return call("POST", "/api/games/results", body, who.token);
    };
    const Res first = post(a, round);
    ASSERT_EQ(first.status, 201) << first.raw;
    EXPECT_EQ(first.body,
              json({{"gameType", "survival"}, {"played", 1}, {"wins", 1}, {"bestScore", 4}}));
    // The reply was lost and the app sends it again: taken, in the same shape, not counted.
    const Res again = post(a, round);
    // A repeat is 200, not 201, and its body matches the first reply because nothing new was
    // stored.
    EXPECT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body, first.body);
    // Whatever else the body says, the id is spent: the reply is of the game stored under it.
    json changed = round;
    changed["gameType"] = "beat-the-clock";
    changed["durationSeconds"] = 60;
    EXPECT_EQ(post(a, changed).body, first.body);
    // Ids are the account's own: another account's same id is another result.
    EXPECT_EQ(post(b, round).status, 201);
    // Results without an id (older apps) are each counted.
    json plain = round;
    plain.erase("clientResultId");
    EXPECT_EQ(post(a, plain).status, 201);
    EXPECT_EQ(post(a, plain).body["played"], 3);

    const json games = call("GET", "/api/games/stats", nullptr, a.token).body["games"];
    EXPECT_EQ(games["survival"]["played"], 3);
    // The changed Beat the Clock round was never stored, so it shows no plays.
    EXPECT_EQ(games["beat-the-clock"]["played"], 0);
    EXPECT_EQ(call("GET", "/api/games/stats", nullptr, b.token).body["games"]["survival"]["played"],
              1);
}

// Calls the reader directly, without the server, to probe each game's edges one past and one at
// the limit.
TEST(GameResults, EachGameTakesWhatARoundCanGiveAndNothingMore) {
    auto round = [](const char* type, std::int64_t score, std::int64_t total, bool won,
                    json seconds = nullptr) {
        json body = {{"gameType", type}, {"score", score}, {"totalQuestions", total}, {"won", won}};
        if (!seconds.is_null()) {
            body["durationSeconds"] = seconds;
        }
        return body;
    };
    // A round at the edge of what play can give is taken (no field); one past it is refused,
    // naming the field, with its reason.
    struct Case {
        json body;
        std::string field, reason;
    };
    const std::string asks = "A round of this game asks 1 to ";
    const std::vector<Case> cases = {
        // Brain Ladder: a climb of ten rungs, won only at the top.
        {round("millionaire", 10, 10, true), "", ""},
        {round("millionaire", 0, 10, false), "", ""},
        {round("millionaire", 7, 7, true), "", ""},
        {round("millionaire", 11, 11, true), "totalQuestions", asks + "10 questions"},
        {round("millionaire", 11, 10, true), "score", "That score isn't one 10 questions can give"},
        // The guess games: ten pictures; 150, 225 or 300 points a right guess as a run grows, in
        // fives; a win takes seven right guesses.
        {round("country-guess", 2550, 10, true, 150), "", ""},
        {round("country-guess", 2545, 10, true), "", ""},
        {round("country-guess", 2555, 10, true), "score",
         "That score isn't one 10 guesses can earn"},
        {round("country-guess", 1252, 10, true), "score",
         "That score isn't one 10 guesses can earn"},
        {round("country-guess", 100, 11, false), "totalQuestions", asks + "10 questions"},
        {round("country-guess", 700, 10, true), "", ""},
        {round("country-guess", 695, 10, true), "won", "A win takes seven right guesses"},
        {round("country-guess", 1350, 10, false), "", ""},
        {round("country-guess", 1355, 10, false), "won", "A score above 1350 points is a win"},
        {round("car-guess", 1050, 5, false), "", ""},
        {round("car-guess", 1055, 5, false), "score", "That score isn't one 5 guesses can earn"},
        {round("car-guess", 1050, 5, true), "won", "A win takes seven right guesses"},
        {round("car-guess", 0, 1, false, 86400), "", ""},
        // Beat the Clock: sixty questions drawn, one minute.
        {round("beat-the-clock", 60, 60, true, 60), "", ""},
        {round("beat-the-clock", 61, 61, true, 60), "totalQuestions", asks + "60 questions"},
        {round("beat-the-clock", 61, 60, true, 60), "score",
         "That score isn't one 60 questions can give"},
        {round("beat-the-clock", 14, 17, false, 61), "durationSeconds",
         "A round of this game lasts at most 60 seconds"},
        {round("beat-the-clock", 0, 5, true, 60), "won",
         "A round without a right answer is not a win"},
        {round("beat-the-clock", 0, 5, false, 60), "", ""},
        // Survival: the same sixty, until the first wrong answer; no clock.
        {round("survival", 60, 60, true), "", ""},
        {round("survival", 59, 60, false, 86400), "", ""},
        {round("survival", 58, 60, false), "score", "That score isn't one 60 questions can give"},
        {round("survival", 0, 1, false), "", ""},
        {round("survival", 0, 1, true), "won", "A round without a right answer is not a win"},
        {round("survival", 61, 61, true), "totalQuestions", asks + "60 questions"},
        {round("survival", 6, 7, true, 86401), "durationSeconds",
         "A round of this game lasts at most 86400 seconds"},
    };
    for (const auto& c : cases) {
        try {
            // A taken body keeps its score and total unchanged.
            const GameResult g = read_game_result(c.body);
            EXPECT_EQ(c.field, "") << c.body << " was taken";
            EXPECT_EQ(g.score, c.body["score"]);
            EXPECT_EQ(g.total_questions, c.body["totalQuestions"]);
        } catch (const ApiError& e) {
            // Each refusal is a 400 whose text is the reason followed by the fixed ", so this
            // result wasn't saved."
            EXPECT_EQ(e.status, 400);
            EXPECT_EQ(e.field, c.field) << c.body << " was refused: " << e.what();
            EXPECT_EQ(std::string(e.what()), c.reason + ", so this result wasn't saved.") << c.body;
        }
    }
}
