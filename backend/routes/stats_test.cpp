// The dashboard and the subject-by-subject performance, from real submitted quizzes.
#include <chrono>

#include "server_fixture.hpp"

namespace {

// One subject within a quiz: the questions asked, how many of them are answered rightly, and how
// many are answered at all.
struct Sitting {
    int subject;
    int asked;
    int right;
    int answered = -1;  // the first this many questions; every one when negative
};

class StatsTest : public ServerTest {
  protected:
    // Starts a practice quiz over the subjects and submits it with `right` questions of each
    // answered correctly and the rest of those answered wrongly.
    void sit(const std::string& token, const std::vector<Sitting>& sittings) {
        json subjects = json::array();
        for (const auto& s : sittings) {
            subjects.push_back({{"subjectId", s.subject}, {"numberOfQuestions", s.asked}});
        }
        // The checks below assume the groups of groupedQuestions come back in the order the
        // subjects were requested.
        const json quiz = start(token, "practice", subjects);
        json answers = json::object();
        for (std::size_t g = 0; g < sittings.size(); ++g) {
            const auto& questions = quiz["groupedQuestions"][g]["questions"];
            ASSERT_EQ(questions.size(), static_cast<std::size_t>(sittings[g].asked));
            const int answered =
                sittings[g].answered < 0 ? sittings[g].asked : sittings[g].answered;
            // Questions past `answered` are left out of the answers and so count as blanks.
            for (int i = 0; i < answered; ++i) {
                const auto& q = questions[i];
                // correctOption is a letter, turned into an index from 'a'. A wrong choice is the
                // option after the right one, wrapping after the fourth, so it differs from the
                // right one when a question has four options.
                const int right = q["correctOption"].get<std::string>()[0] - 'a';
                const int chosen = i < sittings[g].right ? right : (right + 1) % 4;
                // Answers are keyed by the question id's JSON text and carry the chosen option's
                // text, not its letter.
                answers[q["id"].dump()] = q["options"][chosen]["text"];
            }
        }
        const Res r = call("POST", "/api/quiz/" + quiz["id"].get<std::string>() + "/submit",
                           {{"answers", answers}}, token);
        ASSERT_EQ(r.status, 200) << r.raw;
    }

    json performance(const std::string& token) {
        return get("/api/stats/subject-performance", token);
    }

