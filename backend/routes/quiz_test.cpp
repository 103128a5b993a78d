// Quiz start, submission and offline sync, over HTTP.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "server_fixture.hpp"

// Each subject gets year 2022 and paper 1 merged in. The first id is sent as the string "1", and
// the start must still accept it, since four groups and 60 + 40 + 40 + 40 = 180 questions are
// expected.
TEST_F(ServerTest, ExamStartCarriesNoAnswersAndPracticeDoes) {
    const Account a = sign_up("exam@example.com");
    // One year's paper of four subjects is a whole mock exam.
    const json one_paper = {{"year", 2022}, {"paperModel", 1}};
    json subjects = {{{"subjectId", "1"}, {"numberOfQuestions", 60}},
                     {{"subjectId", 2}, {"numberOfQuestions", 40}},
                     {{"subjectId", 3}, {"numberOfQuestions", 40}},
                     {{"subjectId", 4}, {"numberOfQuestions", 40}}};
    for (auto& subject : subjects) {
        subject.update(one_paper);
    }
    // Exam mode carries a duration of 120 minutes. The reply gives its id under both "id" and
    // "_id".
    const json exam = start(a.token, "exam", subjects);
    EXPECT_EQ(exam["totalQuestions"], 180);
    EXPECT_EQ(exam["durationInMinutes"], 120);
    EXPECT_EQ(exam["id"], exam["_id"]);
    ASSERT_EQ(exam["groupedQuestions"].size(), 4u);
    // A set of 180 ids shows that no question is repeated within or across the groups.
    std::set<std::int64_t> ids;
    for (const auto& g : exam["groupedQuestions"]) {
        for (const auto& q : g["questions"]) {
            ids.insert(q["id"].get<std::int64_t>());
            EXPECT_EQ(q["year"], 2022);
            EXPECT_FALSE(q.contains("correctOption"));
            EXPECT_FALSE(q.contains("explanation"));
            for (const auto& o : q["options"]) {
                EXPECT_FALSE(o.contains("isCorrect"));
            }
        }
    }
    EXPECT_EQ(ids.size(), 180u);
    // A search of the whole printed reply catches "isCorrect" at any depth, not only where the
    // loops above look.
    const std::string text = exam.dump();
    EXPECT_EQ(text.find("isCorrect"), std::string::npos);

    // Practice keeps the year and paper filter (2023, paper 1) and has no duration. Each question
    // carries its correct option and a non-empty explanation.
    const json practice =
        start(a.token, "practice",
              {{{"subjectId", 2}, {"year", 2023}, {"paperModel", 1}, {"numberOfQuestions", 5}}});
    EXPECT_TRUE(practice["durationInMinutes"].is_null());
    for (const auto& q : practice["groupedQuestions"][0]["questions"]) {
        EXPECT_EQ(q["year"], 2023);
        EXPECT_EQ(q["paperModel"], 1);
        EXPECT_TRUE(q.contains("correctOption"));
        EXPECT_FALSE(q.value("explanation", "").empty());
    }
}

