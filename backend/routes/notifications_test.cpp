// The student's notices: written on sign-up and for each result, listed newest first, marked read
// for the caller only; and the push token.
#include "routes/notifications.hpp"

#include "server_fixture.hpp"

namespace {

class NotificationsTest : public ServerTest {
  protected:
    // Fetches the account's list with its token, records a failure unless the status is 200, and
    // returns the data array.
    json notices(const Account& a) {
        const Res r = call("GET", "/api/notifications", nullptr, a.token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }

    // Counts entries whose isRead is false; each comparison adds 1 or 0.
    std::int64_t unread(const Account& a) {
        std::int64_t n = 0;
        for (const auto& item : notices(a)) {
            n += item["isRead"] == false;
        }
        return n;
    }
};

}  // namespace

// One, two and three subjects exercise each branch of the name joining: no separator, " and "
// alone, and a comma before " and ". The type is "info" in every case.
TEST(ResultNotice, NamesTheScoreAndTheSubjects) {
    struct Case {
        std::string mode;
        json subjects;
        std::string title;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"practice",
         {{{"subjectName", "Mathematics"}}},
         "Practice result",
         "You scored 14 of 20 in Mathematics."},
        {"exam",
         {{{"subjectName", "Biology"}}, {{"subjectName", "Economics"}}},
         "Mock exam result",
         "You scored 14 of 20 in Biology and Economics."},
        {"exam",
         {{{"subjectName", "Use of English"}},
          {{"subjectName", "Physics"}},
          {{"subjectName", "Chemistry"}}},
         "Mock exam result",
         "You scored 14 of 20 in Use of English, Physics and Chemistry."},
    };
    for (const auto& c : cases) {
        const Notice n = result_notice(json{{"mode", c.mode},
                                            {"totalScore", 14},
                                            {"totalQuestions", 20},
                                            {"subjectResults", c.subjects}});
        EXPECT_EQ(n.title, c.title);
        EXPECT_EQ(n.message, c.message);
        EXPECT_EQ(n.type, "info");
    }
}

