// The server as a whole over HTTP: failures, hostile input, ownership, secrets, CORS and races.
#include "routes/referral.hpp"
#include "server_fixture.hpp"
#include "student_text.hpp"

// Each case is sent through raw_call with at most an Authorization header, skipping call and the
// x-mv-sessions header it adds. The reply must be a JSON object whose message contains
// message_part and whose code and field equal the expected ones.
TEST_F(ServerTest, FailuresAnswerJsonWithAMessage) {
    const Account a = sign_up("errors@example.com");
    // `field` is what the reply names for the app; `message_part` tells the refusals of one
    // field apart.
    struct Case {
        std::string method, path, body, token;
        // HTTP status the case must receive.
        int status;
        std::string code, field, message_part;
    };
    // The 64-character token and the "short" token are both refused as unauthorized. So is a
    // broken body sent without a session, because the session is checked first.
    const std::vector<Case> cases = {
        {"GET", "/api/no/such/path", "", "", 404, "", "", "Route not found"},
        {"GET", "/nowhere", "", "", 404, "", "", "Route not found"},
        {"GET", "/api/users/profile", "", "", 401, "UNAUTHORIZED", "", ""},
        {"GET", "/api/users/profile", "", std::string(64, 'a'), 401, "UNAUTHORIZED", "", ""},
        {"GET", "/api/users/profile", "", "short", 401, "UNAUTHORIZED", "", ""},
        // The session is checked before the body.
        {"POST", "/api/quiz/start", "{\"mode\": ", "", 401, "UNAUTHORIZED", "", ""},
        {"PUT", "/api/users/profile", "{\"pushOptOut\": 1}", "", 401, "UNAUTHORIZED", "", ""},
        {"POST", "/api/auth/login", "{\"email\": ", "", 400, "INVALID_JSON", "", ""},
        {"POST", "/api/auth/login", "[1, 2]", "", 400, "INVALID_JSON", "", ""},
        {"POST", "/api/auth/login", "{\"password\": \"x\"}", "", 400, "VALIDATION_ERROR", "email",
         "Enter your email"},
        {"POST", "/api/auth/login", "{\"email\": 5, \"password\": \"x\"}", "", 400,
         "VALIDATION_ERROR", "email", "couldn't read your email"},
        {"POST", "/api/auth/register", "{\"name\": \"A\", \"email\": \"a@b.co\"}", "", 400,
         "VALIDATION_ERROR", "password", "Enter your password"},
        {"PUT", "/api/users/profile", "{\"pushOptOut\": \"yes\"}", a.token, 400, "VALIDATION_ERROR",
         "pushOptOut", ""},
        {"PUT", "/api/users/profile", "{\"valeCharacter\": \"pirate\"}", a.token, 400,
         "VALIDATION_ERROR", "valeCharacter", ""},
        {"POST", "/api/quiz/start", "{\"mode\": \"exam\"}", a.token, 400, "VALIDATION_ERROR",
         "subjects", "Choose your subjects"},
        {"POST", "/api/quiz/start", "{\"mode\": \"exam\", \"subjects\": [{\"subjectId\": 1}]}",
         a.token, 400, "VALIDATION_ERROR", "subjects[0].numberOfQuestions", ""},
        {"POST", "/api/quiz/start",
         "{\"mode\": \"test\", \"subjects\": [{\"subjectId\": 1, \"numberOfQuestions\": 2}]}",
         a.token, 400, "VALIDATION_ERROR", "mode", ""},
        {"POST", "/api/quiz/start",
         "{\"mode\": \"exam\", \"subjects\": [{\"subjectId\": 2, \"year\": 2021, \"paperModel\": "
         "1, \"numberOfQuestions\": 90}]}",
         a.token, 400, "NOT_ENOUGH_QUESTIONS", "", "available for subject Mathematics"},
        {"POST", "/api/activity", "{\"events\": {\"kind\": \"pdf\"}}", a.token, 400,
         "VALIDATION_ERROR", "events", "couldn't read your study activity"},
        {"POST", "/api/duels/presence", "{\"status\": 1}", a.token, 400, "VALIDATION_ERROR",
         "status", ""},
        {"GET", "/api/admission/universities?limit=many", "", "", 400, "VALIDATION_ERROR", "limit",
         ""},
        {"DELETE", "/api/subjects", "", "", 405, "", "", ""},
    };
    for (const auto& c : cases) {
        httplib::Headers h;
        if (!c.token.empty()) {
            h.emplace("Authorization", "Bearer " + c.token);
        }
        // The body string goes out as written, so malformed JSON such as "{\"mode\": " reaches the
        // server unchanged.
        const Res r = raw_call(c.method, c.path, c.body, h);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body;
        // ASSERT, since reading message, code and field below requires an object. A non-JSON reply
        // parses to a discarded value and stops the test here.
        ASSERT_TRUE(r.body.is_object()) << r.raw;
        const std::string message = r.body.value("message", "");
        EXPECT_FALSE(message.empty()) << c.path;
        // An empty message_part is found at position 0, so those cases only require the message to
        // be non-empty.
        EXPECT_NE(message.find(c.message_part), std::string::npos) << c.path << ": " << message;
        // value() falls back to the empty string, so an expected code of "" means the reply has no
        // code or an empty one. The same holds for field below.
        EXPECT_EQ(r.body.value("code", ""), c.code) << c.path << " " << c.body;
        EXPECT_EQ(r.body.value("field", ""), c.field) << c.path << " " << c.body;
    }
    // A bad field changes nothing, even beside good ones.
    EXPECT_EQ(
        call("PUT", "/api/users/profile", {{"name", "Changed"}, {"pushOptOut", "no"}}, a.token)
            .status,
        400);
    // The name is still "Student" from sign_up, so the valid name sent beside the bad pushOptOut
    // was not stored.
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, a.token).body["name"], "Student");
}