// Subject 5 (Biology in the results) gets 4 questions and subject 6 gets 2. Each is answered by
// option text, and a second submission of the same quiz is refused.
TEST_F(ServerTest, SubmissionMarksByOptionTextAndOnlyOnce) {
    const Account a = sign_up("mark@example.com");
    const json quiz = start(a.token, "practice",
                            {{{"subjectId", 5}, {"numberOfQuestions", 4}},
                             {{"subjectId", 6}, {"numberOfQuestions", 2}}});
    const auto& bio = quiz["groupedQuestions"][0]["questions"];
    const auto& eco = quiz["groupedQuestions"][1]["questions"];
    // The correct letter minus 'a' gives the option index, so "c" is 2. wrong_text takes the next
    // option modulo 4, which assumes four options per question.
    auto right_text = [](const json& q) {
        const int i = q["correctOption"].get<std::string>()[0] - 'a';
        return q["options"][i]["text"].get<std::string>();
    };
    auto wrong_text = [](const json& q) {
        const int i = q["correctOption"].get<std::string>()[0] - 'a';
        return q["options"][(i + 1) % 4]["text"].get<std::string>();
    };
    // Upper-cased and padded with blanks, the right text must still count as right.
    std::string upper = right_text(bio[1]);
    for (char& ch : upper) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    // Keys are the question ids printed as JSON numbers, e.g. 123 becomes "123". Traced: Biology
    // answers right, right, wrong and none, which is 2 of 4; the other subject answers right and
    // none, which is 1 of 2. In total that is 3 of 6 = 50% in 40 + 20 = 60 seconds. The answer
    // keyed "999999" is ignored.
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
    // Entry 3 is bio[3], the question left unanswered, so its answer is null.
    EXPECT_TRUE(result["detailedResults"][3]["userAnswer"].is_null());

    // Even an empty resubmission is refused with 409, and nothing is counted again.
    r = call("POST", path, {{"answers", json::object()}}, a.token);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.body["code"], "QUIZ_ALREADY_SUBMITTED");

    // The single marked quiz is all the dashboard holds: average 50, and 3 correct answers in the
    // last session.
    r = call("GET", "/api/stats/user-dashboard", nullptr, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_DOUBLE_EQ(r.body["avgScore"].get<double>(), 50.0);
    EXPECT_EQ(r.body["lastSession"]["correctAnswers"], 3);
}

