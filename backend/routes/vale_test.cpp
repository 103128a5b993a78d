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
    std::string marked;
    for (int i = 0; i < 4000; ++i) {
        marked += "ọ̀";
    }
    r = call("POST", "/vale/message", {{"message", marked}}, a.token);
    EXPECT_EQ(r.status, 200) << r.raw.substr(0, 200);
    EXPECT_EQ(call("POST", "/vale/message", {{"message", marked + marked + "x"}}, a.token).status,
              400);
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

TEST_F(ServerTest, TheVoiceIsTheProfilesAndTheListIsPublic) {
    const Account a = sign_up("voice@example.com");
    EXPECT_EQ(call("GET", "/vale/characters", nullptr, a.token).body["selected"], "friendly");
    ASSERT_EQ(call("PUT", "/vale/character", {{"character", "calm"}}, a.token).status, 200);
    EXPECT_EQ(call("GET", "/users/profile", nullptr, a.token).body["valeCharacter"], "calm");
    ASSERT_EQ(call("PUT", "/users/profile", {{"valeCharacter", "strict"}}, a.token).status, 200);
    EXPECT_EQ(call("GET", "/vale/characters", nullptr, a.token).body["selected"], "strict");
    for (const json& bad : {json("shouty"), json(""), json(3), json(nullptr)}) {
        const Res r = call("PUT", "/vale/character", {{"character", bad}}, a.token);
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_EQ(r.body["code"], "VALIDATION_ERROR");
    }
    EXPECT_EQ(call("GET", "/vale/characters", nullptr, a.token).body["selected"], "strict");
    EXPECT_EQ(call("GET", "/vale/characters").status, 401);

    // The onboarding list needs no session, and a stale or malformed one does not spoil it.
    for (const std::string& token : {std::string(), std::string(64, 'f'), std::string("x")}) {
        const Res r = call("GET", "/vale/characters/list", nullptr, token);
        ASSERT_EQ(r.status, 200) << token;
        ASSERT_EQ(r.body["characters"].size(), 5u);
        EXPECT_EQ(r.body["characters"][0]["key"], "friendly");
        EXPECT_FALSE(r.body.contains("selected"));
    }
}

// The chat forwarded to a chat-completions service: a fake one on a free port records what it
// was sent and answers as told.
class ChatForwardTest : public ServerTest {
  protected:
    static constexpr const char* kKey = "sk-test-1f2e3d4c5b6a";
    httplib::Server fake;
    std::thread fake_thread;
    int fake_port = 0;
    std::mutex seen_mutex;
    std::vector<httplib::Headers> seen_headers;
    std::vector<json> seen_bodies;
    std::vector<std::string> seen_paths;
    std::atomic<int> answer_status{200};

    void SetUp() override {
        fake.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(seen_mutex);
                seen_headers.push_back(req.headers);
                seen_bodies.push_back(json::parse(req.body, nullptr, false));
                seen_paths.push_back(req.path);
            }
            res.status = answer_status;
            const json reply = {
                {"choices",
                 {{{"index", 0},
                   {"message", {{"role", "assistant"}, {"content", "Osmosis moves water."}}}}}}};
            res.set_content(res.status == 200 ? reply.dump() : "{\"error\":\"down\"}",
                            "application/json");
        });
        fake_port = fake.bind_to_any_port("127.0.0.1");
        fake_thread = std::thread([this] { fake.listen_after_bind(); });
        adjust_settings = [this](Settings& s) {
            s.chat_url = "http://127.0.0.1:" + std::to_string(fake_port) + "/proxy/";
            s.chat_model = "study-model-1";
            s.chat_api_key = kKey;
        };
        ServerTest::SetUp();
    }
    void TearDown() override {
        fake.stop();
        fake_thread.join();
        ServerTest::TearDown();
    }
};

TEST_F(ChatForwardTest, SendsTheConversationAndKeepsTheKeyToTheHeader) {
    const Account a = sign_up("forward@example.com");
    ASSERT_EQ(call("PUT", "/vale/character", {{"character", "coach"}}, a.token).status, 200);
    Res r = call("GET", "/vale/conversation", nullptr, a.token);
    EXPECT_EQ(r.body["aiAvailable"], true);
    std::vector<std::string> replies;
    for (const char* message : {"What is osmosis?", "And diffusion?"}) {
        r = call("POST", "/vale/message", {{"message", message}}, a.token);
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_EQ(r.body["aiAvailable"], true);
        replies.push_back(r.body["reply"]);
    }
    EXPECT_EQ(replies[0], "Osmosis moves water.");
    std::lock_guard lock(seen_mutex);
    ASSERT_EQ(seen_bodies.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen_paths[i], "/proxy/v1/chat/completions");
        const auto auth = seen_headers[i].find("Authorization");
        ASSERT_NE(auth, seen_headers[i].end());
        EXPECT_EQ(auth->second, std::string("Bearer ") + kKey);
        // The key is in that header alone.
        for (const auto& [name, value] : seen_headers[i]) {
            if (name != "Authorization") {
                EXPECT_EQ(value.find(kKey), std::string::npos) << name;
            }
        }
        EXPECT_EQ(seen_bodies[i].dump().find(kKey), std::string::npos);
        EXPECT_EQ(seen_bodies[i]["model"], "study-model-1");
    }
    // The second request carries the voice, the stored exchange and the new message, in order.
    const json& messages = seen_bodies[1]["messages"];
    ASSERT_EQ(messages.size(), 4u) << messages.dump();
    EXPECT_EQ(messages[0]["role"], "system");
    EXPECT_NE(messages[0]["content"].get<std::string>().find("Coach"), std::string::npos);
    EXPECT_EQ(messages[1], (json{{"role", "user"}, {"content", "What is osmosis?"}}));
    EXPECT_EQ(messages[2], (json{{"role", "assistant"}, {"content", "Osmosis moves water."}}));
    EXPECT_EQ(messages[3], (json{{"role", "user"}, {"content", "And diffusion?"}}));
}

TEST_F(ChatForwardTest, AFailedServiceFallsBackToSearchWithANote) {
    const Account a = sign_up("fallback@example.com");
    answer_status = 500;
    Res r = call("POST", "/vale/message", {{"message", "What is osmosis?"}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    std::string reply = r.body["reply"];
    EXPECT_EQ(reply.rfind("(Vale's AI service could not be reached", 0), 0u) << reply;
    EXPECT_NE(reply.find("From the question bank (Biology"), std::string::npos) << reply;
    // An unreachable service likewise.
    fake.stop();
    r = call("POST", "/vale/message", {{"message", "What is osmosis?"}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["reply"], reply);
    EXPECT_EQ(call("GET", "/vale/conversation", nullptr, a.token).body["messages"].size(), 4u);

    // The key is never logged, stored or answered.
    stop();
    for (const auto& line : log) {
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file()) {
            EXPECT_EQ(file_bytes(e.path()).find(kKey), std::string::npos) << e.path();
        }
    }
    EXPECT_EQ(reply.find(kKey), std::string::npos);
    start(dir / "test.db");
}