// What the app shows of a refusal is its message: on every route, bad input is answered in plain
// words for the student, never with the request's field names or the words of the data format.
TEST_F(ServerTest, EveryRefusalIsWrittenForTheStudent) {
    // Every case must be answered with a JSON object whose message contains none of the words that
    // developer_words picks out, and whose field equals the expected one.
    const Account a = sign_up("words@example.com");
    // This string and the other long ones below (201, 1025, 101, 8001 characters and so on) are
    // each expected to be refused on the named field.
    const std::string long_text(12001, 'a');
    const std::string notes =
        "Osmosis is the movement of water across a membrane. Cells take water in by osmosis.";
    // Builds an ai-quiz body carrying a PNG image with the given base64 text. Both "!!!" and
    // "aGVsbG8=" are expected to be refused on image.base64.
    auto png_of = [](const std::string& bytes) {
        return json{{"image", {{"mimeType", "image/png"}, {"base64", bytes}}}};
    };
    struct Case {
        std::string method, path;
        json body;
        bool signed_in;
        int status;
        std::string field;
    };
    // Paths are written without the "/api" prefix, which the loop adds. signed_in chooses between
    // the account's token and no token.
    const std::vector<Case> cases = {
        // Accounts.
        {"POST",
         "/auth/register",
         {{"name", "Ada"}, {"email", "ada@"}, {"password", "long-enough"}},
         false,
         400,
         "email"},
        {"POST",
         "/auth/register",
         {{"name", "Ada"}, {"email", "ada@example.com"}, {"password", "short"}},
         false,
         400,
         "password"},
        {"POST",
         "/auth/register",
         {{"name", std::string(201, 'n')},
          {"email", "ada@example.com"},
          {"password", "long-enough"}},
         false,
         400,
         "name"},
        {"POST",
         "/auth/register",
         {{"name", "Ada"}, {"email", "ada@example.com"}, {"password", std::string(1025, 'p')}},
         false,
         400,
         "password"},
        {"POST", "/auth/verify", {{"email", "ada@example.com"}}, false, 400, "otp"},
        {"POST", "/auth/request-otp", json::object(), false, 400, "email"},
        {"POST", "/auth/forgot-password", {{"email", 5}}, false, 400, "email"},
        {"POST",
         "/auth/reset-password",
         {{"email", a.email}, {"otp", "123456"}},
         false,
         400,
         "newPassword"},
        {"POST",
         "/auth/login",
         {{"email", "nobody@example.com"}, {"password", "x"}},
         false,
         404,
         ""},
        {"POST", "/auth/change-password", {{"currentPassword", "x"}}, true, 400, "newPassword"},
        {"POST",
         "/auth/change-password",
         {{"currentPassword", "not-it-at-all"}, {"newPassword", "long-enough"}},
         true,
         400,
         ""},
        {"POST", "/auth/google", json::object(), false, 503, ""},
        {"PUT", "/users/profile", {{"phone", std::string(41, '1')}}, true, 400, "phone"},
        {"PUT",
         "/users/profile",
         {{"studyMotivation", std::string(101, 'm')}},
         true,
         400,
         "studyMotivation"},
        {"PUT", "/users/profile", {{"weakSubjects", {1}}}, true, 400, "weakSubjects"},
        {"PUT",
         "/users/profile",
         {{"weakSubjects", json(std::vector<std::string>(51, "Physics"))}},
         true,
         400,
         "weakSubjects"},
        {"PUT", "/users/profile", {{"fullName", " "}}, true, 400, "fullName"},
        // The bank and quizzes.
        {"GET", "/questions/available-years?subjectIds=1,x", nullptr, true, 400, "subjectIds"},
        {"GET", "/questions/guest-sample?subjectId=x", nullptr, false, 400, "subjectId"},
        {"GET", "/questions/guest-sample?subjectId=999", nullptr, false, 404, ""},
        {"GET", "/questions/offline-pack/999", nullptr, true, 404, ""},
        {"GET", "/media/nothing.svg", nullptr, false, 404, ""},
        {"POST",
         "/quiz/start",
         {{"mode", "exam"}, {"subjects", json::array()}},
         true,
         400,
         "subjects"},
        {"POST", "/quiz/start", {{"mode", "exam"}, {"subjects", {1}}}, true, 400, "subjects[0]"},
        {"POST",
         "/quiz/start",
         {{"mode", "exam"}, {"subjects", {{{"subjectId", 999}, {"numberOfQuestions", 2}}}}},
         true,
         400,
         "subjects[0].subjectId"},
        {"POST",
         "/quiz/start",
         {{"mode", "exam"},
          {"subjects",
           {{{"subjectId", 1}, {"numberOfQuestions", 2}},
            {{"subjectId", 1}, {"numberOfQuestions", 2}}}}},
         true,
         400,
         "subjects[1].subjectId"},
        {"POST",
         "/quiz/start",
         {{"mode", "exam"}, {"subjects", {{{"subjectId", 1}, {"numberOfQuestions", 0}}}}},
         true,
         400,
         "subjects[0].numberOfQuestions"},
        {"POST",
         "/quiz/start",
         {{"mode", "exam"},
          {"durationInMinutes", 601},
          {"subjects", {{{"subjectId", 1}, {"numberOfQuestions", 2}}}}},
         true,
         400,
         "durationInMinutes"},
        {"POST", "/quiz/nope/submit", {{"answers", json::object()}}, true, 404, ""},
        {"POST", "/quiz/nope/submit", {{"answers", {{"a", "b"}}}}, true, 400, "answers.a"},
        {"POST",
         "/quiz/nope/submit",
         {{"answers", json::object()}, {"timeSpentPerSubject", {{"1", "x"}}}},
         true,
         400,
         "timeSpentPerSubject.1"},
        {"POST", "/quiz/sync", {{"sessions", 5}}, true, 400, "sessions"},
        // Admission.
        {"GET", "/admission/universities?q=" + std::string(101, 'q'), nullptr, false, 400, "q"},
        {"GET", "/admission/universities?limit=0", nullptr, false, 400, "limit"},
        {"GET", "/admission/universities/999/courses", nullptr, false, 404, ""},
        {"GET", "/admission/universities/x/courses", nullptr, false, 404, ""},
        {"GET", "/admission/cutoff?universityId=1", nullptr, false, 400, "courseId"},
        {"GET", "/admission/cutoff?universityId=1&courseId=1&year=3000", nullptr, false, 400,
         "year"},
        {"PUT", "/admission/goal", {{"targetYear", 1999}}, true, 400, "targetYear"},
        {"PUT",
         "/admission/goal",
         {{"courseName", std::string(201, 'c')}},
         true,
         400,
         "courseName"},
        // Study activity.
        {"POST", "/activity", {{"events", {{{"kind", "notes"}}}}}, true, 400, ""},
        {"POST", "/activity", {{"events", json(std::vector<int>(301, 1))}}, true, 400, "events"},
        // Duels.
        {"POST", "/duels", {{"subjectId", "x"}}, true, 400, "subjectId"},
        {"POST", "/duels", {{"subjectId", 999}}, true, 404, ""},
        {"POST", "/duels/invite", json::object(), true, 400, "subjectId"},
        {"POST", "/duels/join", {{"code", 5}}, true, 400, "code"},
        {"POST", "/duels/join", {{"code", "ZZZZZZ"}}, true, 404, ""},
        {"GET", "/duels/999", nullptr, true, 404, ""},
        {"POST", "/duels/999/answer", {{"round", 0}, {"answer", "a"}}, true, 404, ""},
        {"POST", "/duels/presence", {{"status", "away"}}, true, 400, "status"},
        // The study bot.
        {"PUT", "/vale/character", {{"character", "pirate"}}, true, 400, "character"},
        {"POST", "/vale/explain", {{"questionId", "x"}}, true, 400, "questionId"},
        {"POST", "/vale/explain", {{"questionId", 99999999}}, true, 404, ""},
        {"POST", "/vale/message", {{"message", " "}}, true, 400, "message"},
        {"POST", "/vale/message", {{"message", std::string(8001, 'm')}}, true, 400, "message"},
        {"POST",
         "/vale/message",
         {{"message", "Explain"}, {"reading", {{"text", std::string(3001, 't')}, {"page", 1}}}},
         true,
         400,
         "reading.text"},
        {"POST",
         "/vale/message",
         {{"message", "Explain"}, {"reading", {{"title", std::string(201, 't')}, {"page", 1}}}},
         true,
         400,
         "reading.title"},
        {"POST",
         "/vale/message",
         {{"message", "Explain"}, {"reading", {{"page", 0}}}},
         true,
         400,
         "reading.page"},
        {"POST", "/vale/report", {{"kind", "poem"}, {"reason", "wrong"}}, true, 400, "kind"},
        {"POST", "/vale/report", {{"kind", "chat"}, {"reason", "boring"}}, true, 400, "reason"},
        // Quizzes from notes.
        {"POST", "/ai-quiz", json::object(), true, 400, "text"},
        {"POST", "/ai-quiz", {{"text", "Too short."}}, true, 400, "text"},
        {"POST", "/ai-quiz", {{"text", long_text}}, true, 400, "text"},
        {"POST", "/ai-quiz", {{"text", notes}, {"count", 31}}, true, 400, "count"},
        {"POST",
         "/ai-quiz",
         {{"image", {{"mimeType", "image/gif"}, {"base64", "R0lG"}}}},
         true,
         400,
         "image.mimeType"},
        {"POST", "/ai-quiz", png_of("!!!"), true, 400, "image.base64"},
        {"POST", "/ai-quiz", png_of("aGVsbG8="), true, 400, "image.base64"},
        {"GET", "/ai-quiz/x", nullptr, true, 400, "id"},
        {"GET", "/ai-quiz/999", nullptr, true, 404, ""},
        {"POST", "/ai-quiz/999/result", {{"score", 1}}, true, 404, ""},
        {"GET", "/ai-quiz/jobs/999", nullptr, true, 404, ""},
        // The library and videos.
        {"GET", "/study-materials?categoryId=x", nullptr, false, 400, "categoryId"},
        {"GET", "/literature-texts/sections", nullptr, false, 400, "literatureTextId"},
        {"GET", "/literature-texts/sections?literatureTextId=999", nullptr, false, 404, ""},
        {"GET", "/video-topics", nullptr, false, 400, "subjectId"},
        {"GET", "/video-topics?subjectId=999", nullptr, false, 404, ""},
        {"GET", "/video-tutorials?topicId=x", nullptr, false, 400, "topicId"},
        {"GET", "/video-tutorials?topicId=999", nullptr, false, 404, ""},
        {"GET", "/subjects/x/topics", nullptr, false, 404, ""},
        {"GET", "/video-subjects/999/library", nullptr, false, 404, ""},
        // Home, competition and community.
        {"POST", "/banners/seen", {{"ids", {true}}}, false, 400, "ids"},
        {"POST", "/banners/nothing/click", json::object(), false, 404, ""},
        {"POST", "/challenges/week-1999-01-04/start", nullptr, true, 404, ""},
        {"GET", "/leaderboard?period=year", nullptr, true, 400, ""},
        {"GET", "/leaderboard?sort=name", nullptr, true, 400, ""},
        {"GET", "/leaderboard?limit=0", nullptr, true, 400, ""},
        {"GET", "/games/questions?subjectId=x", nullptr, true, 400, "subjectId"},
        {"GET", "/games/questions?subjectId=1&count=0", nullptr, true, 400, "count"},
        {"GET", "/games/questions?subjectId=999", nullptr, true, 404, ""},
        {"POST", "/games/results", {{"gameType", "chess"}}, true, 400, "gameType"},
        {"POST", "/notifications/register-fcm", {{"token", " "}}, true, 400, "token"},
        {"POST",
         "/notifications/register-fcm",
         {{"token", std::string(4097, 't')}},
         true,
         400,
         "token"},
        {"POST", "/study-groups/999/open", json::object(), true, 404, ""},
        {"POST", "/crash-reports", json::object(), false, 400, "message"},
        // The referral programme.
        {"POST",
         "/referral/apply",
         {{"accept", false}, {"channel", "whatsapp"}},
         true,
         400,
         "accept"},
        {"POST", "/referral/apply", {{"accept", true}, {"channel", "fax"}}, true, 400, "channel"},
        {"POST",
         "/referral/apply",
         {{"accept", true}, {"channel", "whatsapp"}, {"phone", "080-1"}},
         true,
         400,
         "phone"},
        {"POST",
         "/referral/apply",
         {{"accept", true}, {"channel", "whatsapp"}, {"note", std::string(601, 'n')}},
         true,
         400,
         "note"},
        {"POST", "/referral/activate", json::object(), true, 400, "code"},
        {"POST", "/referral/activate", {{"code", "ABCDEFGH"}}, true, 404, ""},
        {"POST", "/referral/use-code", {{"code", "NOPE123"}}, true, 404, ""},
    };
    for (const auto& c : cases) {
        // call adds the bearer header only when a token is given, and always adds x-mv-sessions.
        const Res r = call(c.method, "/api" + c.path, c.body, c.signed_in ? a.token : "");
        // A label for failure output, with the body cut to its first 80 characters so long inputs
        // stay readable.
        const std::string what = c.method + " " + c.path + " " + c.body.dump().substr(0, 80);
        EXPECT_EQ(r.status, c.status) << what << ": " << r.raw.substr(0, 200);
        ASSERT_TRUE(r.body.is_object()) << what << ": " << r.raw.substr(0, 200);
        const std::string message = r.body.value("message", "");
        // developer_words must return an empty list, so the message contains none of the words it
        // looks for.
        EXPECT_EQ(developer_words(message), std::vector<std::string>{}) << what << ": " << message;
        // An expected field of "" means the refusal names no field, as for the 404 cases and the
        // wrong current password.
        EXPECT_EQ(r.body.value("field", ""), c.field) << what << ": " << message;
    }

    // Each refused quiz of a sync says why in its own message.
    const json subject = {{{"subjectId", 1}}};
    // Four sessions that cannot be taken: an empty object, an unknown subject 999, an exam with no
    // questions, and a mode of "drill".
    const json sessions = {
        json::object(),
        {{"clientQuizId", "gone-subject"},
         {"mode", "exam"},
         {"subjects", {{{"subjectId", 999}}}},
         {"questions", json::array()},
         {"answers", json::object()}},
        {{"clientQuizId", "no-questions"},
         {"mode", "exam"},
         {"subjects", subject},
         {"questions", json::array()},
         {"answers", json::object()}},
        {{"clientQuizId", "odd-mode"}, {"mode", "drill"}},
    };
    const Res synced = call("POST", "/api/quiz/sync", {{"sessions", sessions}}, a.token);
    // The sync request itself succeeds with 200; the refusals are reported per session inside the
    // body.
    ASSERT_EQ(synced.status, 200) << synced.raw;
    // One rejection per session sent, so none of the four was accepted or silently dropped.
    ASSERT_EQ(synced.body["rejected"].size(), sessions.size()) << synced.raw;
    for (const auto& refusal : synced.body["rejected"]) {
        const std::string message = refusal.value("message", "");
        EXPECT_EQ(developer_words(message), std::vector<std::string>{}) << refusal;
        // Unlike the cases above, every refused session must name a field.
        EXPECT_FALSE(refusal.value("field", "").empty()) << refusal;
    }

    // Bodies the server cannot take at all, and an upload without its file.
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers auth = {{"Authorization", "Bearer " + a.token}};
    std::vector<std::pair<std::string, httplib::Result>> raw;
    raw.emplace_back("a plain form", client.Post("/api/auth/login", "a=1", "text/plain"));
    raw.emplace_back("broken JSON",
                     client.Post("/api/auth/login", "{\"email\": ", "application/json"));
    raw.emplace_back(
        "a coding it cannot read",
        client.Post("/api/auth/login", {{"Content-Encoding", "zstd"}}, "{}", "application/json"));
    // A multipart form holding only a count and no pdf part.
    raw.emplace_back("a form without the file",
                     client.Post("/api/ai-quiz/pdf", auth,
                                 httplib::MultipartFormDataItems{{"count", "5", "", ""}}));
    // A part named pdf whose bytes are plain words, not a PDF.
    raw.emplace_back("a file that is not a PDF",
                     client.Post("/api/ai-quiz/pdf", auth,
                                 httplib::MultipartFormDataItems{
                                     {"pdf", "plain words", "notes.pdf", "application/pdf"}}));
    // Declared as multipart/form-data, but the body has none of that format's structure.
    raw.emplace_back("a form that is not one",
                     client.Post("/api/ai-quiz/pdf", auth, "--x--", "multipart/form-data"));
    raw.emplace_back("a method the path does not take", client.Delete("/api/subjects"));
    // Each request must get a reply with a status of 400 or above.
    for (const auto& [name, result] : raw) {
        ASSERT_TRUE(result) << name;
        EXPECT_GE(result->status, 400) << name;
        const json body = json::parse(result->body, nullptr, false);
        // A body that is not a JSON object yields an empty message, and developer_words of an
        // empty message must also be empty.
        const std::string message = body.is_object() ? body.value("message", "") : "";
        EXPECT_EQ(developer_words(message), std::vector<std::string>{}) << name << ": " << message;
    }
}

