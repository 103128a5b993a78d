// The weekly challenge, over HTTP.
#include "server_fixture.hpp"

namespace {

// This week's Monday, 00:00 UTC.
std::int64_t this_monday() {
    // The Unix epoch fell on a Thursday, so four days on is the first Monday, and weeks are
    // counted from that midnight.
    const std::int64_t first = 4 * kDayMs;  // 1970-01-05
    // Integer division drops the part of a week already gone: ten days after that Monday is one
    // whole week, so the result is first plus seven days.
    return first + (system_now_ms() - first) / kWeekMs * kWeekMs;
}

}  // namespace

class ChallengeTest : public ServerTest {
  protected:
    // Puts the server's clock at this moment of the week.
    void at(std::int64_t since_monday) { offset = this_monday() + since_monday - system_now_ms(); }

    // These are EXPECT checks, which do not stop the test, so a failed call still hands back its
    // body and the caller's own checks report on it.
    json current(const Account& a) {
        const Res r = call("GET", "/challenges/current", nullptr, a.token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }

    // Submits the sitting with every question left blank.
    void submit(const Account& a, const json& quiz) {
        const Res r = call("POST", "/quiz/" + quiz["id"].get<std::string>() + "/submit",
                           json{{"answers", json::object()}}, a.token);
        EXPECT_EQ(r.status, 200) << r.raw;
    }
};

TEST_F(ChallengeTest, TheWeekOpensOnMondayMorningAndClosesOnSundayEvening) {
    const Account a = sign_up("week@example.com");
    EXPECT_EQ(call("GET", "/challenges/current").status, 401);
    // Each pair is a moment after Monday 00:00 and the status expected then. The week opens
    // between 06:00 and 07:00 Monday and closes between Sunday 18:00 and 19:00, which startsAt and
    // endsAt below pin exactly.
    for (const auto& [moment, status] :
         std::vector<std::pair<std::int64_t, std::string>>{{6 * kHourMs, "upcoming"},
                                                           {7 * kHourMs, "live"},
                                                           {6 * kDayMs + 18 * kHourMs, "live"},
                                                           {6 * kDayMs + 19 * kHourMs, "closed"}}) {
        at(moment);
        const json body = current(a);
        EXPECT_EQ(body["challenge"]["status"], status) << moment;
        EXPECT_EQ(body["mine"], nullptr);
        // serverNow follows the shifted clock, within five seconds of the moment set.
        EXPECT_NEAR(static_cast<double>(*parse_iso_time(body["serverNow"])),
                    static_cast<double>(this_monday() + moment), 5000);
    }
    // The clock still stands at the loop's last moment, after closing.
    const json c = current(a)["challenge"];
    EXPECT_EQ(c["questionCount"], 20);
    EXPECT_EQ(c["durationMinutes"], 25);
    EXPECT_EQ(c["subjects"].size(), 2U);
    EXPECT_EQ(parse_iso_time(c["startsAt"]), this_monday() + 7 * kHourMs);
    EXPECT_EQ(parse_iso_time(c["endsAt"]), this_monday() + 6 * kDayMs + 19 * kHourMs);

    // Before opening, starting the week's challenge is a conflict, while challenge ids that do not
    // exist are not found.
    at(6 * kHourMs);
    const std::string id = c["id"];
    EXPECT_EQ(call("POST", "/challenges/" + id + "/start", nullptr, a.token).status, 409);
    EXPECT_EQ(call("POST", "/challenges/week-2999-01-07/start", nullptr, a.token).status, 404);
    EXPECT_EQ(call("GET", "/challenges/nonsense/standings", nullptr, a.token).status, 404);
}

TEST_F(ChallengeTest, EveryoneSitsTheSamePaperOnceAndTheClockKeepsRunning) {
    const Account a = sign_up("first@example.com");
    const Account b = sign_up("second@example.com");
    at(kDayMs);
    const std::string id = current(a)["challenge"]["id"];
    const std::string start = "/challenges/" + id + "/start";

    const Res first = call("POST", start, nullptr, a.token);
    ASSERT_EQ(first.status, 200) << first.raw;
    const json quiz = first.body["quiz"];
    EXPECT_EQ(quiz["mode"], "exam");
    EXPECT_EQ(quiz["durationInMinutes"], 25);
    EXPECT_NEAR(quiz["secondsLeft"].get<double>(), 25 * 60, 1);
    // The second account gets its own sitting with the very same questions.
    const json other = call("POST", start, nullptr, b.token).body["quiz"];
    EXPECT_NE(other["id"], quiz["id"]);
    EXPECT_EQ(other["groupedQuestions"], quiz["groupedQuestions"]);

    // Away for ten minutes: the same sitting comes back with ten minutes less.
    at(kDayMs + 10 * 60 * 1000);
    const json again = call("POST", start, nullptr, a.token).body["quiz"];
    EXPECT_EQ(again["id"], quiz["id"]);
    EXPECT_EQ(again["groupedQuestions"], quiz["groupedQuestions"]);
    // The 25 minutes allowed, less the 10 gone, leaves 15 minutes, or 900 seconds.
    EXPECT_NEAR(again["secondsLeft"].get<double>(), 15 * 60, 1);
    const json mine = current(a)["mine"];
    EXPECT_EQ(mine["status"], "in-progress");
    EXPECT_NEAR(mine["timeSeconds"].get<double>(), 600, 1);
    // Both starters count as participants, finished or not.
    EXPECT_EQ(current(a)["challenge"]["participants"], 2);

    // Away past the time allowed: nothing is left, and the late sitting still counts.
    at(kDayMs + 40 * 60 * 1000);
    // Forty minutes is past the 25 allowed, and what is left stays at zero rather than going
    // negative.
    EXPECT_EQ(call("POST", start, nullptr, a.token).body["quiz"]["secondsLeft"], 0);
    submit(a, quiz);
    const json done = current(a)["mine"];
    EXPECT_EQ(done["status"], "done");
    EXPECT_EQ(done["late"], true);
    // The time is the full 40 minutes, not capped at the 25 allowed.
    EXPECT_NEAR(done["timeSeconds"].get<double>(), 2400, 1);
    EXPECT_EQ(done["rank"], 1);
    // The second account started but never submitted, so only this sitting is ranked.
    EXPECT_EQ(done["outOf"], 1);
    EXPECT_EQ(call("POST", start, nullptr, a.token).status, 409);
}

TEST_F(ChallengeTest, StandingsRankOnTimeSittingsByScoreThenTime) {
    const Account late = sign_up("late@example.com");
    const Account slow = sign_up("slow@example.com");
    const Account quick = sign_up("quick@example.com");
    const Account idle = sign_up("idle@example.com");
    at(2 * kDayMs);
    const std::string id = current(late)["challenge"]["id"];
    const std::string start = "/challenges/" + id + "/start";
    json quizzes[3];
    const Account* who[3] = {&late, &slow, &quick};
    for (int i = 0; i < 3; ++i) {
        quizzes[i] = call("POST", start, nullptr, who[i]->token).body["quiz"];
    }
    // This account starts a sitting but never submits it.
    call("POST", start, nullptr, idle.token);
    // Blank answers give every sitting the same score, so the order rests on time: quick 300 s,
    // slow 540 s and late 1800 s, the last past the 25-minute limit.
    at(2 * kDayMs + 5 * 60 * 1000);
    submit(quick, quizzes[2]);
    at(2 * kDayMs + 9 * 60 * 1000);
    submit(slow, quizzes[1]);
    at(2 * kDayMs + 30 * 60 * 1000);
    submit(late, quizzes[0]);

    // The limit of 2 trims the list, and the caller is slow, whose row is second.
    const Res r = call("GET", "/challenges/" + id + "/standings?limit=2", nullptr, slow.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_EQ(r.body["entries"].size(), 2U);
    EXPECT_NEAR(r.body["entries"][0]["timeSeconds"].get<double>(), 300, 1);
    EXPECT_EQ(r.body["entries"][0]["isCurrentUser"], false);
    EXPECT_EQ(r.body["entries"][1]["rank"], 2);
    EXPECT_EQ(r.body["entries"][1]["isCurrentUser"], true);
    // finished counts all three submitted sittings, beyond the limit, and leaves idle's open one
    // out.
    EXPECT_EQ(r.body["finished"], 3);

    // The late finisher is outside the list but still gets its own row.
    const json own = call("GET", "/challenges/" + id + "/standings?limit=2", nullptr, late.token)
                         .body["currentUser"];
    EXPECT_EQ(own["rank"], 3);
    EXPECT_NEAR(own["timeSeconds"].get<double>(), 1800, 1);
    // A sitting that was never submitted has no standing of its own.
    EXPECT_EQ(
        call("GET", "/challenges/" + id + "/standings", nullptr, idle.token).body["currentUser"],
        nullptr);
    // An open sitting stays in progress even after the time allowed has run out.
    EXPECT_EQ(current(idle)["mine"]["status"], "in-progress");
    EXPECT_EQ(current(late)["mine"]["outOf"], 3);
}
