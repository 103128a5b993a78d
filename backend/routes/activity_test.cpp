// Activity records and the study-activity summary, over HTTP.
#include "server_fixture.hpp"

// Sends one PDF event and one flashcard event twice, then checks the summary and the resume list.
TEST_F(ServerTest, ActivityIsStoredOnceAndSummarised) {
    const Account a = sign_up("act@example.com");
    // Both times are computed once while this JSON is built, so the repeated batch carries the
    // same kind, item and time.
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
    // The second post is accepted but finds every row already stored.
    r = call("POST", "/api/activity", events, a.token);  // the same batch again
    EXPECT_EQ(r.body["stored"], 0);
    r = call("GET", "/api/activity/progress", nullptr, a.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["pdf"]["items"], 1);
    // 600 reported seconds make 10 minutes.
    EXPECT_EQ(r.body["pdf"]["minutes"], 10);
    EXPECT_EQ(r.body["flashcards"]["count"], 12);
    // A streak of 1 comes from study recorded today.
    EXPECT_EQ(r.body["streak"]["current"], 1);
    EXPECT_EQ(r.body["week"]["days"].size(), 7u);
    r = call("GET", "/api/activity/resume", nullptr, a.token);
    // Resume points cover pdf and video only, so the flashcard deck is absent.
    ASSERT_EQ(r.body["items"].size(), 1u);
    EXPECT_EQ(r.body["items"][0]["itemId"], "doc-1");
}