// A second account must not be able to submit, read or change the first one's quiz, profile or
// admission goal.
TEST_F(ServerTest, OneAccountCannotReachAnothersRecords) {
    const Account a = sign_up("a@example.com");
    const Account b = sign_up("b@example.com");
    const json quiz = start(a.token, "exam", {{{"subjectId", 1}, {"numberOfQuestions", 5}}});
    const std::string path = "/api/quiz/" + quiz["id"].get<std::string>() + "/submit";
    const json answers = {{"answers", json::object()}, {"timeSpentPerSubject", json::object()}};

    // B gets 404 rather than a refusal, so A's quiz is answered as though it did not exist.
    Res r = call("POST", path, answers, b.token);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(call("PUT", "/api/users/profile", {{"name", "B"}}, b.token).status, 200);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, a.token).body["name"], "Student");
    EXPECT_EQ(
        call("PUT", "/api/admission/goal", {{"state", "Kano"}, {"courseName", "Law"}}, a.token)
            .status,
        200);
    // B has set no goal, so B sees null rather than A's goal.
    EXPECT_TRUE(call("GET", "/api/admission/goal", nullptr, b.token).body["data"].is_null());
    EXPECT_EQ(call("GET", "/api/admission/goal", nullptr, a.token).body["data"]["state"], "Kano");
    // Deleting B's profile must leave A's records as they were.
    EXPECT_EQ(call("DELETE", "/api/users/profile", nullptr, b.token).status, 200);
    // A's quiz, profile and goal are untouched; A can still submit, once.
    r = call("POST", path, answers, a.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(call("GET", "/api/admission/goal", nullptr, a.token).body["data"]["courseName"],
              "Law");
}

