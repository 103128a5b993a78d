// Drives the real server over HTTP on a free loopback port, against a fresh database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "http_server.hpp"
#include "timeutil.hpp"

namespace fs = std::filesystem;

namespace {

struct Res {
    int status = 0;
    json body;
    std::string raw;
    httplib::Headers headers;
};

struct Account {
    std::string email;
    std::string password;
    std::string token;
    std::string refresh;
};

class ServerTest : public ::testing::Test {
  protected:
    fs::path dir = fs::temp_directory_path() / ("mv-server-" + crypto::random_id());
    std::atomic<std::int64_t> offset{0};
    std::unique_ptr<Backend> backend;
    std::unique_ptr<HttpServer> http;
    std::thread thread;
    int port = 0;
    std::mutex log_mutex;
    std::vector<std::string> log;

    void SetUp() override {
        fs::create_directories(dir);
        Settings s;
        s.database = dir / "test.db";
        s.mailbox = dir / "mailbox";
        s.fast_hashing = true;
        s.threads = 4;
        s.report_number = "2348055501234";
        backend =
            std::make_unique<Backend>(s, Clock{[this] { return system_now_ms() + offset.load(); }});
        http = std::make_unique<HttpServer>(*backend, [this](const std::string& line) {
            std::lock_guard lock(log_mutex);
            log.push_back(line);
        });
        port = http->bind(0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { http->listen(); });
        for (int i = 0; i < 200 && call("GET", "/api/subjects").status != 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void TearDown() override {
        http->stop();
        thread.join();
        http.reset();
        backend.reset();
        fs::remove_all(dir);
    }

    Res raw_call(const std::string& method, const std::string& path, const std::string& body,
                 const httplib::Headers& headers) {
        httplib::Client client("127.0.0.1", port);
        auto send = [&]() {
            if (method == "GET") {
                return client.Get(path, headers);
            }
            if (method == "POST") {
                return client.Post(path, headers, body, "application/json");
            }
            if (method == "PUT") {
                return client.Put(path, headers, body, "application/json");
            }
            if (method == "DELETE") {
                return client.Delete(path, headers);
            }
            return client.Options(path, headers);
        };
        const httplib::Result r = send();
        Res out;
        if (!r) {
            return out;
        }
        out.status = r->status;
        out.raw = r->body;
        out.headers = r->headers;
        out.body = json::parse(r->body, nullptr, false);
        return out;
    }

    Res call(const std::string& method, const std::string& path, const json& body = nullptr,
             const std::string& token = "", httplib::Headers headers = {}) {
        if (!token.empty()) {
            headers.emplace("Authorization", "Bearer " + token);
        }
        headers.emplace("x-mv-sessions", "1");
        return raw_call(method, path, body.is_null() ? "" : body.dump(), headers);
    }

    // The code in the newest mailbox message to this address.
    std::string code_for(const std::string& email) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir / "mailbox")) {
            files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            std::ifstream in(*it);
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            if (s.find("To: " + email + "\r\n") == std::string::npos) {
                continue;
            }
            const auto at = s.find("\r\n    ");
            return s.substr(at + 6, 6);
        }
        return "";
    }

    Account sign_up(const std::string& email, const std::string& password = "password-1") {
        const Res reg = call("POST", "/api/auth/register",
                             {{"name", "Student"}, {"email", email}, {"password", password}});
        EXPECT_EQ(reg.status, 201) << reg.raw;
        const Res v =
            call("POST", "/api/auth/verify", {{"email", email}, {"otp", code_for(email)}});
        EXPECT_EQ(v.status, 200) << v.raw;
        return Account{email, password, v.body.value("accessToken", ""),
                       v.body.value("refreshToken", "")};
    }

    json start(const std::string& token, const std::string& mode, json subjects) {
        const Res r =
            call("POST", "/api/quiz/start",
                 {{"mode", mode}, {"subjects", subjects}, {"durationInMinutes", 120}}, token);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body["quiz"];
    }