// One batch holds good and bad events; the reply must list every bad index, and nothing may be
// stored.
TEST_F(ServerTest, ABadEventRefusesItsBatchAndNamesEveryRefusedOne) {
    const Account a = sign_up("batch@example.com");
    const std::string at = iso_time(system_now_ms());
    // update overwrites the default fields with those given, so each event differs only where the
    // case needs.
    auto event = [&](json extra) {
        json e = {{"kind", "flashcards"}, {"itemId", "deck"}, {"seconds", 60}, {"at", at}};
        e.update(extra);
        return e;
    };
    const json first = event({{"itemId", "first"}, {"count", 12}});
    // count 100000 is the top of its range, and an integer progress of 1 is accepted.
    const json last = event({{"itemId", "last"}, {"count", 100000}, {"progress", 1}});
    // Bad events between good ones: their index in the batch, and what their reason begins with.
    const std::vector<std::tuple<json, std::size_t, std::string>> bad = {
        {event({{"count", -1}}), 1, "events[1].count must be a whole number from 0 to 100000"},
        {json{{"kind", "pdf"}}, 2, "events[2].itemId must be"},
        {json(5), 4, "events[4] must be an object"},
    };
    // The good events sit at indexes 0 and 3, so the bad ones land at 1, 2 and 4 as listed.
    const json events = {first, std::get<0>(bad[0]), std::get<0>(bad[1]), last,
                         std::get<0>(bad[2])};
    Res r = call("POST", "/api/activity", {{"events", events}}, a.token);
    ASSERT_EQ(r.status, 400) << r.raw;
    EXPECT_EQ(r.body["code"], "VALIDATION_ERROR");
    // The reasons are the app's; the message is the student's.
    EXPECT_EQ(r.body["message"], "Some of your study activity couldn't be saved.");
    // Refusals appear in the order their events were read.
    ASSERT_EQ(r.body["rejected"].size(), bad.size()) << r.raw;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        const json& refusal = r.body["rejected"][i];
        EXPECT_EQ(refusal["index"], std::get<1>(bad[i]));
        // rfind at 0 returning 0 tests that the reason starts with the expected text.
        EXPECT_EQ(refusal["reason"].get<std::string>().rfind(std::get<2>(bad[i]), 0), 0u)
            << refusal.dump();
    }
    // Nothing of it was stored; the good ones sent again, as the app does, are.
    r = call("GET", "/api/activity/progress", nullptr, a.token);
    // No flashcard session exists, because the refused batch wrote nothing.
    EXPECT_EQ(r.body["flashcards"]["sessions"], 0);
    r = call("POST", "/api/activity", {{"events", {first, last}}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    // Both are new rows because their item ids differ.
    EXPECT_EQ(r.body["stored"], 2);
    EXPECT_EQ(r.body["rejected"], json::array());
    r = call("GET", "/api/activity/progress", nullptr, a.token);
    // 12 plus 100000.
    EXPECT_EQ(r.body["flashcards"]["count"], 100012);
    EXPECT_EQ(r.body["flashcards"]["sessions"], 2);
}

// Tries each field with wrong types and values just outside its range, then a batch sitting on
// every edge.
TEST_F(ServerTest, EveryFieldOfAnActivityEventHasItsTypeAndRange) {
    const Account a = sign_up("fields@example.com");
    const json good = {{"kind", "pdf"},
                       {"itemId", "12"},
                       {"title", "Waves and optics"},
                       {"seconds", 95},
                       {"position", 4},
                       {"total", 30},
                       {"progress", 0.14},
                       {"url", "http://127.0.0.1:4780/media/physics-waves.pdf"},
                       {"at", "2026-05-01T10:20:30.123Z"}};
    const std::string seconds = "seconds must be a whole number from 0 to 86400";
    const std::string count = "count must be a whole number from 0 to 100000";
    const std::string position = "position must be a whole number from 0 to 1000000000";
    const std::string total = "total must be a whole number from 0 to 1000000000";
    const std::string progress = "progress must be a number from 0 to 1";
    const std::string item = "itemId must be a text of 1 to 200 characters or a whole number";
    const std::string title = "title must be a text of at most 300 characters";
    const std::string url = "url must be a text of at most 2000 characters";
    const std::string kind = "kind must be pdf, video, flashcards or game";
    const std::string time = "at must be an ISO time with its zone";
    // A discarded value marks a case where the field is removed instead of set.
    const json missing(json::value_t::discarded);
    // 18446744073709551615 exceeds every range as unsigned, 1e300 is a float far outside its
    // range, and 9007199254740992 is one past kMaxNumericId.
    const std::vector<std::tuple<std::string, json, std::string>> bad = {
        {"seconds", "95", seconds},
        {"seconds", true, seconds},
        {"seconds", {95}, seconds},
        {"seconds", {{"value", 95}}, seconds},
        {"seconds", 95.5, seconds},
        {"seconds", -1, seconds},
        {"seconds", 86401, seconds},
        {"seconds", 1e300, seconds},
        {"count", "12", count},
        {"count", false, count},
        {"count", 100001, count},
        {"count", 2.5, count},
        {"position", "4", position},
        {"position", json::array(), position},
        {"position", -1, position},
        {"position", 1000000001, position},
        {"position", 4.5, position},
        {"total", json::object(), total},
        {"total", "30", total},
        {"total", 18446744073709551615ULL, total},
        {"progress", "0.5", progress},
        {"progress", true, progress},
        {"progress", -0.01, progress},
        {"progress", 1.01, progress},
        {"itemId", "", item},
        {"itemId", std::string(1024 * 1024, 'x'), item},
        {"itemId", std::string(201, 'x'), item},
        {"itemId", 1.5, item},
        {"itemId", -1, item},
        {"itemId", 9007199254740992LL, item},
        {"itemId", true, item},
        {"itemId", {12}, item},
        {"itemId", {{"id", 12}}, item},
        {"itemId", missing, item},
        {"title", 5, title},
        {"title", std::string(301, 'x'), title},
        {"title", {"Waves"}, title},
        {"url", 5, url},
        {"url", std::string(2001, 'x'), url},
        {"kind", "book", kind},
        {"kind", 5, kind},
        {"kind", missing, kind},
        {"at", "yesterday", time},
        {"at", "2026-05-01", time},
        {"at", "2026-05-01T10:20:30", time},
        {"at", "2026-05-01 10:20:30Z", time},
        {"at", "2026-05-01T10:20:30Zjunk", time},
        {"at", "2026-5-1T1:2:3Z", time},
        {"at", "2026-05-01T10:20:30+1:00", time},
        {"at", "2026-05-01T10:20:30+01:00junk", time},
        {"at", "2026-05-01T10:20:30.Z", time},
        {"at", "2026-13-01T10:20:30Z", time},
        {"at", "2026-02-30T10:20:30Z", time},
        {"at", "2026-05-01T25:20:30Z", time},
        {"at", 1777630830000LL, time},
        {"at", true, time},
    };
    for (const auto& [field, value, reason] : bad) {
        json event = good;
        if (value.is_discarded()) {
            event.erase(field);
        } else {
            event[field] = value;
        }
        // The changed event goes second, so its refusal must carry index 1.
        const Res r = call("POST", "/api/activity", {{"events", {good, event}}}, a.token);
        EXPECT_EQ(r.status, 400) << field << " = " << value.dump().substr(0, 60) << ": " << r.raw;
        ASSERT_EQ(r.body["rejected"].size(), 1u) << r.raw.substr(0, 200);
        EXPECT_EQ(r.body["rejected"][0].value("reason", "").rfind("events[1]." + reason, 0), 0u)
            << field << " = " << value.dump().substr(0, 60) << ": " << r.raw.substr(0, 200);
    }
    // The good event sent with every bad case was never stored, since each of those batches was
    // refused.
    EXPECT_EQ(call("GET", "/api/activity/progress", nullptr, a.token).body["pdf"]["items"], 0);

    // What the app's senders put in a batch, and the edges of each range.
    const std::string now = iso_time(system_now_ms());
    // 300 characters, exactly at the title limit, which is counted in characters rather than
    // bytes.
    std::string accented;
    for (int i = 0; i < 300; ++i) {
        accented += "é";
    }
    // Nulls count as absent, an unknown field such as subjectId is ignored, and 60.0 passes as
    // whole. The game event has no time and gets the server's. Each value sits on its range's
    // edge.
    const json taken = {
        {{"kind", "pdf"},
         {"itemId", "url-3735928559"},
         {"title", "Waves"},
         {"subjectId", 3},
         {"seconds", 95},
         {"position", nullptr},
         {"total", nullptr},
         {"progress", nullptr},
         {"url", "http://127.0.0.1:4780/media/physics-waves.pdf"},
         {"at", now}},
        {{"kind", "video"},
         {"itemId", "dQw4w9WgXcQ"},
         {"title", "Vectors"},
         {"seconds", 86400},
         {"position", 0},
         {"total", 1000000000},
         {"progress", 1},
         {"url", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
         {"at", "2026-05-01T10:20:30+01:00"}},
        {{"kind", "flashcards"},
         {"itemId", "deck"},
         {"title", accented},
         {"seconds", 60.0},
         {"count", 100000},
         {"at", "2026-05-01T10:20:30Z"}},
        {{"kind", "game"},
         {"itemId", std::string(200, 'g')},
         {"title", "Survival"},
         {"seconds", 0},
         {"count", 60},
         {"progress", 0}},
        {{"kind", "pdf"}, {"itemId", 9007199254740991LL}, {"seconds", 5}, {"at", now}},
    };
    const Res r = call("POST", "/api/activity", {{"events", taken}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw.substr(0, 300);
    EXPECT_EQ(r.body["accepted"], taken.size());
    // Every row is new because no two events share kind, item and time.
    EXPECT_EQ(r.body["stored"], taken.size());
    const Res resume = call("GET", "/api/activity/resume", nullptr, a.token);
    std::vector<std::string> ids;
    for (const auto& point : resume.body["items"]) {
        ids.push_back(point["itemId"]);
    }
    // The numeric item id comes back as its decimal text.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "9007199254740991"), ids.end()) << resume.raw;
}

// Practice papers report no time of their own: the week counts them from their start to their
// submission, up to the time the paper allows.
TEST_F(ServerTest, APapersMinutesCountFromItsStartToItsSubmission) {
    const Account a = sign_up("paper-time@example.com");
    // The first five questions of subject 2's offline pack form every paper, so each untimed paper
    // allows 10 minutes.
    const Res pack = call("GET", "/api/questions/offline-pack/2", nullptr, a.token);
    ASSERT_EQ(pack.status, 200);
    json five = json::array();
    for (int i = 0; i < 5; ++i) {
        five.push_back(pack.body["questions"][i]["id"]);
    }
    // Each case gives a paper's mode, its duration if timed, the seconds the app reported, the
    // minutes from start to submission, and the minutes the summary should add.
    const struct {
        const char* mode;
        std::optional<int> duration;
        int reported;  // seconds the app sent
        int minutes;   // from start to submission
        int counted;
    } cases[] = {
        {"practice", std::nullopt, 0, 7, 7},
        // Five questions allow ten minutes of practice: a paper left open counts no more.
        {"practice", std::nullopt, 0, 180, 10},
        {"exam", 30, 0, 120, 30},
        // A timed paper's own clock, which stops while it is put aside, is what counts.
        {"exam", 60, 1200, 45, 20},
    };
    const std::int64_t now = system_now_ms();
    int expected = 0;
    int n = 0;
    for (const auto& k : cases) {
        // Each paper has its own clientQuizId, so every sync adds a new quiz. Its start lies the
        // case's minutes before a submission now.
        json session = {{"clientQuizId", "paper-time-" + std::to_string(++n)},
                        {"mode", k.mode},
                        {"subjects", {{{"subjectId", 2}}}},
                        {"questions", five},
                        {"answers", json::object()},
                        {"timeSpentPerSubject", {{"2", k.reported}}},
                        {"startedAt", iso_time(now - k.minutes * 60'000LL)},
                        {"endedAt", iso_time(now)}};
        if (k.duration) {
            session["durationInMinutes"] = *k.duration;
        }
        const Res synced = call("POST", "/api/quiz/sync", {{"sessions", {session}}}, a.token);
        ASSERT_EQ(synced.status, 200) << synced.raw;
        ASSERT_EQ(synced.body["results"].size(), 1u) << synced.raw;
        // The expected total grows with each paper, since all are submitted now and fall in the
        // current week.
        expected += k.counted;
        const Res progress = call("GET", "/api/activity/progress", nullptr, a.token);
        ASSERT_EQ(progress.status, 200);
        int week = 0;
        // Sums all seven days so the check does not depend on which day is today.
        for (const auto& day : progress.body["week"]["days"]) {
            week += day["minutes"].get<int>();
        }
        EXPECT_EQ(week, expected) << "after paper " << n;
    }
}