TEST_F(ServerTest, HostileTextAndIdsAreInert) {
    const Account a = sign_up("hostile@example.com");
    const json subjects = call("GET", "/api/subjects").body;
    ASSERT_FALSE(subjects.empty());
    const std::vector<std::string> texts = {
        "' OR '1'='1", "%", "_", "\"; DROP TABLE subjects; --", "../../etc/passwd", "Lagos' --"};
    for (const auto& t : texts) {
        // Each text is percent-encoded, so it reaches the server intact as a parameter value or
        // path segment.
        const std::string q = httplib::detail::encode_query_param(t);
        Res r = call("GET", "/api/admission/universities?q=" + q);
        EXPECT_EQ(r.status, 200) << t;
        // Quotes and wildcard characters used as search text match no university.
        EXPECT_TRUE(r.body["data"].empty()) << t;
        r = call("GET", "/api/admission/universities?state=" + q);
        EXPECT_TRUE(r.body["data"].empty()) << t;
        // Used as a quiz id, the text names no quiz and gets 404.
        r = call("POST", "/api/quiz/" + q + "/submit", {{"answers", json::object()}}, a.token);
        EXPECT_EQ(r.status, 404) << t;
        r = call("GET", "/api/questions/offline-pack/" + q, nullptr, a.token);
        EXPECT_EQ(r.status, 404) << t;
        r = call("GET", "/api/media/" + q);
        EXPECT_EQ(r.status, 404) << t;
    }
    // Dot segments, plain and percent-encoded, and an encoded quote in a quiz id. Either 404 or
    // 405 is accepted for these.
    for (const auto& path : {"/api/media/../../test.db", "/api/media/%2e%2e%2ftest.db",
                             "/api/quiz/1%27%20OR%201%3D1/submit"}) {
        const Res r = call("GET", path, nullptr, a.token);
        EXPECT_EQ(r.status == 404 || r.status == 405, true) << path;
        // No reply carries "SQLite", so no database error text reaches the client.
        EXPECT_EQ(r.raw.find("SQLite"), std::string::npos);
    }
    // A subject id sent as a string is refused with 400 rather than used in a query.
    Res r = call(
        "POST", "/api/quiz/start",
        {{"mode", "exam"}, {"subjects", {{{"subjectId", "1 OR 1=1"}, {"numberOfQuestions", 2}}}}},
        a.token);
    EXPECT_EQ(r.status, 400);
    // Search text is matched literally: "%" is not a wildcard, "uni" finds real names.
    r = call("GET", "/api/admission/universities?state=Lagos&q=uni");
    EXPECT_EQ(r.body["data"].size(), 4u);
    r = call("GET", "/api/subjects");
    // The subject list is identical to the one read before the hostile inputs, so none of them
    // changed the table.
    EXPECT_EQ(r.body, subjects);
}