    std::string file_bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(ServerTest, SignUpCodeSignInProfileAndDeletion) {
    const std::string email = "ada@example.com";
    Res r = call("POST", "/api/auth/register",
                 {{"name", " Ada Obi "},
                  {"email", " Ada@Example.com"},
                  {"password", "password-1"},
                  {"referralCode", "FRIEND1"}});
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(r.body["emailSent"], true);
    EXPECT_EQ(call("POST", "/api/auth/register",
                   {{"name", "Again"}, {"email", email}, {"password", "password-2"}})
                  .status,
              409);

    // Not verified yet: sign-in is refused with a reason the form understands.
    r = call("POST", "/api/auth/login", {{"email", email}, {"password", "password-1"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.body["code"], "EMAIL_NOT_VERIFIED");

    const std::string code = code_for(email);
    ASSERT_EQ(code.size(), 6u);
    r = call("POST", "/api/auth/verify", {{"email", email}, {"otp", code}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["user"]["name"], "Ada Obi");
    EXPECT_EQ(call("POST", "/api/auth/verify", {{"email", email}, {"otp", code}}).status, 400);

    r = call("POST", "/api/auth/login", {{"email", "ADA@example.com"}, {"password", "wrong-one"}});
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body["code"], "INVALID_CREDENTIALS");
    EXPECT_EQ(call("POST", "/api/auth/login",
                   {{"email", "nobody@example.com"}, {"password", "password-1"}})
                  .status,
              404);
    r = call("POST", "/api/auth/login", {{"email", email}, {"password", "password-1"}});
    ASSERT_EQ(r.status, 200);
    std::string token = r.body["accessToken"];
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(r.body["token"], token);

    r = call("GET", "/api/users/profile", nullptr, token);
    ASSERT_EQ(r.status, 200);
    for (const char* field : {"name", "fullName", "email", "phone", "valeCharacter", "pushOptOut",
                              "studyMotivation", "weakSubjects", "onboardingCompletedAt"}) {
        EXPECT_TRUE(r.body.contains(field)) << field;
    }
    EXPECT_EQ(r.body["email"], email);
    EXPECT_EQ(r.body["pushOptOut"], false);

    // PUT merges: what it is not given stays.
    r = call("PUT", "/api/users/profile", {{"name", "Ada O."}, {"phone", "08030000000"}}, token);
    ASSERT_EQ(r.status, 200) << r.raw;
    r = call("PUT", "/api/users/profile",
             {{"pushOptOut", true},
              {"studyMotivation", "admission"},
              {"weakSubjects", {"Physics", "Chemistry"}},
              {"valeCharacter", "calm"},
              {"onboardingCompletedAt", "2026-01-02T03:04:05.000Z"},
              {"email", "changed@example.com"}},
             token);
    ASSERT_EQ(r.status, 200) << r.raw;
    r = call("GET", "/api/users/profile", nullptr, token);
    EXPECT_EQ(r.body["name"], "Ada O.");
    EXPECT_EQ(r.body["phone"], "08030000000");
    EXPECT_EQ(r.body["pushOptOut"], true);
    EXPECT_EQ(r.body["weakSubjects"], json({"Physics", "Chemistry"}));
    EXPECT_EQ(r.body["valeCharacter"], "calm");
    EXPECT_EQ(r.body["email"], email);

    // A wrong current password is a 400: the session goes on.
    r = call("POST", "/api/auth/change-password",
             {{"currentPassword", "nope-nope"}, {"newPassword", "password-2"}}, token);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "WRONG_PASSWORD");
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, token).status, 200);
    r = call("POST", "/api/auth/change-password",
             {{"currentPassword", "password-1"}, {"newPassword", "password-2"}}, token);
    ASSERT_EQ(r.status, 200) << r.raw;
    const std::string rotated = r.body["accessToken"];
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, token).status, 401);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, rotated).status, 200);
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"email", email}, {"password", "password-1"}}).status,
        401);

    start(rotated, "practice", {{{"subjectId", "2"}, {"numberOfQuestions", 3}}});
    EXPECT_EQ(call("PUT", "/api/admission/goal", {{"state", "Lagos"}}, rotated).status, 200);
    r = call("DELETE", "/api/users/profile", nullptr, rotated);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, rotated).status, 401);
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"email", email}, {"password", "password-2"}}).status,
        404);
    auto c = backend->pool.acquire();
    for (const char* table :
         {"accounts", "sessions", "quizzes", "quiz_subjects", "goals", "codes"}) {
        auto st = c->prepare(std::string("SELECT COUNT(*) FROM ") + table);
        st.step();
        EXPECT_EQ(st.integer(0), 0) << table;
    }
}