// A session marked on the device counts once per clientQuizId, whether it is repeated within one
// request or sent again later. A session naming a question outside its subjects is refused for
// good, and the others in the same request are still taken.
TEST_F(ServerTest, OfflineResultsAreCountedOncePerClientId) {
    const Account a = sign_up("sync@example.com");
    // Questions of an offline pack, answered on the device.
    Res pack = call("GET", "/api/questions/offline-pack/2", nullptr, a.token);
    ASSERT_EQ(pack.status, 200);
    EXPECT_EQ(pack.body["count"], pack.body["questions"].size());
    const auto& qs = pack.body["questions"];
    json answers = json::object();
    json ids = json::array();
    // Three right, one wrong, one left unanswered.
    for (int i = 0; i < 5; ++i) {
        const auto& q = qs[i];
        ids.push_back(q["id"]);
        const int right = q["answer"].get<std::string>()[0] - 'a';
        if (i < 4) {
            answers[q["id"].dump()] = q["options"][i < 3 ? right : (right + 1) % 4]["text"];
        }
    }
    const json session = {
        {"clientQuizId", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"mode", "exam"},
        {"subjects", {{{"subjectId", 2}, {"year", nullptr}, {"numberOfQuestions", 5}}}},
        {"questions", ids},
        {"answers", answers},
        {"startedAt", "2026-01-01T10:00:00.000Z"},
        {"endedAt", "2026-01-01T10:20:00.000Z"},
        {"durationInMinutes", 20},
        {"timeSpentPerSubject", {{"2", 600}}}};
    // A copy of the session under another client id, with question 1 (from another subject) among
    // its questions.
    json foreign = session;
    foreign["clientQuizId"] = "other";
    foreign["questions"] = {qs[0]["id"], 1};  // question 1 is English, not in its subjects
    // The session is sent twice along with `foreign`: two results come back sharing one quiz id,
    // and one session is rejected.
    Res r = call("POST", "/api/quiz/sync", {{"sessions", {session, session, foreign}}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_EQ(r.body["results"].size(), 2u);
    // 3 right out of 5. The wrong answer still counts as answered, so 4 are answered.
    EXPECT_EQ(r.body["results"][0]["result"]["totalScore"], 3);
    EXPECT_EQ(r.body["results"][0]["result"]["subjectResults"][0]["answered"], 4);
    EXPECT_EQ(r.body["results"][1]["quizId"], r.body["results"][0]["quizId"]);
    ASSERT_EQ(r.body["rejected"].size(), 1u);
    EXPECT_EQ(r.body["rejected"][0]["clientQuizId"], "other");
    EXPECT_EQ(r.body["rejected"][0]["permanent"], true);
    // Sending the session again returns its result without adding a quiz: quizzesTaken stays 1,
    // and the average is 3 / 5 = 60.
    r = call("POST", "/api/quiz/sync", {{"sessions", {session}}}, a.token);
    EXPECT_EQ(r.body["results"].size(), 1u);
    r = call("GET", "/api/stats/user-dashboard", nullptr, a.token);
    EXPECT_EQ(r.body["quizzesTaken"], 1);
    EXPECT_DOUBLE_EQ(r.body["avgScore"].get<double>(), 60.0);
    // The answered count is stored with the synced result, not only sent back.
    r = call("GET", "/api/stats/subject-performance", nullptr, a.token);
    EXPECT_EQ(r.body["overall"]["questionsAnswered"], 4);
}

// Whole minutes from 0 to 600 are taken; negative, over 600, fractional or string values are
// refused. The start answers 201 or 400, and the sync returns either a result or a rejection.
TEST_F(ServerTest, DurationsAreCheckedAlikeAtStartAndInSync) {
    const Account a = sign_up("length@example.com");
    const Res pack = call("GET", "/api/questions/offline-pack/2", nullptr, a.token);
    ASSERT_EQ(pack.status, 200);
    const json question = pack.body["questions"][0]["id"];
    const std::vector<std::pair<json, bool>> cases = {
        {0, true},    {600, true},  {45, true},    {-1, false},
        {601, false}, {1e9, false}, {30.5, false}, {"45", false},
    };
    int n = 0;
    for (const auto& [minutes, fine] : cases) {
        const Res started = call("POST", "/api/quiz/start",
                                 {{"mode", "exam"},
                                  {"durationInMinutes", minutes},
                                  {"subjects", {{{"subjectId", 2}, {"numberOfQuestions", 1}}}}},
                                 a.token);
        EXPECT_EQ(started.status, fine ? 201 : 400) << minutes;
        // Each case has its own client id (length-1, length-2, …), so no sync counts as a repeat
        // of an earlier one. The session carries only the fields this check needs.
        const json session = {{"clientQuizId", "length-" + std::to_string(++n)},
                              {"mode", "exam"},
                              {"subjects", {{{"subjectId", 2}}}},
                              {"questions", {question}},
                              {"answers", json::object()},
                              {"durationInMinutes", minutes}};
        const Res synced = call("POST", "/api/quiz/sync", {{"sessions", {session}}}, a.token);
        ASSERT_EQ(synced.status, 200) << synced.raw;
        EXPECT_EQ(synced.body["results"].size(), fine ? 1u : 0u) << minutes;
        if (!fine) {
            ASSERT_EQ(synced.body["rejected"].size(), 1u) << minutes;
            // The same refusal both ways, naming the field.
            const json& refusal = synced.body["rejected"][0];
            EXPECT_EQ(refusal["field"], "durationInMinutes") << refusal;
            EXPECT_EQ(started.body["field"], "durationInMinutes") << started.raw;
            // The start and the sync must give word for word the same message for the same bad
            // duration.
            EXPECT_EQ(refusal["message"], started.body["message"]) << minutes;
        }
    }
}

// A quiz started here and marked on the device (its submission found no network, or its reply
// was lost) syncs as that same quiz, never as a second one.
TEST_F(ServerTest, AStartedQuizMarkedOnTheDeviceSyncsAsItself) {
    // A second account checks that one account's quiz id never attaches to the other's results.
    const Account a = sign_up("device@example.com");
    const Account b = sign_up("other@example.com");
    // The device's outbox entry for a started quiz, the first `right` answered rightly.
    auto entry = [](const json& quiz, const std::string& client_id, int right) {
        json ids = json::array();
        json answers = json::object();
        int n = 0;
        for (const auto& q : quiz["groupedQuestions"][0]["questions"]) {
            ids.push_back(q["id"]);
            const int at = q["correctOption"].get<std::string>()[0] - 'a';
            answers[q["id"].dump()] = q["options"][n++ < right ? at : (at + 1) % 4]["text"];
        }
        return json{{"clientQuizId", client_id},
                    {"quizId", quiz["id"]},
                    {"mode", "practice"},
                    {"subjects", {{{"subjectId", 2}, {"year", nullptr}, {"numberOfQuestions", 4}}}},
                    {"questions", ids},
                    {"answers", answers},
                    {"endedAt", "2026-01-01T10:20:00.000Z"},
                    {"timeSpentPerSubject", {{"2", 120}}}};
    };
    // Posts a list holding one session and expects 200 whatever happens to the session.
    auto sync = [&](const Account& who, const json& session) {
        const Res r = call("POST", "/api/quiz/sync", {{"sessions", {session}}}, who.token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    };
    auto taken = [&](const Account& who) {
        return call("GET", "/api/stats/user-dashboard", nullptr, who.token).body["quizzesTaken"];
    };
    // Submits with no answers; only the status matters to the checks that use it.
    auto submit = [&](const Account& who, const json& quiz) {
        return call("POST", "/api/quiz/" + quiz["id"].get<std::string>() + "/submit",
                    {{"answers", json::object()}}, who.token);
    };
    const json subjects = {{{"subjectId", 2}, {"numberOfQuestions", 4}}};

    // Submitted, but the reply was lost: the device's copy is taken, and counted once.
    const json submitted = start(a.token, "practice", subjects);
    const json sent = entry(submitted, "device-1", 3);
    ASSERT_EQ(call("POST", "/api/quiz/" + submitted["id"].get<std::string>() + "/submit",
                   {{"answers", sent["answers"]}}, a.token)
                  .status,
              200);
    json r = sync(a, sent);
    ASSERT_EQ(r["results"].size(), 1u) << r;
    EXPECT_EQ(r["results"][0]["quizId"], submitted["id"]);
    EXPECT_EQ(r["results"][0]["duplicate"], true);
    EXPECT_EQ(r["results"][0]["result"]["totalScore"], 3);
    EXPECT_EQ(taken(a), 1);

    // Never submitted: the synced result marks that quiz, which is then closed to a submission.
    const json open = start(a.token, "practice", subjects);
    r = sync(a, entry(open, "device-2", 2));
    ASSERT_EQ(r["results"].size(), 1u) << r;
    EXPECT_EQ(r["results"][0]["quizId"], open["id"]);
    EXPECT_FALSE(r["results"][0].contains("duplicate"));
    EXPECT_EQ(r["results"][0]["result"]["totalScore"], 2);
    EXPECT_EQ(r["results"][0]["result"]["totalTimeSpentSeconds"], 120);
    EXPECT_EQ(submit(a, open).status, 409);
    EXPECT_EQ(taken(a), 2);
    // Sent again, by its client id, it is still that one quiz.
    r = sync(a, entry(open, "device-2", 2));
    EXPECT_EQ(r["results"][0]["quizId"], open["id"]);
    EXPECT_EQ(r["results"][0]["duplicate"], true);
    EXPECT_EQ(taken(a), 2);

    // Another account's quiz id never attaches: the result is a quiz of the sender's own.
    const json theirs = start(b.token, "practice", subjects);
    r = sync(a, entry(theirs, "device-3", 4));
    ASSERT_EQ(r["results"].size(), 1u) << r;
    EXPECT_NE(r["results"][0]["quizId"], theirs["id"]);
    EXPECT_EQ(r["results"][0]["result"]["totalScore"], 4);
    EXPECT_EQ(taken(a), 3);
    EXPECT_EQ(submit(b, theirs).status, 200);
    EXPECT_EQ(taken(b), 1);

    // A quiz id that is a number rather than text is refused, naming the field, and nothing is
    // counted.
    json odd = entry(open, "device-4", 1);
    odd["quizId"] = 7;
    r = sync(a, odd);
    ASSERT_EQ(r["rejected"].size(), 1u) << r;
    EXPECT_EQ(r["rejected"][0]["field"], "quizId");
    EXPECT_EQ(r["rejected"][0]["message"],
              "We couldn't read the quiz. Please update Mentorvale and try again.");
    EXPECT_EQ(taken(a), 3);
}

namespace {

// The server's folder on a small disk of its own (a memory file system, in a mount namespace of
// this process's), which the test fills. Skipped where this process may not mount one.
class FullDiskTest : public ServerTest {
  protected:
    // Set only once both mounts succeed, so TearDown stops the server and unmounts only when SetUp
    // got that far.
    bool mounted = false;

    // The folder is created before it is mounted over. unshare gives this process its own mount
    // namespace, and marking "/" recursively private keeps the 48 MiB tmpfs from showing outside
    // it. If any step fails, the test is skipped. The server is started here on a database inside
    // the mounted folder.
    void SetUp() override {
        fs::create_directories(dir);
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=48m") != 0) {
            GTEST_SKIP() << "cannot mount a small disk here: " << std::strerror(errno);
        }
        mounted = true;
        start(dir / "test.db");
    }
    // The server stops before the unmount so its files on the tmpfs are no longer in use;
    // MNT_DETACH detaches it even if something still holds it. remove_all then clears the folder
    // underneath.
    void TearDown() override {
        if (mounted) {
            stop();
            umount2(dir.c_str(), MNT_DETACH);
        }
        fs::remove_all(dir);
    }

    // Writes a file until the disk has no room left.
    void fill(const fs::path& file) {
        // O_TRUNC starts the filler empty, and 0600 keeps it to this user.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // 64 KiB blocks fill the disk quickly, and single bytes then take whatever room is left,
        // so the last write fails with ENOSPC.
        const std::string block(64 * 1024, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const std::string byte = "x";
        while (::write(fd, byte.data(), 1) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
};

}  // namespace

TEST_F(FullDiskTest, AFullDiskRefusesAQuizStartInWordsAndLosesNoneItAnswered) {
    const Account a = sign_up("full@example.com");
    const json subjects = {{{"subjectId", 2}, {"numberOfQuestions", 4}}};
    const auto start_quiz = [&] {
        return call("POST", "/api/quiz/start",
                    {{"mode", "practice"}, {"subjects", subjects}, {"durationInMinutes", 120}},
                    a.token);
    };
    // Ids of every start that was answered with 201; each one must later submit successfully.
    std::vector<std::string> answered{start(a.token, "practice", subjects)["id"]};

    fill(dir / "filler");
    // The start log's last page may have room for a few more: those starts are answered, and
    // kept like any other.
    Res r;
    // Up to 200 starts are tried, stopping at the first that is not 201. Those answered before
    // that point are kept like any other.
    for (int i = 0; i < 200; ++i) {
        r = start_quiz();
        if (r.status != 201) {
            break;
        }
        answered.push_back(r.body["quiz"]["id"]);
    }
    // The refusal is 503 with the storage message, its code, and a Retry-After header with the
    // retry seconds.
    EXPECT_EQ(r.status, 503) << r.raw;
    EXPECT_EQ(r.body["message"], kStorageUnavailable);
    EXPECT_EQ(r.body["code"], "STORAGE_UNAVAILABLE");
    const auto retry = r.headers.find("Retry-After");
    ASSERT_NE(retry, r.headers.end());
    EXPECT_EQ(retry->second, std::to_string(kStorageRetrySeconds));
    EXPECT_EQ(call("GET", "/api/subjects").status, 200) << "what is stored can still be read";
    {
        // The log is read under log_mutex, the lock that guards it, and must hold a line naming
        // the failed start route.
        std::lock_guard lock(log_mutex);
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.find("storage failed while answering POST /api/quiz/start") !=
                   std::string::npos;
        }));
    }

    // Room again: starts are answered, and every quiz answered for is there, across a restart.
    fs::remove(dir / "filler");
    // With the filler removed there is room again, so a start succeeds.
    r = start_quiz();
    ASSERT_EQ(r.status, 201) << r.raw;
    answered.push_back(r.body["quiz"]["id"]);
    // Restarting on the same database file checks that every quiz answered with 201 is still
    // there: each one must submit with 200.
    stop();
    start(dir / "test.db");
    for (const auto& id : answered) {
        r = call("POST", "/api/quiz/" + id + "/submit", {{"answers", json::object()}}, a.token);
        EXPECT_EQ(r.status, 200) << id << " " << r.raw;
    }
}