TEST_F(ServerTest, NoSecretIsStoredOrLoggedInTheClear) {
    const std::string password = "correct-horse-battery";
    const Account a = sign_up("secret@example.com", password);
    // Logging in again gives a second pair of tokens, distinct from sign_up's, to look for as
    // well.
    Res r = call("POST", "/api/auth/login", {{"email", a.email}, {"password", password}});
    const std::string token = r.body["accessToken"];
    const std::string refresh = r.body["refreshToken"];
    // The reset code is written to the mailbox; code_for reads it from the newest message to this
    // address.
    call("POST", "/api/auth/forgot-password", {{"email", a.email}});
    const std::string reset_code = code_for(a.email);
    call("GET", "/api/users/profile", nullptr, token);
    // The server is stopped by hand rather than through stop(), so the backend can be released
    // before the files and the log are read.
    http->stop();
    thread.join();
    backend.reset();  // closes the database, folding the write-ahead log in

    std::string stored;
    // Reads every regular file at the top of the directory, the database among them. The mailbox
    // is a directory and is skipped.
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file()) {
            stored += file_bytes(e.path());
        }
    }
    std::string logged;
    for (const auto& line : log) {
        logged += line + "\n";
    }
    // The login line shows the log was written, so finding no secret in it is meaningful.
    EXPECT_NE(logged.find("POST /api/auth/login 200"), std::string::npos);
    // Neither the password, any of the four tokens, nor the reset code may appear in the stored
    // bytes or in the log.
    for (const std::string& secret : {password, token, refresh, a.token, a.refresh, reset_code}) {
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    }
    // The password is kept as an argon2id hash string.
    EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
    // Restart for TearDown.
    Settings s;
    s.database = dir / "test.db";
    s.mailbox = dir / "mailbox";
    s.fast_hashing = true;
    backend = std::make_unique<Backend>(s);
    http = std::make_unique<HttpServer>(*backend, [](const std::string&) {});
    http->bind(0);
    thread = std::thread([this] { http->listen(); });
}