TEST_F(ServerTest, OneSessionPerAccountReplacesTheOlderOne) {
    const Account a = sign_up("one@example.com");
    const Res second =
        call("POST", "/api/auth/login", {{"email", a.email}, {"password", a.password}});
    ASSERT_EQ(second.status, 200);
    Res r = call("GET", "/api/users/profile", nullptr, a.token);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body["code"], "SESSION_REPLACED");
    EXPECT_FALSE(r.body.value("message", "").empty());
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, second.body["accessToken"]).status, 200);

    // Without the header, a sign-in leaves the other sessions open.
    const Res third = raw_call("POST", "/api/auth/login",
                               json{{"email", a.email}, {"password", a.password}}.dump(), {});
    ASSERT_EQ(third.status, 200);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, second.body["accessToken"]).status, 200);

    // A session expires after 30 days.
    offset = 31LL * 24 * 3600 * 1000;
    r = call("GET", "/api/users/profile", nullptr, third.body["accessToken"]);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body["code"], "SESSION_EXPIRED");
}

TEST_F(ServerTest, CodesExpireAndLockAfterFiveWrongTries) {
    Res r = call("POST", "/api/auth/register",
                 {{"name", "Bo"}, {"email", "bo@example.com"}, {"password", "password-1"}});
    ASSERT_EQ(r.status, 201);
    const std::string first = code_for("bo@example.com");
    const std::string wrong = first == "000000" ? "111111" : "000000";
    for (int i = 0; i < 4; ++i) {
        r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", wrong}});
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body["code"], "OTP_INVALID");
    }
    r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", wrong}});
    EXPECT_EQ(r.status, 429);
    // After five wrong tries even the right code is refused.
    r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", first}});
    EXPECT_EQ(r.status, 429);

    // A new code replaces the old one and resets the count; it lasts ten minutes.
    r = call("POST", "/api/auth/request-otp", {{"email", "bo@example.com"}});
    EXPECT_EQ(r.status, 200);
    const std::string second = code_for("bo@example.com");
    offset = 10LL * 60 * 1000 + 1000;
    r = call("POST", "/api/auth/verify", {{"email", "bo@example.com"}, {"otp", second}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["code"], "OTP_EXPIRED");
    call("POST", "/api/auth/request-otp", {{"email", "bo@example.com"}});
    r = call("POST", "/api/auth/verify",
             {{"email", "bo@example.com"}, {"otp", " " + code_for("bo@example.com") + " "}});
    EXPECT_EQ(r.status, 200) << r.raw;

    // The same answer for an address without an account.
    r = call("POST", "/api/auth/request-otp", {{"email", "ghost@example.com"}});
    EXPECT_EQ(r.status, 200);
    r = call("POST", "/api/auth/forgot-password", {{"email", "ghost@example.com"}});
    EXPECT_EQ(r.status, 200);
}

TEST_F(ServerTest, PasswordResetEndsOldSessions) {
    const Account a = sign_up("reset@example.com");
    ASSERT_EQ(call("POST", "/api/auth/forgot-password", {{"email", a.email}}).status, 200);
    const std::string code = code_for(a.email);
    Res r = call("POST", "/api/auth/reset-password",
                 {{"email", a.email}, {"otp", code}, {"newPassword", "short"}});
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.value("message", "").find("newPassword"), std::string::npos);
    r = call("POST", "/api/auth/reset-password",
             {{"email", a.email}, {"otp", code}, {"newPassword", "password-9"}});
    ASSERT_EQ(r.status, 200) << r.raw;
    r = call("GET", "/api/users/profile", nullptr, a.token);
    EXPECT_EQ(r.status, 401);
    EXPECT_NE(r.body["code"], "SESSION_REPLACED");
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"email", a.email}, {"password", "password-9"}}).status,
        200);
}

