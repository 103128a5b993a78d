// The study bot over HTTP: without an AI service, and forwarding to fake ones.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <condition_variable>
#include <future>

#include "bot/search.hpp"
#include "bot/study_helper.hpp"
#include "server_fixture.hpp"

TEST_F(ServerTest, StudyBotExplainsFromTheBankAndSaysItHasNoAi) {
    const Account a = sign_up("vale@example.com");
    // A practice quiz of one question from subject 3, so the question and its options come from
    // the bank.
    const json quiz = start(a.token, "practice", {{{"subjectId", 3}, {"numberOfQuestions", 1}}});
    const json& q = quiz["groupedQuestions"][0]["questions"][0];
    // correctOption is a letter: "b" gives index 1.
    const int right = q["correctOption"].get<std::string>()[0] - 'a';
    // The next option, wrapping after four: a right index of 3 gives 0, so the chosen answer is
    // always a wrong one.
    const int wrong = (right + 1) % 4;
    const std::string letter(1, static_cast<char>('A' + wrong));
    // Sent in the review's "B. text" form, which chosen_from reads by its letter.
    Res r = call("POST", "/api/vale/explain",
                 {{"questionId", q["id"]},
                  {"chosenAnswer", letter + ". " + q["options"][wrong]["text"].get<std::string>()}},
                 a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    const std::string text = r.body["text"];
    EXPECT_NE(text.find("not right"), std::string::npos);
    EXPECT_NE(text.find(q["explanation"].get<std::string>()), std::string::npos);
    EXPECT_NE(text.find("no AI service"), std::string::npos);
    // An id not in the bank gives 404, even with an empty answer.
    r = call("POST", "/api/vale/explain", {{"questionId", 999999}, {"chosenAnswer", ""}}, a.token);
    EXPECT_EQ(r.status, 404);

    // Without a configured chat service the reply is the local search's, which says there is no AI
    // service.
    r = call("POST", "/api/vale/message", {{"message", "Teach me optics"}}, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.body["reply"].get<std::string>().find("no AI service"), std::string::npos);
    r = call("GET", "/api/vale/conversation", nullptr, a.token);
    // The user message and the reply, in that order.
    EXPECT_EQ(r.body["messages"].size(), 2u);
    EXPECT_EQ(r.body["messages"][0]["role"], "user");
    EXPECT_EQ(call("DELETE", "/api/vale/conversation", nullptr, a.token).status, 200);
    EXPECT_TRUE(call("GET", "/api/vale/conversation", nullptr, a.token).body["messages"].empty());

    EXPECT_EQ(call("PUT", "/api/vale/character", {{"character", "coach"}}, a.token).status, 200);
    r = call("GET", "/api/vale/characters", nullptr, a.token);
    EXPECT_EQ(r.body["selected"], "coach");
    // Five voices, as voices() lists them.
    EXPECT_EQ(r.body["characters"].size(), 5u);
    EXPECT_EQ(
        call("POST", "/api/vale/report",
             {{"kind", "explain"}, {"reason", "wrong"}, {"content", text}, {"prompt", ""}}, a.token)
            .status,
        201);
    // "rant" is not a known kind, so the report is refused with 400.
    EXPECT_EQ(
        call("POST", "/api/vale/report", {{"kind", "rant"}, {"reason", "wrong"}}, a.token).status,
        400);
}

TEST_F(ServerTest, StudyBotAnswersFromTheOpenPageItself) {
    const Account a = sign_up("reader@example.com");
    // Page text as answer_from_page receives it; the question below is about its last sentence.
    const std::string text =
        "Osmosis Osmosis is the movement of water through a selectively permeable membrane. "
        "Water moves from a dilute solution into a concentrated solution. A plant cell in pure "
        "water takes in water and becomes turgid. Page 4 of 5";
    const json reading = {{"title", "Biology notes"}, {"page", 4}, {"text", text}};
    // The spaces around the question are trimmed before it is stored, as the stored message below
    // shows.
    Res r = call("POST", "/api/vale/message",
                 {{"message", "  What does it say about turgid cells?  "}, {"reading", reading}},
                 a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["aiAvailable"], false);
    const std::string reply = r.body["reply"];
    // The reply names the page and title, quotes the matching sentence as a bullet, and gives the
    // source line.
    EXPECT_NE(reply.find("page 4 of \"Biology notes\""), std::string::npos) << reply;
    EXPECT_NE(reply.find("• A plant cell in pure water takes in water and becomes turgid."),
              std::string::npos)
        << reply;
    EXPECT_NE(reply.find(bot::kSourceLine), std::string::npos) << reply;
    // A page answer carries no no-AI notice; that comes from the search helper only.
    EXPECT_EQ(reply.find("no AI service"), std::string::npos) << reply;
    // Both sides of the exchange are kept, as the chat's are.
    const json messages = call("GET", "/api/vale/conversation", nullptr, a.token).body["messages"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["content"], "What does it say about turgid cells?");
    EXPECT_EQ(messages[1]["content"], reply);

    // No page text, as from a scanned page: the helper says it cannot see the page.
    for (const json& without : {json{{"title", "Scan"}, {"page", 2}, {"text", "  "}}, json()}) {
        r = call("POST", "/vale/message", {{"message", "Explain this page"}, {"reading", without}},
                 a.token);
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_NE(r.body["reply"].get<std::string>().find(bot::kNoPageText), std::string::npos)
            << r.raw;
    }
    // Limits count characters, not bytes.
    std::string marked;
    // 4,000 repetitions pass and twice that plus one letter fails, so the 8000 limit counts each
    // repetition as one, whatever its bytes.
    for (int i = 0; i < 4000; ++i) {
        marked += "ọ̀";
    }
    r = call("POST", "/vale/message", {{"message", marked}}, a.token);
    EXPECT_EQ(r.status, 200) << r.raw.substr(0, 200);
    EXPECT_EQ(call("POST", "/vale/message", {{"message", marked + marked + "x"}}, a.token).status,
              400);
    // A 200-character title and 3000 two-byte characters are accepted: both limits include their
    // bound and count characters.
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
    // Copies the good page with one field replaced, so each case breaks one rule.
    auto with = [&](const std::string& field, const json& value) {
        json reading = good;
        reading[field] = value;
        return reading;
    };
    // Too long text or title, pages that are zero, negative, fractional, a string or null, text
    // that is a number, and readings that are not objects all must give VALIDATION_ERROR.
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
    // A new account has no voice stored and gets the default.
    EXPECT_EQ(call("GET", "/vale/characters", nullptr, a.token).body["selected"], "friendly");
    ASSERT_EQ(call("PUT", "/vale/character", {{"character", "calm"}}, a.token).status, 200);
    // The voice chosen here is the profile's valeCharacter, and one set through the profile is
    // read back here.
    EXPECT_EQ(call("GET", "/users/profile", nullptr, a.token).body["valeCharacter"], "calm");
    ASSERT_EQ(call("PUT", "/users/profile", {{"valeCharacter", "strict"}}, a.token).status, 200);
    EXPECT_EQ(call("GET", "/vale/characters", nullptr, a.token).body["selected"], "strict");
    // An unknown name, an empty string, a number and null are refused, and the stored voice stays
    // as it was.
    for (const json& bad : {json("shouty"), json(""), json(3), json(nullptr)}) {
        const Res r = call("PUT", "/vale/character", {{"character", bad}}, a.token);
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_EQ(r.body["code"], "VALIDATION_ERROR");
    }
    EXPECT_EQ(call("GET", "/vale/characters", nullptr, a.token).body["selected"], "strict");
    // The selected voice needs a session.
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
// was sent and answers as told; told to hold, it keeps every call until the test releases it.
class ChatForwardTest : public ServerTest {
  protected:
    // The key the server is set up with; the tests check it appears only in the Authorization
    // header.
    static constexpr const char* kKey = "sk-test-1f2e3d4c5b6a";
    // An httplib server on loopback that its own thread runs; its handler runs on the server's
    // threads, so what it records is guarded.
    httplib::Server fake;
    std::thread fake_thread;
    int fake_port = 0;
    // Guards the seen_* vectors and the answer settings, since the test reads them on its own
    // thread.
    std::mutex seen_mutex;
    std::vector<httplib::Headers> seen_headers;
    std::vector<json> seen_bodies;
    std::vector<std::string> seen_paths;
    // Atomic, so the test can change the status while handlers run.
    std::atomic<int> answer_status{200};
    // What the fake answers, and how it sends it; under seen_mutex.
    enum class Sending { whole, chunked, deflated };
    std::string answer_content = "Osmosis moves water.";
    Sending answer_sending = Sending::whole;
    // The hold: while `holding` is set, each call counts itself in `held`, notifies, then waits
    // until `released`. Once set, `released` stays set, so later calls no longer wait.
    std::mutex hold_mutex;
    std::condition_variable hold_changed;
    bool holding = false;
    bool released = false;
    int held = 0;  // calls that reached the fake while it was holding

    void SetUp() override {
        // Matches every POST path; the server's request path is recorded and checked by the tests.
        fake.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // wait() gives up hold_mutex while it blocks, so more calls can arrive and be
                // counted while earlier ones are held.
                std::unique_lock lock(hold_mutex);
                if (holding) {
                    ++held;
                    hold_changed.notify_all();
                    hold_changed.wait(lock, [this] { return released; });
                }
            }
            std::string content;
            auto sending = Sending::whole;
            {
                std::lock_guard lock(seen_mutex);
                seen_headers.push_back(req.headers);
                // Parsed without exceptions: a body that is not JSON is kept as a discarded value
                // instead of failing the handler.
                seen_bodies.push_back(json::parse(req.body, nullptr, false));
                seen_paths.push_back(req.path);
                content = answer_content;
                sending = answer_sending;
            }
            // Read once per call; any status other than 200 gets a small error body in place of
            // the reply.
            res.status = answer_status;
            const json reply = {
                {"choices",
                 {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}}}}};
            // A non-200 status gets this small error body instead of the reply.
            const std::string text = res.status == 200 ? reply.dump() : "{\"error\":\"down\"}";
            if (sending == Sending::whole) {
                res.set_content(text, "application/json");
                return;
            }
            if (sending == Sending::deflated) {
                // compressBound gives the most zlib's compress() can write; `size` goes in as that
                // room and comes back as the bytes written, which the resize keeps.
                std::string packed(compressBound(text.size()), '\0');
                uLongf size = packed.size();
                compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                         reinterpret_cast<const Bytef*>(text.data()), text.size());
                packed.resize(size);
                res.set_header("Content-Encoding", "deflate");
                res.set_content(packed, "application/json");
                return;
            }
            // No Content-Length: each call writes up to 4096 bytes from `offset`, and once all is
            // sent, done() ends the chunked body.
            res.set_chunked_content_provider(
                "application/json", [text](std::size_t offset, httplib::DataSink& sink) {
                    if (offset < text.size()) {
                        sink.write(text.data() + offset,
                                   std::min<std::size_t>(4096, text.size() - offset));
                    } else {
                        sink.done();
                    }
                    return true;
                });
        });
        // An OS-chosen free port on loopback, so runs do not clash; listening then goes to its own
        // thread.
        fake_port = fake.bind_to_any_port("127.0.0.1");
        fake_thread = std::thread([this] { fake.listen_after_bind(); });
        // Must be set before ServerTest::SetUp, which applies it when it starts the server.
        adjust_settings = [this](Settings& s) {
            // The service base ends in "/proxy/", and the tests expect requests at
            // "/proxy/v1/chat/completions".
            s.chat_url = "http://127.0.0.1:" + std::to_string(fake_port) + "/proxy/";
            s.chat_model = "study-model-1";
            s.chat_api_key = kKey;
            // The default number of request workers; no call here should meet the deadline.
            s.threads = 8;
            // Long enough that calls held by the hold test wait for release, not for the deadline.
            s.chat_deadline = std::chrono::minutes(10);
        };
        ServerTest::SetUp();
    }
    // Set under the lock, then all waiters are woken, so no held call misses it.
    void release() {
        {
            std::lock_guard lock(hold_mutex);
            released = true;
        }
        hold_changed.notify_all();
    }
    // Held handlers are released first, so stop() and join() do not wait on a blocked call.
    void TearDown() override {
        release();
        fake.stop();
        fake_thread.join();
        ServerTest::TearDown();
    }
};