// Preflight requests from the app's three origins get 204, their origin echoed back, and
// permission for the Authorization and x-mv-sessions headers.
TEST_F(ServerTest, CorsAnswersOnlyTheApplicationsOrigins) {
    for (const std::string origin :
         {"mentorvale://localhost", "http://localhost:8081", "http://127.0.0.1:5173"}) {
        const Res r = raw_call("OPTIONS", "/api/quiz/start", "",
                               {{"Origin", origin}, {"Access-Control-Request-Method", "POST"}});
        EXPECT_EQ(r.status, 204) << origin;
        EXPECT_EQ(
            httplib::detail::get_header_value(r.headers, "Access-Control-Allow-Origin", 0, ""),
            origin);
        const std::string allowed =
            httplib::detail::get_header_value(r.headers, "Access-Control-Allow-Headers", 0, "");
        EXPECT_NE(allowed.find("Authorization"), std::string::npos);
        EXPECT_NE(allowed.find("x-mv-sessions"), std::string::npos);
    }
    // Look-alike hosts, an origin with a path, and "null" get no Access-Control-Allow-Origin
    // header at all.
    for (const std::string origin :
         {"https://example.com", "http://localhost.example.com", "http://127.0.0.1:80/x", "null"}) {
        const Res r = raw_call("GET", "/api/subjects", "", {{"Origin", origin}});
        EXPECT_FALSE(r.headers.count("Access-Control-Allow-Origin")) << origin;
    }
}