TEST_F(ServerTest, FailuresAnswerJsonWithAMessage) {
    const Account a = sign_up("errors@example.com");
    struct Case {
        std::string method, path, body, token;
        int status;
        std::string message_part;
    };
    const std::vector<Case> cases = {
        {"GET", "/api/no/such/path", "", "", 404, "Route not found"},
        {"GET", "/nowhere", "", "", 404, "Route not found"},
        {"GET", "/api/users/profile", "", "", 401, ""},
        {"GET", "/api/users/profile", "", std::string(64, 'a'), 401, ""},
        {"GET", "/api/users/profile", "", "short", 401, ""},
        // The session is checked before the body.
        {"POST", "/api/quiz/start", "{\"mode\": ", "", 401, ""},
        {"PUT", "/api/users/profile", "{\"pushOptOut\": 1}", "", 401, ""},
        {"POST", "/api/auth/login", "{\"email\": ", "", 400, "not valid JSON"},
        {"POST", "/api/auth/login", "[1, 2]", "", 400, "JSON object"},
        {"POST", "/api/auth/login", "{\"password\": \"x\"}", "", 400, "email is required"},
        {"POST", "/api/auth/login", "{\"email\": 5, \"password\": \"x\"}", "", 400,
         "email must be a string"},
        {"POST", "/api/auth/register", "{\"name\": \"A\", \"email\": \"a@b.co\"}", "", 400,
         "password is required"},
        {"PUT", "/api/users/profile", "{\"pushOptOut\": \"yes\"}", a.token, 400, "pushOptOut"},
        {"PUT", "/api/users/profile", "{\"valeCharacter\": \"pirate\"}", a.token, 400,
         "valeCharacter"},
        {"POST", "/api/quiz/start", "{\"mode\": \"exam\"}", a.token, 400, "subjects is required"},
        {"POST", "/api/quiz/start", "{\"mode\": \"exam\", \"subjects\": [{\"subjectId\": 1}]}",
         a.token, 400, "subjects[0].numberOfQuestions"},
        {"POST", "/api/quiz/start",
         "{\"mode\": \"test\", \"subjects\": [{\"subjectId\": 1, \"numberOfQuestions\": 2}]}",
         a.token, 400, "mode"},
        {"POST", "/api/quiz/start",
         "{\"mode\": \"exam\", \"subjects\": [{\"subjectId\": 2, \"year\": 2021, \"paperModel\": "
         "1, \"numberOfQuestions\": 90}]}",
         a.token, 400, "available for subject Mathematics"},
        {"POST", "/api/activity", "{\"events\": [{\"kind\": \"pdf\"}]}", a.token, 400,
         "events[0].itemId"},
        {"POST", "/api/duels/presence", "{\"status\": 1}", a.token, 400, "status"},
        {"GET", "/api/admission/universities?limit=many", "", "", 400, "limit"},
        {"DELETE", "/api/subjects", "", "", 405, ""},
    };
    for (const auto& c : cases) {
        httplib::Headers h;
        if (!c.token.empty()) {
            h.emplace("Authorization", "Bearer " + c.token);
        }
        const Res r = raw_call(c.method, c.path, c.body, h);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body;
        ASSERT_TRUE(r.body.is_object()) << r.raw;
        const std::string message = r.body.value("message", "");
        EXPECT_FALSE(message.empty()) << c.path;
        EXPECT_NE(message.find(c.message_part), std::string::npos) << c.path << ": " << message;
    }
    // A bad field changes nothing, even beside good ones.
    EXPECT_EQ(
        call("PUT", "/api/users/profile", {{"name", "Changed"}, {"pushOptOut", "no"}}, a.token)
            .status,
        400);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, a.token).body["name"], "Student");
}