TEST_F(NotificationsTest, ANewAccountIsWelcomedAndEachResultNoticedNewestFirst) {
    // A request without a token is refused with 401 before any account exists.
    EXPECT_EQ(call("GET", "/api/notifications").status, 401);
    // Sign-up alone writes exactly one notice: the unread "success" welcome, with a readable
    // createdAt.
    const Account a = sign_up("notices@example.com");
    json list = notices(a);
    ASSERT_EQ(list.size(), 1u) << list;
    EXPECT_EQ(list[0]["title"], "Welcome to Mentorvale");
    EXPECT_EQ(list[0]["type"], "success");
    EXPECT_EQ(list[0]["isRead"], false);
    EXPECT_FALSE(list[0]["message"].get<std::string>().empty());
    EXPECT_TRUE(parse_iso_time(list[0]["createdAt"].get<std::string>()));

    // Online: a practice test of two Mathematics questions, one answered right.
    offset += 1000;
    // A practice test of two questions from subject 2. Only the first question is answered, so the
    // score is 1 of 2.
    const json quiz = start(a.token, "practice", {{{"subjectId", 2}, {"numberOfQuestions", 2}}});
    const json& q = quiz["groupedQuestions"][0]["questions"][0];
    // Turns the correct option's letter into an index, for example 'c' - 'a' = 2, and then answers
    // with that option's text keyed by the dumped question id.
    const int right = q["correctOption"].get<std::string>()[0] - 'a';
    Res r = call("POST", "/api/quiz/" + quiz["id"].get<std::string>() + "/submit",
                 {{"answers", {{q["id"].dump(), q["options"][right]["text"]}}}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;

    // Offline: a mock exam synced twice (the first reply lost) is noticed once.
    offset += 1000;
    // The offline pack of subject 5 supplies one question id for a synced mock exam.
    const Res pack = call("GET", "/api/questions/offline-pack/5", nullptr, a.token);
    ASSERT_EQ(pack.status, 200);
    // The session's answers are empty, which makes the expected message 0 of 1.
    const json session = {{"clientQuizId", "notice-1"},
                          {"mode", "exam"},
                          {"subjects", {{{"subjectId", 5}}}},
                          {"questions", {pack.body["questions"][0]["id"]}},
                          {"answers", json::object()}};
    // The same clientQuizId is synced twice and each reply carries one result, yet the list later
    // holds a single exam notice.
    for (int i = 0; i < 2; ++i) {
        r = call("POST", "/api/quiz/sync", {{"sessions", {session}}}, a.token);
        ASSERT_EQ(r.body["results"].size(), 1u) << r.raw;
    }

    list = notices(a);
    // The three notices are the welcome, the practice result and the exam result.
    ASSERT_EQ(list.size(), 3u) << list;
    EXPECT_EQ(list[0]["title"], "Mock exam result");
    EXPECT_EQ(list[0]["message"], "You scored 0 of 1 in Biology.");
    EXPECT_EQ(list[1]["title"], "Practice result");
    EXPECT_EQ(list[1]["message"], "You scored 1 of 2 in Mathematics.");
    EXPECT_EQ(list[1]["type"], "info");
    EXPECT_EQ(list[2]["title"], "Welcome to Mentorvale");
    // The ISO strings share one format, so comparing them as text orders them by time. The offset
    // bumps between steps make this comparison strict.
    EXPECT_GT(list[0]["createdAt"].get<std::string>(), list[1]["createdAt"].get<std::string>());
    EXPECT_GT(list[0]["id"].get<std::int64_t>(), list[2]["id"].get<std::int64_t>());
}

// Both accounts start with one unread welcome notice. Marking a's notices read leaves b's count at
// 1, and each list keeps its own single entry.
TEST_F(NotificationsTest, MarkAllReadTouchesOnlyTheCallersNotices) {
    const Account a = sign_up("reader@example.com");
    const Account b = sign_up("other-reader@example.com");
    // A request without a token gets 401.
    EXPECT_EQ(call("PUT", "/api/notifications/all/read").status, 401);
    const Res r = call("PUT", "/notifications/all/read", json::object(), a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body, json({{"ok", true}}));
    EXPECT_EQ(unread(a), 0);
    EXPECT_EQ(notices(a).size(), 1u);
    EXPECT_EQ(unread(b), 1);
    // Each list is the caller's own.
    EXPECT_EQ(notices(b).size(), 1u);
}

// Refused bodies are a missing token, an empty one, whitespace only, a number, an array and 4097
// characters; each returns 400 naming the field "token". A token of 4096 characters and an
// ordinary token are both accepted.
TEST_F(NotificationsTest, PushTokensAreCheckedAndReplacedOnRepeat) {
    const Account a = sign_up("push@example.com");
    const std::string longest(4096, 't');
    const std::vector<std::pair<json, int>> cases = {
        {json::object(), 400},       {{{"token", ""}}, 400},
        {{{"token", "   "}}, 400},   {{{"token", 42}}, 400},
        {{{"token", {"a"}}}, 400},   {{{"token", longest + "t"}}, 400},
        {{{"token", longest}}, 200}, {{{"token", "device-token-2"}}, 200},
    };
    for (const auto& [body, status] : cases) {
        const Res r = call("POST", "/api/notifications/register-fcm", body, a.token);
        // The dump is trimmed to 60 characters so that a failure on the 4097-character body stays
        // readable.
        EXPECT_EQ(r.status, status) << body.dump().substr(0, 60);
        if (status == 200) {
            EXPECT_EQ(r.body, json({{"ok", true}}));
        } else {
            EXPECT_EQ(r.body.value("field", ""), "token") << r.raw;
        }
    }
    EXPECT_EQ(call("POST", "/api/notifications/register-fcm", {{"token", "x"}}).status, 401);
    // Reading the table directly shows a single stored row holding the last token: repeat
    // registration replaces the earlier one rather than adding a row.
    auto c = backend->pool.acquire();
    std::vector<std::string> stored;
    db::for_each(*c, "SELECT token FROM push_tokens", {},
                 [&](const db::Statement& st) { stored.push_back(st.text(0)); });
    EXPECT_EQ(stored, std::vector<std::string>{"device-token-2"});
}
