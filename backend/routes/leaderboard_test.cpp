// The leaderboards, from quizzes students actually submitted.
#include "server_fixture.hpp"

namespace {

// Each helper works through the running server: sit submits a real quiz, board and ids read the
// leaderboard, duel_won writes a finished duel straight into the database, and id_of reads an
// account's id off its own row.
class LeaderboardTest : public ServerTest {
  protected:
    // One practice quiz of ten Mathematics questions, `right` of them answered correctly.
    void sit(const std::string& token, int right) {
        const json quiz = start(token, "practice", {{{"subjectId", 2}, {"numberOfQuestions", 10}}});
        json answers = json::object();
        for (int i = 0; i < 10; ++i) {
            const auto& q = quiz["groupedQuestions"][0]["questions"][i];
            // correctOption is a letter, so subtracting 'a' gives the option's index: "c" becomes
            // 2.
            const int correct = q["correctOption"].get<std::string>()[0] - 'a';
            // Answers are keyed by the question id as dump() prints it. The first `right`
            // questions get the correct option and the rest get the next one round four, so a
            // correct index of 3 gives a wrong pick of 0.
            answers[q["id"].dump()] = q["options"][i < right ? correct : (correct + 1) % 4]["text"];
        }
        const Res r = call("POST", "/api/quiz/" + quiz["id"].get<std::string>() + "/submit",
                           {{"answers", answers}}, token);
        // A failing ASSERT here ends only this helper, so the test goes on with one quiz fewer.
        ASSERT_EQ(r.status, 200) << r.raw;
    }

