// The study bot without an AI service, over HTTP.
#include "bot/study_helper.hpp"
#include "server_fixture.hpp"

TEST_F(ServerTest, StudyBotExplainsFromTheBankAndSaysItHasNoAi) {
    const Account a = sign_up("vale@example.com");
    const json quiz = start(a.token, "practice", {{{"subjectId", 3}, {"numberOfQuestions", 1}}});
    const json& q = quiz["groupedQuestions"][0]["questions"][0];
    const int right = q["correctOption"].get<std::string>()[0] - 'a';
    const int wrong = (right + 1) % 4;
    const std::string letter(1, static_cast<char>('A' + wrong));
    Res r = call("POST", "/api/vale/explain",
                 {{"questionId", q["id"]},
                  {"chosenAnswer", letter + ". " + q["options"][wrong]["text"].get<std::string>()}},
                 a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    const std::string text = r.body["text"];
    EXPECT_NE(text.find("not right"), std::string::npos);
    EXPECT_NE(text.find(q["explanation"].get<std::string>()), std::string::npos);
    EXPECT_NE(text.find("no AI service"), std::string::npos);
    r = call("POST", "/api/vale/explain", {{"questionId", 999999}, {"chosenAnswer", ""}}, a.token);
    EXPECT_EQ(r.status, 404);

    r = call("POST", "/api/vale/message", {{"message", "Teach me optics"}}, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.body["reply"].get<std::string>().find("no AI service"), std::string::npos);
    r = call("GET", "/api/vale/conversation", nullptr, a.token);
    EXPECT_EQ(r.body["messages"].size(), 2u);
    EXPECT_EQ(r.body["messages"][0]["role"], "user");
    EXPECT_EQ(call("DELETE", "/api/vale/conversation", nullptr, a.token).status, 200);
    EXPECT_TRUE(call("GET", "/api/vale/conversation", nullptr, a.token).body["messages"].empty());

    EXPECT_EQ(call("PUT", "/api/vale/character", {{"character", "coach"}}, a.token).status, 200);
    r = call("GET", "/api/vale/characters", nullptr, a.token);
    EXPECT_EQ(r.body["selected"], "coach");
    EXPECT_EQ(r.body["characters"].size(), 5u);
    EXPECT_EQ(
        call("POST", "/api/vale/report",
             {{"kind", "explain"}, {"reason", "wrong"}, {"content", text}, {"prompt", ""}}, a.token)
            .status,
        201);
    EXPECT_EQ(
        call("POST", "/api/vale/report", {{"kind", "rant"}, {"reason", "wrong"}}, a.token).status,
        400);
}

TEST_F(ServerTest, StudyBotAnswersFromTheOpenPageItself) {
    const Account a = sign_up("reader@example.com");
    const std::string text =
        "Osmosis Osmosis is the movement of water through a selectively permeable membrane. "
        "Water moves from a dilute solution into a concentrated solution. A plant cell in pure "
        "water takes in water and becomes turgid. Page 4 of 5";
    const json reading = {{"title", "Biology notes"}, {"page", 4}, {"text", text}};
    Res r = call("POST", "/api/vale/message",
                 {{"message", "  What does it say about turgid cells?  "}, {"reading", reading}},
                 a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["aiAvailable"], false);
    const std::string reply = r.body["reply"];
    EXPECT_NE(reply.find("page 4 of \"Biology notes\""), std::string::npos) << reply;
    EXPECT_NE(reply.find("• A plant cell in pure water takes in water and becomes turgid."),
              std::string::npos)
        << reply;
    EXPECT_NE(reply.find(bot::kSourceLine), std::string::npos) << reply;
    EXPECT_EQ(reply.find("no AI service"), std::string::npos) << reply;
    // Both sides of the exchange are kept, as the chat's are.
    const json messages = call("GET", "/api/vale/conversation", nullptr, a.token).body["messages"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["content"], "What does it say about turgid cells?");
    EXPECT_EQ(messages[1]["content"], reply);

    // No page text: the honest no-AI answer, as without a page.
    for (const json& without : {json{{"title", "Scan"}, {"page", 2}, {"text", "  "}}, json()}) {
        r = call("POST", "/vale/message", {{"message", "Explain this page"}, {"reading", without}},
                 a.token);
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_NE(r.body["reply"].get<std::string>().find("no AI service"), std::string::npos);
    }
    // Limits count characters, not bytes.
    r = call("POST", "/vale/message",
             {{"message", "Quiz me"},
              {"reading",
               {{"title", std::string(200, 'T')},
                {"page", 1},
                {"text",
                 [] {
                     std::string t;
                     for (int i = 0; i < 3000; ++i)
                         t += "é";
                     return t;
                 }()}}}},
             a.token);
    EXPECT_EQ(r.status, 200) << r.raw;
}

TEST_F(ServerTest, StudyBotRefusesABadPage) {
    const Account a = sign_up("badpage@example.com");
    const json good = {{"title", "Notes"}, {"page", 3}, {"text", "A page of text."}};
    auto with = [&](const std::string& field, const json& value) {
        json reading = good;
        reading[field] = value;
        return reading;
    };
    for (const json& reading :
         {with("text", std::string(3001, 'a')), with("title", std::string(201, 'a')),
          with("page", 0), with("page", -2), with("page", 1.5), with("page", "3"),
          with("page", nullptr), with("text", 12), json("page 3"), json::array()}) {
        const Res r =
            call("POST", "/vale/message", {{"message", "Explain"}, {"reading", reading}}, a.token);
        EXPECT_EQ(r.status, 400) << reading.dump().substr(0, 80);
        EXPECT_EQ(r.body["code"], "VALIDATION_ERROR") << r.raw;
    }
    // Nothing of a refused question is kept.
    EXPECT_TRUE(call("GET", "/vale/conversation", nullptr, a.token).body["messages"].empty());
}
