// The study bot without an AI service, over HTTP.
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