TEST_F(ServerTest, BankPicturesAndRemoteSettingsAreServed) {
    // Media is served under /media without the /api prefix.
    const Res media = call("GET", "/media/food-chain.svg");
    EXPECT_EQ(media.status, 200);
    // rfind with position 0 only matches at the start, so the body must begin with "<svg".
    EXPECT_EQ(media.raw.rfind("<svg", 0), 0u);
    EXPECT_EQ(call("GET", "/api/settings/desktop-release").body["enabled"], false);
    // The report chat number is the configured one, not the built-in sample.
    for (const char* path : {"/api/settings/question-reports", "/settings/question-reports"}) {
        const Res report = call("GET", path);
        EXPECT_EQ(report.status, 200) << path;
        EXPECT_EQ(report.body["whatsappNumber"], "2348055501234") << path;
    }
    // The list 1,2,2,77 gives two entries: the repeated 2 is counted once and the unknown 77 is
    // dropped.
    const Res years = call("GET", "/api/questions/available-years?subjectIds=1,2,2,77");
    ASSERT_EQ(years.body.size(), 2u);
    // Years are listed newest first.
    EXPECT_EQ(years.body[0]["years"], json({2023, 2022, 2021}));
    // Without Google configured, desktop sign-in answers 503 with its own code.
    const Res google = call("POST", "/api/auth/desktop/start", json::object());
    EXPECT_EQ(google.status, 503);
    EXPECT_EQ(google.body["code"], "GOOGLE_NOT_CONFIGURED");
}