TEST_F(ChatForwardTest, SendsTheConversationAndKeepsTheKeyToTheHeader) {
    const Account a = sign_up("forward@example.com");
    // With the coach voice, the system turn should name "Coach".
    ASSERT_EQ(call("PUT", "/vale/character", {{"character", "coach"}}, a.token).status, 200);
    Res r = call("GET", "/vale/conversation", nullptr, a.token);
    EXPECT_EQ(r.body["aiAvailable"], true);
    std::vector<std::string> replies;
    // Two messages, so the second request carries the first exchange as history.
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
        // The key must arrive as a bearer token in this header.
        const auto auth = seen_headers[i].find("Authorization");
        ASSERT_NE(auth, seen_headers[i].end());
        EXPECT_EQ(auth->second, std::string("Bearer ") + kKey);
        // The key is in that header alone.
        for (const auto& [name, value] : seen_headers[i]) {
            if (name != "Authorization") {
                EXPECT_EQ(value.find(kKey), std::string::npos) << name;
            }
        }
        // And not in the JSON body.
        EXPECT_EQ(seen_bodies[i].dump().find(kKey), std::string::npos);
        EXPECT_EQ(seen_bodies[i]["model"], "study-model-1");
    }
    // The second request carries the voice, the stored exchange and the new message, in order.
    const json& messages = seen_bodies[1]["messages"];
    // System turn, the stored question and answer, then the new message.
    ASSERT_EQ(messages.size(), 4u) << messages.dump();
    EXPECT_EQ(messages[0]["role"], "system");
    EXPECT_NE(messages[0]["content"].get<std::string>().find("Coach"), std::string::npos);
    EXPECT_EQ(messages[1], (json{{"role", "user"}, {"content", "What is osmosis?"}}));
    EXPECT_EQ(messages[2], (json{{"role", "assistant"}, {"content", "Osmosis moves water."}}));
    EXPECT_EQ(messages[3], (json{{"role", "user"}, {"content", "And diffusion?"}}));
}