TEST_F(ServerTest, OneAccountCannotReachAnothersRecords) {
    const Account a = sign_up("a@example.com");
    const Account b = sign_up("b@example.com");
    const json quiz = start(a.token, "exam", {{{"subjectId", 1}, {"numberOfQuestions", 5}}});
    const std::string path = "/api/quiz/" + quiz["id"].get<std::string>() + "/submit";
    const json answers = {{"answers", json::object()}, {"timeSpentPerSubject", json::object()}};

    Res r = call("POST", path, answers, b.token);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(call("PUT", "/api/users/profile", {{"name", "B"}}, b.token).status, 200);
    EXPECT_EQ(call("GET", "/api/users/profile", nullptr, a.token).body["name"], "Student");
    EXPECT_EQ(
        call("PUT", "/api/admission/goal", {{"state", "Kano"}, {"courseName", "Law"}}, a.token)
            .status,
        200);
    EXPECT_TRUE(call("GET", "/api/admission/goal", nullptr, b.token).body["data"].is_null());
    EXPECT_EQ(call("GET", "/api/admission/goal", nullptr, a.token).body["data"]["state"], "Kano");
    EXPECT_EQ(call("DELETE", "/api/users/profile", nullptr, b.token).status, 200);
    // A's quiz, profile and goal are untouched; A can still submit, once.
    r = call("POST", path, answers, a.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(call("GET", "/api/admission/goal", nullptr, a.token).body["data"]["courseName"],
              "Law");
}

TEST_F(ServerTest, ExamStartCarriesNoAnswersAndPracticeDoes) {
    const Account a = sign_up("exam@example.com");
    const json exam = start(a.token, "exam",
                            {{{"subjectId", "1"}, {"numberOfQuestions", 60}},
                             {{"subjectId", 2}, {"numberOfQuestions", 40}},
                             {{"subjectId", 3}, {"numberOfQuestions", 40}},
                             {{"subjectId", 4}, {"numberOfQuestions", 40}}});
    EXPECT_EQ(exam["totalQuestions"], 180);
    EXPECT_EQ(exam["durationInMinutes"], 120);
    EXPECT_EQ(exam["id"], exam["_id"]);
    ASSERT_EQ(exam["groupedQuestions"].size(), 4u);
    std::set<std::int64_t> ids;
    for (const auto& g : exam["groupedQuestions"]) {
        for (const auto& q : g["questions"]) {
            ids.insert(q["id"].get<std::int64_t>());
            EXPECT_FALSE(q.contains("correctOption"));
            EXPECT_FALSE(q.contains("explanation"));
            for (const auto& o : q["options"]) {
                EXPECT_FALSE(o.contains("isCorrect"));
            }
        }
    }
    EXPECT_EQ(ids.size(), 180u);
    const std::string text = exam.dump();
    EXPECT_EQ(text.find("isCorrect"), std::string::npos);

    const json practice =
        start(a.token, "practice",
              {{{"subjectId", 2}, {"year", 2022}, {"paperModel", 2}, {"numberOfQuestions", 5}}});
    EXPECT_TRUE(practice["durationInMinutes"].is_null());
    for (const auto& q : practice["groupedQuestions"][0]["questions"]) {
        EXPECT_EQ(q["year"], 2022);
        EXPECT_EQ(q["paperModel"], 2);
        EXPECT_TRUE(q.contains("correctOption"));
        EXPECT_FALSE(q.value("explanation", "").empty());
    }
}

TEST_F(ServerTest, SubmissionMarksByOptionTextAndOnlyOnce) {
    const Account a = sign_up("mark@example.com");
    const json quiz = start(a.token, "practice",
                            {{{"subjectId", 5}, {"numberOfQuestions", 4}},
                             {{"subjectId", 6}, {"numberOfQuestions", 2}}});
    const auto& bio = quiz["groupedQuestions"][0]["questions"];
    const auto& eco = quiz["groupedQuestions"][1]["questions"];
    auto right_text = [](const json& q) {
        const int i = q["correctOption"].get<std::string>()[0] - 'a';
        return q["options"][i]["text"].get<std::string>();
    };
    auto wrong_text = [](const json& q) {
        const int i = q["correctOption"].get<std::string>()[0] - 'a';
        return q["options"][(i + 1) % 4]["text"].get<std::string>();
    };
    std::string upper = right_text(bio[1]);
    for (char& ch : upper) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    json answers = {
        {bio[0]["id"].dump(), right_text(bio[0])},
        {bio[1]["id"].dump(), "  " + upper + "  "},
        {bio[2]["id"].dump(), wrong_text(bio[2])},
        // bio[3] unanswered
        {eco[0]["id"].dump(), right_text(eco[0])},
        {"999999", "an answer to a question of no quiz"},
    };
    const std::string path = "/api/quiz/" + quiz["id"].get<std::string>() + "/submit";
    Res r = call("POST", path,
                 {{"answers", answers}, {"timeSpentPerSubject", {{"5", 40}, {"6", 20}}}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    const json& result = r.body["result"];
    EXPECT_EQ(result["quizId"], quiz["id"]);
    EXPECT_EQ(result["totalScore"], 3);
    EXPECT_EQ(result["totalQuestions"], 6);
    EXPECT_EQ(result["totalPercentage"], 50);
    EXPECT_EQ(result["totalTimeSpentSeconds"], 60);
    EXPECT_EQ(result["subjectResults"][0]["subjectName"], "Biology");
    EXPECT_EQ(result["subjectResults"][0]["score"], 2);
    EXPECT_EQ(result["subjectResults"][0]["outOf"], 4);
    EXPECT_EQ(result["subjectResults"][1]["score"], 1);
    EXPECT_EQ(result["subjectResults"][1]["outOf"], 2);
    ASSERT_EQ(result["detailedResults"].size(), 6u);
    EXPECT_TRUE(result["detailedResults"][3]["userAnswer"].is_null());

    r = call("POST", path, {{"answers", json::object()}}, a.token);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.body["code"], "QUIZ_ALREADY_SUBMITTED");

    r = call("GET", "/api/stats/user-dashboard", nullptr, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_DOUBLE_EQ(r.body["avgScore"].get<double>(), 50.0);
    EXPECT_EQ(r.body["lastSession"]["correctAnswers"], 3);
}

TEST_F(ServerTest, OfflineResultsAreCountedOncePerClientId) {
    const Account a = sign_up("sync@example.com");
    // Questions of an offline pack, answered on the device.
    Res pack = call("GET", "/api/questions/offline-pack/2", nullptr, a.token);
    ASSERT_EQ(pack.status, 200);
    EXPECT_EQ(pack.body["count"], pack.body["questions"].size());
    const auto& qs = pack.body["questions"];
    json answers = json::object();
    json ids = json::array();
    for (int i = 0; i < 4; ++i) {
        const auto& q = qs[i];
        ids.push_back(q["id"]);
        const int right = q["answer"].get<std::string>()[0] - 'a';
        answers[q["id"].dump()] = q["options"][i < 3 ? right : (right + 1) % 4]["text"];
    }
    const json session = {
        {"clientQuizId", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"mode", "exam"},
        {"subjects", {{{"subjectId", 2}, {"year", nullptr}, {"numberOfQuestions", 4}}}},
        {"questions", ids},
        {"answers", answers},
        {"startedAt", "2026-01-01T10:00:00.000Z"},
        {"endedAt", "2026-01-01T10:20:00.000Z"},
        {"durationInMinutes", 20},
        {"timeSpentPerSubject", {{"2", 600}}}};
    json foreign = session;
    foreign["clientQuizId"] = "other";
    foreign["questions"] = {qs[0]["id"], 1};  // question 1 is English, not in its subjects
    Res r = call("POST", "/api/quiz/sync", {{"sessions", {session, session, foreign}}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_EQ(r.body["results"].size(), 2u);
    EXPECT_EQ(r.body["results"][0]["result"]["totalScore"], 3);
    EXPECT_EQ(r.body["results"][1]["quizId"], r.body["results"][0]["quizId"]);
    ASSERT_EQ(r.body["rejected"].size(), 1u);
    EXPECT_EQ(r.body["rejected"][0]["clientQuizId"], "other");
    EXPECT_EQ(r.body["rejected"][0]["permanent"], true);
    r = call("POST", "/api/quiz/sync", {{"sessions", {session}}}, a.token);
    EXPECT_EQ(r.body["results"].size(), 1u);
    r = call("GET", "/api/stats/user-dashboard", nullptr, a.token);
    EXPECT_EQ(r.body["quizzesTaken"], 1);
    EXPECT_DOUBLE_EQ(r.body["avgScore"].get<double>(), 75.0);
}

TEST_F(ServerTest, HostileTextAndIdsAreInert) {
    const Account a = sign_up("hostile@example.com");
    const std::vector<std::string> texts = {
        "' OR '1'='1", "%", "_", "\"; DROP TABLE subjects; --", "../../etc/passwd", "Lagos' --"};
    for (const auto& t : texts) {
        const std::string q = httplib::detail::encode_query_param(t);
        Res r = call("GET", "/api/admission/universities?q=" + q);
        EXPECT_EQ(r.status, 200) << t;
        EXPECT_TRUE(r.body["data"].empty()) << t;
        r = call("GET", "/api/admission/universities?state=" + q);
        EXPECT_TRUE(r.body["data"].empty()) << t;
        r = call("POST", "/api/quiz/" + q + "/submit", {{"answers", json::object()}}, a.token);
        EXPECT_EQ(r.status, 404) << t;
        r = call("GET", "/api/questions/offline-pack/" + q, nullptr, a.token);
        EXPECT_EQ(r.status, 404) << t;
        r = call("GET", "/api/media/" + q);
        EXPECT_EQ(r.status, 404) << t;
    }
    for (const auto& path : {"/api/media/../../test.db", "/api/media/%2e%2e%2ftest.db",
                             "/api/quiz/1%27%20OR%201%3D1/submit"}) {
        const Res r = call("GET", path, nullptr, a.token);
        EXPECT_EQ(r.status == 404 || r.status == 405, true) << path;
        EXPECT_EQ(r.raw.find("SQLite"), std::string::npos);
    }
    Res r = call(
        "POST", "/api/quiz/start",
        {{"mode", "exam"}, {"subjects", {{{"subjectId", "1 OR 1=1"}, {"numberOfQuestions", 2}}}}},
        a.token);
    EXPECT_EQ(r.status, 400);
    // Search text is matched literally: "%" is not a wildcard, "uni" finds real names.
    r = call("GET", "/api/admission/universities?state=Lagos&q=uni");
    EXPECT_EQ(r.body["data"].size(), 4u);
    r = call("GET", "/api/subjects");
    EXPECT_EQ(r.body.size(), 6u);
}

TEST_F(ServerTest, NoSecretIsStoredOrLoggedInTheClear) {
    const std::string password = "correct-horse-battery";
    const Account a = sign_up("secret@example.com", password);
    Res r = call("POST", "/api/auth/login", {{"email", a.email}, {"password", password}});
    const std::string token = r.body["accessToken"];
    const std::string refresh = r.body["refreshToken"];
    call("POST", "/api/auth/forgot-password", {{"email", a.email}});
    const std::string reset_code = code_for(a.email);
    call("GET", "/api/users/profile", nullptr, token);
    http->stop();
    thread.join();
    backend.reset();  // closes the database, folding the write-ahead log in

    std::string stored;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file()) {
            stored += file_bytes(e.path());
        }
    }
    std::string logged;
    for (const auto& line : log) {
        logged += line + "\n";
    }
    EXPECT_NE(logged.find("POST /api/auth/login 200"), std::string::npos);
    for (const std::string& secret : {password, token, refresh, a.token, a.refresh, reset_code}) {
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    }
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
    for (const std::string origin :
         {"https://example.com", "http://localhost.example.com", "http://127.0.0.1:80/x", "null"}) {
        const Res r = raw_call("GET", "/api/subjects", "", {{"Origin", origin}});
        EXPECT_FALSE(r.headers.count("Access-Control-Allow-Origin")) << origin;
    }
}

TEST_F(ServerTest, PresenceCountsRecentBeats) {
    const Account a = sign_up("p1@example.com");
    const Account b = sign_up("p2@example.com");
    Res r = call("POST", "/api/duels/presence", {{"status", "available"}}, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["online"], 1);
    EXPECT_TRUE(parse_iso_time(r.body["serverNow"]));
    r = call("POST", "/api/duels/presence", {{"status", "busy"}}, b.token);
    EXPECT_EQ(r.body["online"], 2);
    offset = 21000;
    r = call("POST", "/api/duels/presence", {{"status", "available"}}, b.token);
    EXPECT_EQ(r.body["online"], 1);
}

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

TEST_F(ServerTest, CrashReportsAreTakenWithOrWithoutASession) {
    const json report = {{"message", "TypeError: x is undefined"},
                         {"stack", nullptr},
                         {"fatal", false},
                         {"source", "global"},
                         {"platform", "web"},
                         {"appVersion", "1.1.0"}};
    EXPECT_EQ(raw_call("POST", "/api/crash-reports", report.dump(), {}).status, 201);
    EXPECT_EQ(raw_call("POST", "/api/crash-reports", report.dump(),
                       {{"Authorization", "Bearer " + std::string(64, 'f')}})
                  .status,
              201);
    const Account a = sign_up("crash@example.com");
    EXPECT_EQ(call("POST", "/api/crash-reports", report, a.token).status, 201);
    auto c = backend->pool.acquire();
    auto st = c->prepare("SELECT COUNT(*), COUNT(account_id) FROM crash_reports");
    st.step();
    EXPECT_EQ(st.integer(0), 3);
    EXPECT_EQ(st.integer(1), 1);
}

TEST_F(ServerTest, AdmissionListsAndCutoffStatuses) {
    Res r = call("GET", "/api/admission/universities?state=Ogun");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["data"].size(), 6u);
    EXPECT_EQ(call("GET", "/api/admission/universities").body["data"].size(), 60u);
    EXPECT_EQ(call("GET", "/api/admission/universities?limit=500").body["data"].size(), 99u);
    r = call("GET", "/api/admission/universities?q=unilag");
    ASSERT_EQ(r.body["data"].size(), 1u);
    const auto uni = r.body["data"][0]["id"].get<std::int64_t>();
    r = call("GET", "/api/admission/universities/" + std::to_string(uni) + "/courses");
    ASSERT_EQ(r.status, 200);
    ASSERT_FALSE(r.body["data"].empty());
    EXPECT_EQ(call("GET", "/api/admission/universities/5000/courses").status, 404);

    std::set<std::string> statuses;
    auto c = backend->pool.acquire();
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    db::for_each(
        *c,
        "SELECT university_id, course_id FROM university_courses WHERE university_id "
        "<= 3",
        {}, [&](const db::Statement& st) { pairs.emplace_back(st.integer(0), st.integer(1)); });
    for (const auto& [u, k] : pairs) {
        r = call("GET", "/api/admission/cutoff?universityId=" + std::to_string(u) +
                            "&courseId=" + std::to_string(k));
        ASSERT_EQ(r.status, 200);
        const std::string status = r.body["status"];
        statuses.insert(status);
        if (status == "verified") {
            EXPECT_GT(r.body["data"]["jambCutoff"].get<int>(), 0);
            EXPECT_FALSE(r.body["data"]["source"]["name"].get<std::string>().empty());
        } else {
            EXPECT_TRUE(r.body["data"].is_null());
        }
    }
    EXPECT_EQ(statuses, (std::set<std::string>{"verified", "unverified", "unavailable"}));
    EXPECT_EQ(call("GET", "/api/admission/cutoff?universityId=1").status, 400);
}

TEST_F(ServerTest, ActivityIsStoredOnceAndSummarised) {
    const Account a = sign_up("act@example.com");
    const json events = {{"events",
                          {{{"kind", "pdf"},
                            {"itemId", "doc-1"},
                            {"title", "Optics notes"},
                            {"seconds", 600},
                            {"position", 4},
                            {"total", 10},
                            {"progress", 0.4},
                            {"at", iso_time(system_now_ms())}},
                           {{"kind", "flashcards"},
                            {"itemId", "deck"},
                            {"title", "Flashcards"},
                            {"seconds", 120},
                            {"count", 12},
                            {"at", iso_time(system_now_ms())}}}}};
    Res r = call("POST", "/api/activity", events, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    r = call("POST", "/api/activity", events, a.token);  // the same batch again
    EXPECT_EQ(r.body["stored"], 0);
    r = call("GET", "/api/activity/progress", nullptr, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["pdf"]["items"], 1);
    EXPECT_EQ(r.body["pdf"]["minutes"], 10);
    EXPECT_EQ(r.body["flashcards"]["count"], 12);
    EXPECT_EQ(r.body["streak"]["current"], 1);
    EXPECT_EQ(r.body["week"]["days"].size(), 7u);
    r = call("GET", "/api/activity/resume", nullptr, a.token);
    ASSERT_EQ(r.body["items"].size(), 1u);
    EXPECT_EQ(r.body["items"][0]["itemId"], "doc-1");
}

TEST_F(ServerTest, BankPicturesAndRemoteSettingsAreServed) {
    const Res media = call("GET", "/media/food-chain.svg");
    EXPECT_EQ(media.status, 200);
    EXPECT_EQ(media.raw.rfind("<svg", 0), 0u);
    EXPECT_EQ(call("GET", "/api/settings/desktop-release").body["enabled"], false);
    // The report chat number is the configured one, not the built-in sample.
    for (const char* path : {"/api/settings/question-reports", "/settings/question-reports"}) {
        const Res report = call("GET", path);
        EXPECT_EQ(report.status, 200) << path;
        EXPECT_EQ(report.body["whatsappNumber"], "2348055501234") << path;
    }
    const Res years = call("GET", "/api/questions/available-years?subjectIds=1,2,2,77");
    ASSERT_EQ(years.body.size(), 2u);
    EXPECT_EQ(years.body[0]["years"], json({2023, 2022, 2021}));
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
    const std::string wrong = code == "000000" ? "111111" : "000000";
    std::vector<std::thread> threads;
    std::atomic<int> refused_with_tries_left{0};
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
    EXPECT_EQ(refused_with_tries_left.load(), 4);
    EXPECT_EQ(call("POST", "/api/auth/verify", {{"email", "cy@example.com"}, {"otp", code}}).status,
              429);

    // Eight submissions of one quiz at once: one is marked, the others are refused.
    const Account a = sign_up("race@example.com");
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
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(refused.load(), 7);
    auto c = backend->pool.acquire();
    auto st = c->prepare("SELECT COUNT(*) FROM quiz_subjects");
    st.step();
    EXPECT_EQ(st.integer(0), 1);
}