    json board(const std::string& token, const std::string& query) {
        const Res r = call("GET", "/api/leaderboard?" + query, nullptr, token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }

    static std::vector<std::int64_t> ids(const json& b) {
        std::vector<std::int64_t> out;
        for (const auto& e : b["entries"]) {
            out.push_back(e["userId"].get<std::int64_t>());
        }
        return out;
    }

    // A finished duel `winner` won against `loser`, ended `ago_ms` before now.
    void duel_won(std::int64_t winner, std::int64_t loser, std::int64_t ago_ms) {
        auto c = backend->pool.acquire();
        const std::int64_t at = system_now_ms() - ago_ms;
        // Every timestamp is the same instant, so the duel lands on one study day whichever of
        // ended_at, starts_at or created_at the board takes; the winner sits as host.
        db::execute(*c,
                    "INSERT INTO duels (subject_id, friend, status, host_id, guest_id, questions, "
                    "created_at, expires_at, starts_at, host_seen_at, winner_id, ended_at) VALUES "
                    "(2, 1, 'finished', ?, ?, '[]', ?, ?, ?, ?, ?, ?)",
                    {winner, loser, at, at, at, at, winner, at});
    }

    // This works only once the account has submitted a quiz or won a duel, since currentUser is
    // null otherwise and get would throw.
    std::int64_t id_of(const std::string& token) {
        const Res r = call("GET", "/api/leaderboard?period=all&sort=points", nullptr, token);
        return r.body["currentUser"]["userId"].get<std::int64_t>();
    }
};

}  // namespace

TEST_F(LeaderboardTest, PointsCountRightAnswersAndTheAverageBoardNeedsThreeQuizzes) {
    const Account ada = sign_up("ada@example.com");
    const Account bola = sign_up("bola@example.com");
    const Account chi = sign_up("chi@example.com");
    // Ada: three steady quizzes (60 %, 70 %, 80 %: 21 right). Bola: two strong ones (18 right).
    sit(ada.token, 6);
    sit(ada.token, 7);
    sit(ada.token, 8);
    sit(bola.token, 9);
    sit(bola.token, 9);
    // Chi started a quiz and never submitted it: not on any board.
    start(chi.token, "practice", {{{"subjectId", 2}, {"numberOfQuestions", 5}}});
    const auto a = id_of(ada.token);
    const auto b = id_of(bola.token);

    // Ada's 21 points beat Bola's 18, so Bola, who asks, is second, and only her row is marked as
    // the caller.
    const json points = board(bola.token, "period=week&sort=points");
    EXPECT_EQ(points["sort"], "points");
    EXPECT_EQ(ids(points), (std::vector<std::int64_t>{a, b}));
    EXPECT_EQ(points["rankedStudents"], 2);
    EXPECT_EQ(points["entries"][0]["points"], 21);
    EXPECT_EQ(points["entries"][0]["correctAnswers"], 21);
    EXPECT_EQ(points["entries"][0]["averageScore"], 70.0);
    EXPECT_EQ(points["entries"][0]["quizzesTaken"], 3);
    EXPECT_EQ(points["entries"][0]["duelWins"], 0);
    EXPECT_EQ(points["entries"][0]["isCurrentUser"], false);
    EXPECT_EQ(points["entries"][1]["isCurrentUser"], true);
    EXPECT_EQ(points["currentUser"]["rank"], 2);
    EXPECT_EQ(points["points"], (json{{"perCorrectAnswer", 1}, {"perDuelWin", 5}}));

    // Bola's 90 % average does not rank on two quizzes.
    const json average = board(bola.token, "period=week&sort=average");
    // With only Ada ranked, Bola, who asks, gets no row of her own either.
    EXPECT_EQ(ids(average), (std::vector<std::int64_t>{a}));
    EXPECT_TRUE(average["currentUser"].is_null());
    EXPECT_EQ(board(chi.token, "sort=points")["currentUser"], nullptr);

    sit(bola.token, 3);  // 70 % over three, level with Ada; the longer record breaks the tie
    sit(ada.token, 7);   // Ada's fourth: 70 % over four
    // Bola has 90 + 90 + 30 over three, which is 70.0. Ada has 60 + 70 + 80 + 70 over four, also
    // 70.0. The level averages go to the four quizzes.
    EXPECT_EQ(ids(board(ada.token, "sort=average")), (std::vector<std::int64_t>{a, b}));
    EXPECT_EQ(ids(board(ada.token, "sort=average&limit=1")), (std::vector<std::int64_t>{a}));
    // limit=1 shows only Ada, yet Bola's own row still carries her rank 2.
    EXPECT_EQ(board(bola.token, "sort=average&limit=1")["currentUser"]["rank"], 2);
}

TEST_F(LeaderboardTest, PeriodsCountOnlyTheirOwnQuizzes) {
    const Account ada = sign_up("ada@example.com");
    const Account bola = sign_up("bola@example.com");
    // Bola's quizzes were forty days ago: before this week and this month, whatever today is.
    offset = -40 * kDayMs;
    // Two perfect quizzes are sat while the offset is forty days back.
    sit(bola.token, 10);
    sit(bola.token, 10);
    offset = 0;
    sit(ada.token, 2);
    const auto a = id_of(ada.token);
    const auto b = id_of(bola.token);

    EXPECT_EQ(ids(board(ada.token, "period=week")), (std::vector<std::int64_t>{a}));
    EXPECT_EQ(ids(board(ada.token, "period=month")), (std::vector<std::int64_t>{a}));
    // For all time, Bola's 20 points lead Ada's 2.
    EXPECT_EQ(ids(board(ada.token, "period=all")), (std::vector<std::int64_t>{b, a}));
    // Bola has nothing this week, so she gets no row of her own.
    EXPECT_EQ(board(bola.token, "period=week")["currentUser"], nullptr);
}

TEST_F(LeaderboardTest, DuelWinsEarnPointsInTheirPeriod) {
    const Account ada = sign_up("ada@example.com");
    const Account bola = sign_up("bola@example.com");
    sit(ada.token, 8);
    sit(bola.token, 1);
    const auto a = id_of(ada.token);
    const auto b = id_of(bola.token);
    // Two wins this week overtake Ada's 8 right answers; one forty days ago counts for all time.
    duel_won(b, a, 0);
    duel_won(b, a, 1000);
    duel_won(b, a, 40 * kDayMs);

    const json week = board(ada.token, "period=week&sort=points");
    EXPECT_EQ(ids(week), (std::vector<std::int64_t>{b, a}));
    EXPECT_EQ(week["entries"][0]["duelWins"], 2);
    // Bola has 1 right answer plus 2 wins at 5 each, which is 11, ahead of Ada's 8.
    EXPECT_EQ(week["entries"][0]["points"], 11);
    // All time adds the older win: 1 + 3 × 5 = 16.
    EXPECT_EQ(board(ada.token, "period=all&sort=points")["entries"][0]["points"], 16);
    // A loss is worth nothing; duels alone never make an average.
    EXPECT_EQ(week["entries"][1]["points"], 8);
    // One quiz each is below the three the average board needs, so the board is empty.
    EXPECT_EQ(board(ada.token, "period=all&sort=average")["entries"], json::array());
}

TEST_F(LeaderboardTest, RefusesStrangersAndUnknownChoices) {
    const Account ada = sign_up("ada@example.com");
    EXPECT_EQ(call("GET", "/api/leaderboard").status, 401);
    // An unknown period, an unknown sort, a limit below 1 and a limit that is no number each give
    // 400.
    for (const char* query : {"period=year", "sort=speed", "limit=0", "limit=ten"}) {
        EXPECT_EQ(call("GET", std::string("/api/leaderboard?") + query, nullptr, ada.token).status,
                  400)
            << query;
    }
    // An empty query falls back to this week ranked by points; Ada has no quizzes, so there are no
    // entries.
    const json empty = board(ada.token, "");
    EXPECT_EQ(empty["entries"], json::array());
    EXPECT_EQ(empty["period"], "week");
    EXPECT_EQ(empty["sort"], "points");
}