TEST_F(ChatForwardTest, TheServiceIsNamedToStudentsByItsHostAndModelAlone) {
    // Asked without a token; the answer gives host and port and model only.
    const Res r = call("GET", "/settings/ai-service");
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(
        r.body,
        json({{"chatService",
               {{"host", "127.0.0.1:" + std::to_string(fake_port)}, {"model", "study-model-1"}}}}));
    EXPECT_EQ(r.raw.find(kKey), std::string::npos);
}

TEST_F(ChatForwardTest, AFailedServiceFallsBackToSearchWithANote) {
    const Account a = sign_up("fallback@example.com");
    // A 500 from the service counts as no answer, so the reply is the fallback note followed by a
    // bank quote.
    answer_status = 500;
    Res r = call("POST", "/vale/message", {{"message", "What is osmosis?"}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    std::string reply = r.body["reply"];
    // rfind from position 0 returns 0 only when the reply starts with the note.
    EXPECT_EQ(reply.rfind("(Vale's AI service could not be reached", 0), 0u) << reply;
    EXPECT_NE(reply.find("From the question bank (Biology"), std::string::npos) << reply;
    // An unreachable service likewise.
    fake.stop();
    r = call("POST", "/vale/message", {{"message", "What is osmosis?"}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["reply"], reply);
    // Both exchanges are stored, fallback replies included.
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
    // The server starts again on the same database file.
    start(dir / "test.db");
}

// A reply from the fallback search begins with the failure note.
bool answered_from_search(const std::string& reply) {
    return reply.rfind("(Vale's AI service could not be reached", 0) == 0;
}

TEST_F(ChatForwardTest, AHungServiceHoldsAFewMessagesAndNobodyElse) {
    {
        std::lock_guard lock(hold_mutex);
        holding = true;
    }
    const Account a = sign_up("waiting@example.com");
    const Account b = sign_up("bystander@example.com");
    std::mutex back_mutex;
    std::condition_variable came_back;
    int back = 0;
    // Its own client, which waits as long as the fake holds the call.
    auto ask = [&] {
        // Each call has its own client, read timeout ten minutes, because a held call answers only
        // after release.
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::minutes(10));
        const auto sent =
            client.Post("/vale/message", {{"Authorization", "Bearer " + a.token}},
                        json{{"message", "What is osmosis?"}}.dump(), "application/json");
        Res r;
        if (sent) {
            r.status = sent->status;
            r.raw = sent->body;
            r.body = json::parse(sent->body, nullptr, false);
        }
        {
            std::lock_guard lock(back_mutex);
            // Counts calls that have returned, with or without a response.
            ++back;
        }
        came_back.notify_all();
        return r;
    };
    // As many messages at once as the server has request workers.
    std::vector<std::future<Res>> sent;
    // Eight at once, as many as the server's request workers (threads is 8).
    for (int i = 0; i < 8; ++i) {
        sent.push_back(std::async(std::launch::async, ask));
    }
    // Released before the futures are waited on, whatever fails below.
    struct Release {
        decltype(this) test;
        ~Release() { test->release(); }
    } const release_at_end{this};
    // A quarter of the workers wait on the service, and no more: while those two wait, another
    // student is served, and one more message is answered from search without reaching it.
    {
        std::unique_lock lock(hold_mutex);
        // Waits until two calls are held at the fake.
        hold_changed.wait(lock, [this] { return held >= 2; });
    }
    // Another student is served while two workers wait on the service.
    EXPECT_EQ(call("GET", "/vale/conversation", nullptr, b.token).status, 200);
    const Res ninth = call("POST", "/vale/message", {{"message", "What is osmosis?"}}, b.token);
    ASSERT_EQ(ninth.status, 200) << ninth.raw;
    // This ninth message gets the fallback without reaching the fake, since two calls are already
    // held there.
    EXPECT_TRUE(answered_from_search(ninth.body["reply"])) << ninth.raw;
    // Should every message wait on the service, none would come back before the release.
    if (HasFailure()) {
        return;
    }
    {
        std::unique_lock lock(back_mutex);
        // The six calls not held return with fallback answers before any release.
        came_back.wait(lock, [&] { return back >= 6; });
    }
    {
        std::lock_guard lock(hold_mutex);
        EXPECT_EQ(held, 2);
    }
    {
        std::lock_guard lock(back_mutex);
        EXPECT_EQ(back, 6);
    }

    // Once released, the two held calls get the service's answer.
    release();
    int answered = 0;
    for (auto& f : sent) {
        const Res r = f.get();
        ASSERT_EQ(r.status, 200) << r.raw;
        const std::string reply = r.body["reply"];
        if (reply == "Osmosis moves water.") {
            ++answered;
        } else {
            EXPECT_TRUE(answered_from_search(reply)) << reply;
        }
    }
    // Exactly the two held calls got the service's answer; the other six came from search.
    EXPECT_EQ(answered, 2);
    // Their places are free again.
    EXPECT_EQ(call("POST", "/vale/message", {{"message", "And diffusion?"}}, b.token).body["reply"],
              "Osmosis moves water.");
}

TEST_F(ChatForwardTest, AnOversizedReplyFallsBackAndALongOneIsCut) {
    const Account a = sign_up("long@example.com");
    // 200,000 bytes of two-byte characters: within what a reply may hold, past what is kept.
    std::string long_text;
    // 100,000 two-byte characters, 200,000 bytes.
    for (int i = 0; i < 100000; ++i) {
        long_text += "é";
    }
    // 300 KiB, too large, whether sent with a length, in chunks or compressed to a few hundred
    // bytes.
    const std::string huge(300 * 1024, 'x');
    // Holds a reference to the strings above, which outlive the loop.
    struct Case {
        const char* name;
        const std::string& content;
        Sending sending;
        bool kept;
    };
    for (const Case& c : {Case{"over the cap, with its length", huge, Sending::whole, false},
                          Case{"over the cap, in chunks", huge, Sending::chunked, false},
                          // A few hundred bytes on the wire.
                          Case{"over the cap once inflated", huge, Sending::deflated, false},
                          Case{"long within the cap", long_text, Sending::whole, true}}) {
        {
            std::lock_guard lock(seen_mutex);
            answer_content = c.content;
            answer_sending = c.sending;
        }
        const Res r = call("POST", "/vale/message", {{"message", "Tell me everything"}}, a.token);
        ASSERT_EQ(r.status, 200) << c.name;
        const std::string reply = r.body["reply"];
        if (!c.kept) {
            EXPECT_TRUE(answered_from_search(reply)) << c.name << ": " << reply.substr(0, 80);
            continue;
        }
        // Cut where a report keeps it whole, between characters, and saying so.
        EXPECT_LE(reply.size(), 16000u) << c.name;
        // The reply keeps the answer's start unchanged: its first 10,000 bytes match.
        EXPECT_EQ(reply.rfind(long_text.substr(0, 10000), 0), 0u) << c.name;
        EXPECT_NE(reply.find("too long"), std::string::npos) << reply.substr(reply.size() - 100);
    }
    // What is stored, and sent again with every load, stays small.
    const Res loaded = call("GET", "/vale/conversation", nullptr, a.token);
    // Four exchanges of two messages each.
    ASSERT_EQ(loaded.body["messages"].size(), 8u);
    // Three fallback replies and one cut reply stay under 24 KiB.
    EXPECT_LT(loaded.raw.size(), 24u * 1024) << loaded.raw.substr(0, 200);
    std::lock_guard lock(log_mutex);
    // One log line for each of the three oversized answers; the long one is cut without such a
    // line.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("chat service answered more than") !=
                                       std::string::npos;
                            }),
              3);
}