TEST_F(ServerTest, ConcurrentRequestsCannotBeatTheOnceOnlyRules) {
    // Twelve wrong guesses at once: the code allows five tries, whatever the timing.
    ASSERT_EQ(call("POST", "/api/auth/register",
                   {{"name", "Cy"}, {"email", "cy@example.com"}, {"password", "password-1"}})
                  .status,
              201);
    const std::string code = code_for("cy@example.com");
    // The wrong guess is chosen to differ from the real code, whatever that code is.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    std::vector<std::thread> threads;
    std::atomic<int> refused_with_tries_left{0};
    // All twelve threads share one wrong code, so the attempts race one another on the same
    // account.
    for (int i = 0; i < 12; ++i) {
        threads.emplace_back([&] {
            const Res r =
                call("POST", "/api/auth/verify", {{"email", "cy@example.com"}, {"otp", wrong}});
            refused_with_tries_left += r.status == 400 ? 1 : 0;
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Exactly four replies are 400, whatever order the threads run in; the other eight carry a
    // different status.
    EXPECT_EQ(refused_with_tries_left.load(), 4);
    // Once the tries are spent, even the right code is refused with 429.
    EXPECT_EQ(call("POST", "/api/auth/verify", {{"email", "cy@example.com"}, {"otp", code}}).status,
              429);

    // Twelve wrong passwords at once: sign-in allows five tries, whatever the timing.
    const Account guessed = sign_up("guessed@example.com");
    threads.clear();
    std::atomic<int> wrong_password{0};
    for (int i = 0; i < 12; ++i) {
        threads.emplace_back([&] {
            const Res r = call("POST", "/api/auth/login",
                               {{"email", guessed.email}, {"password", "not-the-password"}});
            wrong_password += r.status == 401 ? 1 : 0;
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Sign-in behaves the same way: four plain 401s, then the right password itself gets 429.
    EXPECT_EQ(wrong_password.load(), 4);
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"email", guessed.email}, {"password", guessed.password}})
            .status,
        429);

    // Eight submissions of one quiz at once: one is marked, the others are refused.
    const Account a = sign_up("race@example.com");
    // A ten-question exam whose submit path the eight threads then race.
    const json quiz = start(a.token, "exam", {{{"subjectId", 1}, {"numberOfQuestions", 10}}});
    const std::string path = "/api/quiz/" + quiz["id"].get<std::string>() + "/submit";
    threads.clear();
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            const Res r = call("POST", path, {{"answers", json::object()}}, a.token);
            accepted += r.status == 200 ? 1 : 0;
            refused += r.status == 409 ? 1 : 0;
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Exactly one submission is marked; each of the other seven receives 409.
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(refused.load(), 7);
    // A connection is taken straight from the backend's pool. Exactly one quiz_subjects row
    // exists, so the racing submissions added no extra rows.
    auto c = backend->pool.acquire();
    auto st = c->prepare("SELECT COUNT(*) FROM quiz_subjects");
    st.step();
    EXPECT_EQ(st.integer(0), 1);
}

TEST_F(ServerTest, APlainFormCannotPost) {
    // A cross-site form can send these types without the page's consent; JSON it cannot.
    httplib::Client client("127.0.0.1", port);
    const std::string json_text =
        R"({"name":"Form","email":"form@example.com","password":"password-1"})";
    // Both content types are refused with 415 even though the body is valid JSON.
    for (const char* type : {"text/plain", "application/x-www-form-urlencoded"}) {
        const auto r = client.Post("/api/auth/register", json_text, type);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 415) << type;
        EXPECT_EQ(json::parse(r->body)["code"], "UNSUPPORTED_MEDIA_TYPE") << type;
    }
    const auto form = client.Post("/api/auth/forgot-password", "email=form%40example.com",
                                  "application/x-www-form-urlencoded");
    // The reset request sent as a form is refused as well, so no mail is written and the mailbox
    // stays empty.
    EXPECT_EQ(form->status, 415);
    EXPECT_TRUE(fs::is_empty(dir / "mailbox"));
    auto c = backend->pool.acquire();
    auto st = c->prepare("SELECT COUNT(*) FROM accounts");
    st.step();
    // No account was created by either form-encoded register request.
    EXPECT_EQ(st.integer(0), 0);
    // Sent as JSON, the same body registers.
    EXPECT_EQ(client.Post("/api/auth/register", json_text, "application/json")->status, 201);
}

// Per account, wrong codes are limited while a right one is always accepted. Accounts sharing one
// address do not use up one another's tries.
TEST_F(ServerTest, OtherStudentsCodesCannotBeFoundByTrying) {
    // A code that names something of another student, its route, and the account's budget of
    // wrong tries. Every test account shares the one loopback address, as a school's students do.
    struct Guessing {
        std::string route;
        int per_account;
        std::int64_t window_ms;
        std::string error_code;
        std::string refusal;
        // Makes a code that `owner` holds and answers it.
        std::function<std::string(const Account& owner)> right_code;
    };
    // The id of the first listed subject, used for duel invites.
    const json subject_id = call("GET", "/api/subjects").body[0]["id"];
    // Duel codes allow ten wrong tries per 15 minutes; referral codes allow five per hour.
    const std::vector<Guessing> cases = {
        {"/api/duels/join", 10, 15 * 60 * 1000, "DUEL_CODE_TOO_MANY_ATTEMPTS",
         "Too many wrong duel codes. Please try again in 15 minutes.",
         [&](const Account& owner) {
             // Creating an invite gives the owner a duel code that others can join with.
             const Res r =
                 call("POST", "/api/duels/invite", {{"subjectId", subject_id}}, owner.token);
             EXPECT_EQ(r.status, 201) << r.raw;
             return r.body["invite"].value("code", "");
         }},
        {"/api/referral/use-code", 5, 60 * 60 * 1000, "REFERRAL_CODE_TOO_MANY_ATTEMPTS",
         "Too many wrong referral codes. Please try again in 60 minutes.",
         [&](const Account& owner) {
             // A referral code comes from applying, approving through the backend's app, and
             // activating with the code mailed to the owner.
             EXPECT_EQ(call("POST", "/api/referral/apply",
                            {{"channel", "school"}, {"accept", true}}, owner.token)
                           .status,
                       201);
             EXPECT_EQ(approve_referral(backend->app, owner.email).exit_code, 0);
             const Res r = call("POST", "/api/referral/activate", {{"code", code_for(owner.email)}},
                                owner.token);
             EXPECT_EQ(r.status, 200) << r.raw;
             return r.body["partner"].value("referralCode", "");
         }},
    };
    for (const auto& g : cases) {
        SCOPED_TRACE(g.route);
        // For "/api/duels/join" the five characters from position 5 are "duels"; for
        // "/api/referral/use-code" they are "refer".
        const std::string tag = g.route.substr(5, 5);
        int student = 0;
        auto account = [&] { return sign_up(tag + std::to_string(student++) + "@example.com"); };
        const std::string right = g.right_code(account());
        // Both kinds of code are six characters long.
        ASSERT_EQ(right.size(), 6u);
        // A wrong code that cannot equal the right one.
        const std::string wrong = right == "ZZZZZ9" ? "ZZZZZ8" : "ZZZZZ9";
        auto enter = [&](const Account& a, const std::string& code) {
            return call("POST", g.route, {{"code", code}}, a.token);
        };
        auto expect_refused = [&](const Res& r) {
            EXPECT_EQ(r.status, 429) << r.raw;
            EXPECT_EQ(r.body.value("code", ""), g.error_code);
            EXPECT_EQ(r.body.value("message", ""), g.refusal);
        };

        // Its wrong tries are answered as ever, and a right code among them costs none; the next
        // try is refused, the right code too, while the window lasts.
        const Account guesser = account();
        // Each of the per_account wrong tries gets 404. The right code entered after the first of
        // them gets 200 and costs no try.
        for (int i = 0; i < g.per_account; ++i) {
            EXPECT_EQ(enter(guesser, wrong).status, 404) << i;
            if (i == 0) {
                EXPECT_EQ(enter(guesser, right).status, 200);
            }
        }
        // With the budget spent, the next wrong code is refused with 429, and so is the right one.
        expect_refused(enter(guesser, wrong));
        expect_refused(enter(guesser, right));
        // Another account has its own tries.
        const Account other = account();
        EXPECT_EQ(enter(other, wrong).status, 404);

        // Twenty-five more accounts on the address spend all their tries: 250 wrong duel codes or
        // 125 wrong referral codes, past any ceiling the address could have had. A student with the
        // right code is let in all the same, and another's wrong code is answered as wrong.
        for (int helper = 0; helper < 25; ++helper) {
            const Account a = account();
            for (int i = 0; i < g.per_account; ++i) {
                ASSERT_EQ(enter(a, wrong).status, 404) << helper << " " << i;
            }
            expect_refused(enter(a, wrong));
        }
        // A new owner makes a fresh code, which an account that has made no wrong tries can still
        // use.
        const std::string another = g.right_code(account());
        const Account honest = account();
        const Res joined = enter(honest, another);
        EXPECT_EQ(joined.status, 200) << joined.raw;
        // The earlier other account still has tries left, so its wrong code gets 404, not 429.
        EXPECT_EQ(enter(other, wrong).status, 404);

        // The window over, the account's budget is whole again.
        offset += g.window_ms;
        // The guesser's wrong code is answered as wrong again, so the budget has been restored.
        EXPECT_EQ(enter(guesser, wrong).status, 404);
    }
}