    // A wrong status is reported without stopping, and the body is still returned so the caller's
    // own checks run.
    json get(const std::string& path, const std::string& token) {
        const Res r = call("GET", path, nullptr, token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }

    // The dashboard's week day that is today.
    static json today_of(const json& dashboard) {
        for (const auto& d : dashboard["week"]["days"]) {
            if (d["isToday"] == true) {
                return d;
            }
        }
        return nullptr;
    }
};

}  // namespace

// Mathematics is 5 + 7 + 9 = 21 of 30, or 70 %. Physics is 8 of 10, or 80 %. Overall is 29 of 40,
// or 72.5 %. Mathematics, the lower, is listed first. Its trend delta is 90 less the mean 60 of 50
// and 70.
TEST_F(StatsTest, PerformanceIsEverySubjectWeakestFirstFromTheCallersOwnQuizzes) {
    const Account ada = sign_up("ada@example.com");
    const Account bola = sign_up("bola@example.com");
    // Mathematics three times (50 %, 70 %, 90 %), Physics once (80 %), in the first quiz.
    sit(ada.token, {{2, 10, 5}, {3, 10, 8}});
    sit(ada.token, {{2, 10, 7}});
    sit(ada.token, {{2, 10, 9}});
    // Another account's results and an unsubmitted quiz of the caller's count for nothing.
    sit(bola.token, {{2, 10, 0}, {5, 10, 10}});
    // Started but never submitted, so submitted_at stays null and subject 4 never appears.
    start(ada.token, "practice", {{{"subjectId", 4}, {"numberOfQuestions", 5}}});

    const json p = performance(ada.token);
    ASSERT_EQ(p["subjects"].size(), 2u) << p.dump();
    const json& maths = p["subjects"][0];
    EXPECT_EQ(maths["name"], "Mathematics");
    EXPECT_EQ(maths["id"], 2);
    EXPECT_DOUBLE_EQ(maths["accuracy"].get<double>(), 70.0);
    EXPECT_EQ(maths["questionsAnswered"], 30);
    EXPECT_EQ(maths["attempts"], 3);
    EXPECT_EQ(maths["marksLost"], 30);
    EXPECT_EQ(maths["history"], json::parse(R"([{"accuracy":50.0},{"accuracy":70.0},
                                                {"accuracy":90.0}])"));
    EXPECT_DOUBLE_EQ(maths["bestAccuracy"].get<double>(), 90.0);
    EXPECT_EQ(maths["trend"], "up");
    EXPECT_EQ(maths["trendDelta"], 30);  // 90 against the mean of 50 and 70

    const json& physics = p["subjects"][1];
    EXPECT_EQ(physics["name"], "Physics");
    EXPECT_EQ(physics["attempts"], 1);
    EXPECT_EQ(physics["marksLost"], 20);
    EXPECT_TRUE(physics["trend"].is_null());
    EXPECT_EQ(physics["trendDelta"], 0);
    EXPECT_EQ(physics["history"].size(), 1u);

    // testsTaken is 3: the quizzes are counted, not the four subject papers.
    EXPECT_EQ(p["overall"], json::parse(R"({"accuracy": 72.5, "correctAnswers": 29,
        "questionsAnswered": 40, "questionsSet": 40, "testsTaken": 3, "subjectsTracked": 2,
        "strongest": "Physics", "weakest": "Mathematics"})"));

    const json other = performance(bola.token);
    EXPECT_EQ(other["overall"]["testsTaken"], 1);
    EXPECT_EQ(other["subjects"][0]["name"], "Mathematics");
    EXPECT_EQ(other["subjects"][0]["marksLost"], 100);
}

// 62 against 60 is a delta of 2, which stays flat because only gaps above 2 turn. 57 against 60 is
// -3 and goes down. 58 against 60 is -2 and stays flat.
TEST_F(StatsTest, TrendComparesTheLastAttemptWithTheMeanBeforeIt) {
    struct Case {
        std::vector<int> accuracies;  // of 100 questions each
        const char* trend;
        int delta;
    };
    const std::vector<Case> cases = {
        {{90, 70, 50}, "down", -30}, {{60, 62}, "flat", 2},   {{60, 57}, "down", -3},
        {{60, 58}, "flat", -2},      {{61, 60, 63}, "up", 3},  // 63 - 60.5 rounds to 3 before it is
                                                               // compared
    };
    int n = 0;
    for (const auto& c : cases) {
        // A separate account per case keeps the attempts of one case out of the next.
        const Account a = sign_up("trend" + std::to_string(++n) + "@example.com");
        for (const int accuracy : c.accuracies) {
            sit(a.token, {{2, 100, accuracy}});
        }
        const json s = performance(a.token)["subjects"][0];
        EXPECT_EQ(s["trend"], c.trend) << n;
        EXPECT_EQ(s["trendDelta"], c.delta) << n;
    }
}

// Chemistry (4) scores 1 to 9 of 10 and Physics (3) scores 9 down to 1. Each totals 45 of 90, or
// 50 %. Chemistry's ninth attempt pushes out its first (10 %), so its history runs from 20 to 90.
// Physics ends at 10 against an earlier mean of 55, so its trend is down.
TEST_F(StatsTest, HistoryHoldsTheLastEightAttemptsAndTiesGoByName) {
    const Account a = sign_up("many@example.com");
    for (int right = 1; right <= 9; ++right) {
        sit(a.token, {{4, 10, right}, {3, 10, 10 - right}});
    }
    const json p = performance(a.token);
    // Chemistry and Physics both stand at 50 %: ordered by name, the first is the strongest too.
    ASSERT_EQ(p["subjects"].size(), 2u);
    EXPECT_EQ(p["subjects"][0]["name"], "Chemistry");
    EXPECT_EQ(p["overall"]["strongest"], "Chemistry");
    EXPECT_EQ(p["overall"]["weakest"], "Chemistry");
    const json& chemistry = p["subjects"][0];
    EXPECT_EQ(chemistry["attempts"], 9);
    ASSERT_EQ(chemistry["history"].size(), 8u);
    EXPECT_DOUBLE_EQ(chemistry["history"][0]["accuracy"].get<double>(), 20.0);
    EXPECT_DOUBLE_EQ(chemistry["history"][7]["accuracy"].get<double>(), 90.0);
    EXPECT_DOUBLE_EQ(chemistry["bestAccuracy"].get<double>(), 90.0);
    EXPECT_DOUBLE_EQ(p["subjects"][1]["bestAccuracy"].get<double>(), 90.0);  // its first
    EXPECT_EQ(p["subjects"][1]["trend"], "down");
}

// Without submitted quizzes the lists are empty and strongest and weakest are null rather than
// absent.
TEST_F(StatsTest, ANewAccountHasNoSubjectsAndAGuestIsRefused) {
    const Account a = sign_up("new@example.com");
    const json p = performance(a.token);
    EXPECT_EQ(p["subjects"], json::array());
    EXPECT_EQ(p["overall"]["testsTaken"], 0);
    EXPECT_EQ(p["overall"]["subjectsTracked"], 0);
    EXPECT_TRUE(p["overall"]["strongest"].is_null());
    EXPECT_TRUE(p["overall"]["weakest"].is_null());
    for (const char* path : {"/api/stats/subject-performance", "/stats/subject-performance"}) {
        EXPECT_EQ(call("GET", path).status, 401) << path;
    }
}

TEST_F(StatsTest, DashboardCountsTheWeekFromMondayAndTheLastSession) {
    const Account a = sign_up("week@example.com");
    // A negative offset of one day makes the first quiz land yesterday, giving a streak of 2 with
    // today.
    offset = -kDayMs;
    sit(a.token, {{2, 10, 4}});
    offset = 0;
    // Two subjects of ten make 20 questions today. 15 right of 20 is 75 %, which averaged with
    // yesterday's 40 % gives 57.5.
    sit(a.token, {{6, 10, 10}, {5, 10, 5}});

    const Res r = call("GET", "/stats/user-dashboard", nullptr, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    const json& d = r.body;
    EXPECT_EQ(d["studyStreak"]["current"], 2);
    EXPECT_EQ(d["today"]["questionsAnswered"], 20);
    EXPECT_DOUBLE_EQ(d["avgScore"].get<double>(), 57.5);  // 40 % and 75 %
    EXPECT_EQ(d["lastSession"]["mode"], "practice");
    EXPECT_EQ(d["lastSession"]["correctAnswers"], 15);
    EXPECT_EQ(d["lastSession"]["totalQuestions"], 20);
    EXPECT_TRUE(parse_iso_time(d["lastSession"]["endedAt"].get<std::string>()));
    // lastSession lists subjects in paper order (Economics before Biology). The subjects list
    // below goes by ascending id.
    EXPECT_EQ(d["lastSession"]["subjects"],
              json::parse(R"([{"id":6,"name":"Economics"},{"id":5,"name":"Biology"}])"));
    EXPECT_EQ(d["subjects"], json::parse(R"([
        {"id":2,"name":"Mathematics","accuracy":40.0,"questionsAnswered":10},
        {"id":5,"name":"Biology","accuracy":50.0,"questionsAnswered":10},
        {"id":6,"name":"Economics","accuracy":100.0,"questionsAnswered":10}])"));

    // Seven days from a Monday, in West Africa Time; today marked, the days after it future.
    namespace chr = std::chrono;
    using Day = chr::sys_days;
    const json& week = d["week"]["days"];
    ASSERT_EQ(week.size(), 7u);
    // Today is taken as UTC plus one hour cut to whole days, the West Africa Time day the server's
    // study days are expected to use.
    const Day today = chr::floor<chr::days>(
        chr::sys_time<chr::milliseconds>(chr::milliseconds(system_now_ms())) + chr::hours(1));
    int today_at = -1;
    for (std::size_t i = 0; i < 7; ++i) {
        // Each date is a plain day, so midnight UTC is appended before parsing it.
        const auto ms = parse_iso_time(week[i]["date"].get<std::string>() + "T00:00:00Z");
        ASSERT_TRUE(ms) << week[i].dump();
        const Day day =
            chr::floor<chr::days>(chr::sys_time<chr::milliseconds>(chr::milliseconds(*ms)));
        EXPECT_EQ(chr::weekday(day), chr::Monday + chr::days(i)) << i;
        EXPECT_EQ(week[i]["isToday"], day == today) << i;
        EXPECT_EQ(week[i]["isFuture"], day > today) << i;
        if (day == today) {
            today_at = static_cast<int>(i);
        }
    }
    ASSERT_GE(today_at, 0);
    EXPECT_EQ(week[today_at]["questions"], 20);
    // Yesterday is in this week unless today is Monday.
    EXPECT_EQ(d["week"]["daysStudied"], today_at == 0 ? 1 : 2);
    if (today_at > 0) {
        EXPECT_EQ(week[today_at - 1]["questions"], 10);
    }
}

// Three of ten Mathematics questions are answered, one rightly. Questions answered counts 3, while
// accuracy is 1 of the 10 set, or 10 %.
TEST_F(StatsTest, QuestionsAnsweredCountOnlyTheAnsweredOnesAndAccuracyThePaper) {
    const Account a = sign_up("blanks@example.com");
    // Three of ten Mathematics questions answered, one of them rightly.
    sit(a.token, {{2, 10, 1, 3}});

    const json d = get("/api/stats/user-dashboard", a.token);
    EXPECT_EQ(d["today"]["questionsAnswered"], 3);
    EXPECT_EQ(today_of(d)["questions"], 3);
    EXPECT_EQ(d["subjects"], json::parse(R"([
        {"id":2,"name":"Mathematics","accuracy":10.0,"questionsAnswered":3}])"));
    EXPECT_EQ(d["lastSession"]["totalQuestions"], 10);
    EXPECT_EQ(d["lastSession"]["correctAnswers"], 1);

    const json p = performance(a.token);
    ASSERT_EQ(p["subjects"].size(), 1u);
    EXPECT_DOUBLE_EQ(p["subjects"][0]["accuracy"].get<double>(), 10.0);
    EXPECT_EQ(p["subjects"][0]["questionsAnswered"], 3);
    EXPECT_EQ(p["subjects"][0]["questionsSet"], 10);
    EXPECT_EQ(p["subjects"][0]["marksLost"], 90);
    EXPECT_DOUBLE_EQ(p["overall"]["accuracy"].get<double>(), 10.0);
    EXPECT_EQ(p["overall"]["correctAnswers"], 1);
    EXPECT_EQ(p["overall"]["questionsAnswered"], 3);
    // The percentage's own base: 1 right of the 10 set is the 10 %.
    EXPECT_EQ(p["overall"]["questionsSet"], 10);

    EXPECT_EQ(get("/api/activity/progress", a.token)["cbt"]["questions"], 3);
}

// A Physics row inserted without an answered value falls back to its out_of of 10 through
// COALESCE. Today's questions become 3 + 10 = 13, and overall accuracy is 1 + 4 = 5 right of the
// 20 set, or 25 %.
TEST_F(StatsTest, AResultStoredWithoutItsAnsweredCountCountsItsWholePaper) {
    const Account a = sign_up("older@example.com");
    sit(a.token, {{2, 10, 1, 3}});
    {
        // As a database from before answered questions were kept holds it: Physics, 4 of 10.
        auto c = backend->pool.acquire();
        std::int64_t account = 0;
        db::for_each(*c, "SELECT id FROM accounts WHERE email = ?", {a.email},
                     [&](const db::Statement& st) { account = st.integer(0); });
        // submitted_at is thirty seconds ago, so the row counts toward today's totals on the
        // dashboard.
        db::execute(*c,
                    "INSERT INTO quizzes (id, account_id, mode, started_at, submitted_at, score, "
                    "total, percentage, seconds, questions) VALUES ('older', ?, 'practice', ?, ?, "
                    "4, 10, 40, 60, '[]')",
                    {account, system_now_ms() - 60000, system_now_ms() - 30000});
        db::execute(*c,
                    "INSERT INTO quiz_subjects (quiz_id, position, subject_id, score, out_of, "
                    "seconds) VALUES ('older', 0, 3, 4, 10, 60)");
    }

    const json d = get("/api/stats/user-dashboard", a.token);
    EXPECT_EQ(d["today"]["questionsAnswered"], 13);
    EXPECT_EQ(today_of(d)["questions"], 13);
    EXPECT_EQ(d["subjects"], json::parse(R"([
        {"id":2,"name":"Mathematics","accuracy":10.0,"questionsAnswered":3},
        {"id":3,"name":"Physics","accuracy":40.0,"questionsAnswered":10}])"));

    const json p = performance(a.token);
    EXPECT_EQ(p["overall"]["questionsAnswered"], 13);
    EXPECT_EQ(p["overall"]["correctAnswers"], 5);
    EXPECT_DOUBLE_EQ(p["overall"]["accuracy"].get<double>(), 25.0);
    // Mathematics at 10 % sorts before Physics at 40 %, so Physics is the second subject.
    EXPECT_EQ(p["subjects"][1]["name"], "Physics");
    EXPECT_EQ(p["subjects"][1]["questionsAnswered"], 10);

    EXPECT_EQ(get("/api/activity/progress", a.token)["cbt"]["questions"], 13);
}