// A chat service that sends a whole answer, but a byte at a time: every read gets a byte soon,
// only the whole is slow (over 2.5 s, against a deadline of a quarter of a second).
class TrickleChatTest : public ServerTest {
  protected:
    // A raw socket server, so each byte's timing is under the test's control.
    int listener = -1;
    int fake_port = 0;
    std::thread fake_thread;
    // Set at teardown, so a reply being trickled stops early.
    std::atomic<bool> stopping{false};
    // Whether the status line and headers come at once, and only the body trickles.
    std::atomic<bool> head_at_once{false};

    void SetUp() override {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 in the zeroed address lets the OS choose; getsockname reads back the port it
        // chose.
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(listener, 8), 0);
        socklen_t size = sizeof addr;
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size), 0);
        fake_port = ntohs(addr.sin_port);
        fake_thread = std::thread([this] { serve(); });
        adjust_settings = [this](Settings& s) {
            s.chat_url = "http://127.0.0.1:" + std::to_string(fake_port);
            s.chat_model = "study-model-1";
            // A quarter of a second for the whole answer, far less than the trickle takes.
            s.chat_deadline = std::chrono::milliseconds(250);
        };
        ServerTest::SetUp();
    }
    void serve() {
        // The padded id lengthens the body, so a reply sent at 8 ms a byte takes seconds, though
        // each read gets a byte soon.
        const std::string body =
            json{{"id", "chatcmpl-" + std::string(240, '7')},
                 {"choices",
                  {{{"message", {{"role", "assistant"}, {"content", "Osmosis moves water."}}}}}}}
                .dump();
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        const std::string answer = head + body;
        for (;;) {
            // Fails once teardown shuts the listener, which ends this thread.
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            // With head_at_once, the status line and headers go in one send, and only the body
            // trickles.
            std::size_t at = head_at_once ? head.size() : 0;
            // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising
            // SIGPIPE; a short or failed send ends the trickle.
            bool open = ::send(fd, answer.data(), at, MSG_NOSIGNAL) == static_cast<ssize_t>(at);
            for (; open && at < answer.size() && !stopping; ++at) {
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
                open = ::send(fd, answer.data() + at, 1, MSG_NOSIGNAL) == 1;
            }
            ::close(fd);
        }
    }
    void TearDown() override {
        // The flag first, then shutdown wakes accept() so the thread can be joined before the
        // socket is closed.
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        if (fake_thread.joinable()) {
            fake_thread.join();
        }
        ::close(listener);
        ServerTest::TearDown();
    }
};

TEST_F(TrickleChatTest, AServiceThatTricklesFallsBackAtTheDeadline) {
    const Account a = sign_up("trickle@example.com");
    // Once with the whole reply trickled, once with only the body; both must end at the deadline
    // in the fallback.
    for (const bool head_first : {false, true}) {
        head_at_once = head_first;
        const Res r = call("POST", "/vale/message", {{"message", "What is osmosis?"}}, a.token);
        ASSERT_EQ(r.status, 200) << r.raw;
        const std::string reply = r.body["reply"];
        EXPECT_TRUE(answered_from_search(reply)) << (head_first ? "body" : "head") << ": " << reply;
        EXPECT_NE(reply.find("From the question bank (Biology"), std::string::npos) << reply;
    }
    std::lock_guard lock(log_mutex);
    // The deadline is logged once for each of the two messages.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("chat service gave no whole answer within") !=
                                       std::string::npos;
                            }),
              2);
}
