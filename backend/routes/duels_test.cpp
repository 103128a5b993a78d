// Presence beats and duels, over HTTP, with the server's clock moved by the fixture's offset.
#include <regex>

#include "server_fixture.hpp"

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

namespace {

std::int64_t ms(const json& iso) {
    return parse_iso_time(iso.get<std::string>()).value();
}

class DuelTest : public ServerTest {
  protected:
    std::int64_t subject_id = 0;
    std::string subject_name;

    void SetUp() override {
        ServerTest::SetUp();
        const json subject = call("GET", "/api/subjects").body[0];
        subject_id = subject["id"];
        subject_name = subject["name"];
    }

    Account player(const std::string& email, const std::string& name) {
        const Account a = sign_up(email);
        EXPECT_EQ(call("PUT", "/api/users/profile", {{"name", name}}, a.token).status, 200);
        return a;
    }

    Res beat(const Account& a, const std::string& status = "available") {
        return call("POST", "/api/duels/presence", {{"status", status}}, a.token);
    }

    json duel(const Account& a, const json& id) {
        const Res r = call("GET", "/api/duels/" + id.dump(), nullptr, a.token);
        EXPECT_EQ(r.status, 200) << r.raw;
        EXPECT_TRUE(parse_iso_time(r.body.value("serverNow", "")));
        return r.body;
    }

    Res answer(const Account& a, const json& id, int round, const std::string& key) {
        return call("POST", "/api/duels/" + id.dump() + "/answer",
                    {{"round", round}, {"answer", key}}, a.token);
    }

    // Moves the server's clock to `delta` ms after an ISO time of its own.
    void go_to(const json& iso, std::int64_t delta) {
        offset += ms(iso) + delta - (system_now_ms() + offset.load());
    }

    // A duel the guest finds by opening one on the subject of the host's search, its first round
    // a second under way.
    json matched(const Account& host, const Account& guest) {
        call("POST", "/api/duels", {{"subjectId", subject_id}}, host.token);
        const Res r = call("POST", "/api/duels", {{"subjectId", subject_id}}, guest.token);
        EXPECT_EQ(r.status, 200) << r.raw;
        go_to(r.body["round"]["startsAt"], 1000);
        return r.body["id"];
    }

    json games_duel(const Account& a) {
        return call("GET", "/api/games/stats", nullptr, a.token).body["games"]["duel"];
    }

    // Moves the server's clock on by `ms` while each player's duel screen of `open` stays open,
    // polling its duel every `every` ms: a screen polls at least that often, and a player not
    // heard from for long enough has gone.
    void pass(std::int64_t ms, const std::vector<std::pair<const Account*, json>>& open,
              std::int64_t every = 10000) {
        while (ms > 0) {
            const auto step = std::min(ms, every);
            offset += step;
            ms -= step;
            for (const auto& [who, id] : open) {
                duel(*who, id);
            }
        }
    }
};

}  // namespace

TEST_F(DuelTest, TwoPlayersGetTheSameQuestionAtTheSameMomentAndTheLeaverLoses) {
    const Account ada = player("ada@example.com", "Ada");
    const Account bola = player("bola@example.com", "Bola");
    beat(bola);
    Res r = call("POST", "/api/duels", {{"subjectId", subject_id}}, ada.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    const json id = r.body["id"];
    EXPECT_EQ(r.body["status"], "searching");
    EXPECT_EQ(r.body["searching"], json({{"asking", "Bola"}, {"asked", 1}}));

    // The asked student hears of it in the presence reply, with 20 s on the server's clock.
    r = beat(bola);
    const json invite = r.body["invite"];
    ASSERT_TRUE(invite.is_object()) << r.raw;
    EXPECT_EQ(invite["duelId"], id);
    EXPECT_EQ(invite["from"], "Ada");
    EXPECT_EQ(invite["subject"], subject_name);
    EXPECT_NEAR(ms(invite["expiresAt"]) - ms(r.body["serverNow"]), 20000, 100);

    r = call("POST", "/api/duels/" + id.dump() + "/accept", json::object(), bola.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["status"], "live");
    EXPECT_FALSE(r.body["round"].contains("question"));
    const json round = r.body["round"];
    EXPECT_EQ(round["index"], 0);
    EXPECT_GT(ms(round["startsAt"]), ms(r.body["serverNow"]));
    EXPECT_EQ(ms(round["endsAt"]) - ms(round["startsAt"]), 15000);
    EXPECT_EQ(duel(ada, id)["round"], round);
    EXPECT_EQ(duel(ada, id)["opponent"]["name"], "Bola");

    // Before the round starts no answer is taken.
    EXPECT_EQ(answer(ada, id, 0, "a").status, 409);

    go_to(round["startsAt"], 3000);
    const json seen_by_ada = duel(ada, id)["round"];
    const json seen_by_bola = duel(bola, id)["round"];
    ASSERT_TRUE(seen_by_ada.contains("question"));
    EXPECT_EQ(seen_by_ada["question"], seen_by_bola["question"]);
    EXPECT_GE(seen_by_ada["question"]["options"].size(), 2U);

    r = answer(ada, id, 0, "A");
    ASSERT_EQ(r.status, 200) << r.raw;
    const json mine = r.body["state"]["round"]["myAnswer"];
    EXPECT_EQ(mine["key"], "a");
    const std::string right = mine["correctKey"];
    // 12 of the 15 seconds were left: 10 points and 8 for speed.
    const int ada_points = right == "a" ? 18 : 0;
    EXPECT_EQ(mine["correct"], right == "a");
    EXPECT_EQ(mine["points"], ada_points);
    EXPECT_EQ(answer(ada, id, 0, right).status, 409);

    go_to(round["startsAt"], 6000);
    r = answer(bola, id, 0, right);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["state"]["round"]["myAnswer"]["points"], 16);
    EXPECT_EQ(answer(bola, id, 1, right).status, 409);
    json state = duel(ada, id);
    EXPECT_EQ(state["me"]["score"], ada_points);
    EXPECT_EQ(state["opponent"]["score"], 16);
    EXPECT_EQ(state["opponent"]["correct"], 1);
    EXPECT_EQ(state["opponent"]["answeredNow"], true);

    // Between rounds both see the last question's answer; the next round has no question yet.
    go_to(round["endsAt"], 1000);
    state = duel(bola, id);
    EXPECT_EQ(state["round"]["index"], 1);
    EXPECT_FALSE(state["round"].contains("question"));
    EXPECT_EQ(state["last"]["correctKey"], right);
    EXPECT_EQ(state["last"]["myKey"], right);
    EXPECT_EQ(state["last"]["opponentKey"], "a");
    EXPECT_EQ(answer(bola, id, 0, right).status, 409);

    r = call("POST", "/api/duels/" + id.dump() + "/leave", json::object(), ada.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["status"], "finished");
    EXPECT_EQ(r.body["result"], json({{"outcome", "lost"}, {"leftBy", "me"}}));
    EXPECT_EQ(duel(bola, id)["result"], json({{"outcome", "won"}, {"leftBy", "opponent"}}));
    EXPECT_EQ(games_duel(ada), json({{"played", 1}, {"wins", 0}}));
    EXPECT_EQ(games_duel(bola), json({{"played", 1}, {"wins", 1}}));
}

TEST_F(DuelTest, ADuelPlayedOutIsWonOnPointsAndCountedWithoutAnyoneAskingForIt) {
    const Account ada = player("ada@example.com", "Ada");
    const Account bola = player("bola@example.com", "Bola");
    Res r = call("POST", "/api/duels", {{"subjectId", subject_id}}, ada.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(r.body["searching"]["asking"], nullptr);
    // Someone who opens a duel on the same subject joins the search at once.
    r = call("POST", "/api/duels", {{"subjectId", subject_id}}, bola.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    const json id = r.body["id"];
    EXPECT_EQ(r.body["status"], "live");
    const json round = r.body["round"];
    go_to(round["startsAt"], 0);
    r = answer(ada, id, 0, "a");
    const std::string right = r.body["state"]["round"]["myAnswer"]["correctKey"];
    if (right == "a") {
        r = answer(bola, id, 0, "b");
    } else {
        r = answer(bola, id, 0, right);
    }
    ASSERT_EQ(r.status, 200) << r.raw;
    // Both screens stay open until just before the last round ends; the duel is over before
    // either asks again.
    pass(7 * 18000 - 8000, {{&ada, id}, {&bola, id}});
    offset += 10000;
    const Account& winner = right == "a" ? ada : bola;
    const Account& loser = right == "a" ? bola : ada;
    EXPECT_EQ(games_duel(winner), json({{"played", 1}, {"wins", 1}}));
    EXPECT_EQ(games_duel(loser), json({{"played", 1}, {"wins", 0}}));
    const json state = duel(loser, id);
    EXPECT_EQ(state["status"], "finished");
    EXPECT_EQ(state["result"], json({{"outcome", "lost"}, {"leftBy", nullptr}}));
}

TEST_F(DuelTest, ASearchAsksAvailableStudentsOneAtATimeAndExpiresWhenNobodyAccepts) {
    const Account ada = player("ada@example.com", "Ada");
    const Account bola = player("bola@example.com", "Bola");
    const Account chidi = player("chidi@example.com", "Chidi");
    const Account dayo = player("dayo@example.com", "Dayo");
    beat(bola);
    beat(chidi);
    beat(dayo, "busy");
    Res r = call("POST", "/api/duels", {{"subjectId", subject_id}}, ada.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    const json id = r.body["id"];
    const std::string first = r.body["searching"]["asking"];
    ASSERT_TRUE(first == "Bola" || first == "Chidi") << first;
    const Account& first_asked = first == "Bola" ? bola : chidi;
    const Account& second_asked = first == "Bola" ? chidi : bola;
    EXPECT_TRUE(beat(first_asked).body.contains("invite"));
    EXPECT_FALSE(beat(second_asked).body.contains("invite"));
    // A student who is busy hears of no invite even while asked.
    EXPECT_FALSE(beat(dayo, "busy").body.contains("invite"));

    // The first lets the 20 seconds pass; the second is asked next.
    pass(15000, {{&ada, id}});
    beat(first_asked);
    beat(second_asked);
    pass(6000, {{&ada, id}});
    json state = duel(ada, id);
    EXPECT_EQ(state["searching"],
              json({{"asking", first == "Bola" ? "Chidi" : "Bola"}, {"asked", 2}}));
    EXPECT_FALSE(beat(first_asked).body.contains("invite"));
    EXPECT_EQ(call("POST", "/api/duels/" + id.dump() + "/accept", json::object(), first_asked.token)
                  .status,
              409);
    EXPECT_TRUE(beat(second_asked).body.contains("invite"));
    r = call("POST", "/api/duels/" + id.dump() + "/decline", json::object(), second_asked.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_TRUE(parse_iso_time(r.body.value("serverNow", "")));
    state = duel(ada, id);
    EXPECT_EQ(state["status"], "searching");
    EXPECT_EQ(state["searching"], json({{"asking", nullptr}, {"asked", 2}}));

    pass(40000, {{&ada, id}});
    state = duel(ada, id);
    EXPECT_EQ(state["status"], "expired");
    EXPECT_EQ(games_duel(ada), json({{"played", 0}, {"wins", 0}}));
    // A stranger cannot read the duel.
    EXPECT_EQ(call("GET", "/api/duels/" + id.dump(), nullptr, dayo.token).status, 404);
}

TEST_F(DuelTest, AFriendCodeIsJoinedWhileTheHostIsInTheAppAndRunsOut) {
    const Account host = player("host@example.com", "Ada");
    const Account host_away = player("away@example.com", "Emeka");
    const Account host_late = player("late@example.com", "Funmi");
    const Account friend1 = player("f1@example.com", "Bola");
    const Account friend2 = player("f2@example.com", "Chidi");
    const Account friend3 = player("f3@example.com", "Dayo");

    Res r = call("POST", "/api/duels/invite", {{"subjectId", subject_id}}, host.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(r.body["friend"], true);
    EXPECT_EQ(r.body["status"], "searching");
    const std::string code = r.body["invite"]["code"];
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Z0-9]{6}"))) << code;
    EXPECT_NE(r.body["invite"]["shareText"].get<std::string>().find("/duel/" + code),
              std::string::npos);
    EXPECT_EQ(ms(r.body["invite"]["expiresAt"]) - ms(r.body["serverNow"]), 30 * 60000);
    const json id = r.body["id"];

    EXPECT_EQ(call("POST", "/api/duels/join", {{"code", code}}, host.token).status, 409);
    EXPECT_EQ(call("POST", "/api/duels/join", {{"code", "ZZZZZ9"}}, friend1.token).status, 404);
    beat(host, "busy");
    std::string lower = code;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    r = call("POST", "/api/duels/join", {{"code", lower}}, friend1.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["id"], id);
    EXPECT_EQ(r.body["status"], "live");
    EXPECT_FALSE(r.body.contains("waitingForHost"));
    EXPECT_EQ(r.body["opponent"]["name"], "Ada");
    EXPECT_EQ(duel(host, id)["round"]["startsAt"], r.body["round"]["startsAt"]);
    // The code is spent once a friend is in.
    EXPECT_EQ(call("POST", "/api/duels/join", {{"code", code}}, friend2.token).status, 410);

    // A host away from the app: the friend waits, and the duel starts when the host is back.
    r = call("POST", "/api/duels/invite", {{"subjectId", subject_id}}, host_late.token);
    const json late_id = r.body["id"];
    const std::string late_code = r.body["invite"]["code"];
    r = call("POST", "/api/duels/invite", {{"subjectId", subject_id}}, host_away.token);
    const json away_id = r.body["id"];
    const std::string away_code = r.body["invite"]["code"];
    r = call("POST", "/api/duels/join", {{"code", late_code}}, friend2.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["status"], "live");
    EXPECT_EQ(r.body["waitingForHost"], json({{"host", "Funmi"}}));
    EXPECT_FALSE(r.body.contains("round"));
    r = call("POST", "/api/duels/join", {{"code", away_code}}, friend3.token);
    EXPECT_EQ(r.body["waitingForHost"], json({{"host", "Emeka"}}));
    pass(30000,
         {{&host_late, late_id}, {&friend2, late_id}, {&host_away, away_id}, {&friend3, away_id}});
    beat(host_late, "busy");
    json state = duel(friend2, late_id);
    EXPECT_FALSE(state.contains("waitingForHost"));
    EXPECT_EQ(state["round"]["index"], 0);
    pass(31000, {{&host_away, away_id}, {&friend3, away_id}});
    state = duel(friend3, away_id);
    EXPECT_EQ(state["status"], "cancelled");
    EXPECT_EQ(state["endedReason"], "host_away");
    EXPECT_EQ(duel(host_away, away_id)["endedReason"], "host_away");

    // An invite nobody takes runs out after 30 minutes of its screen open.
    r = call("POST", "/api/duels/invite", {{"subjectId", subject_id}}, host.token);
    const json unused_id = r.body["id"];
    const std::string unused_code = r.body["invite"]["code"];
    pass(30 * 60000, {{&host, unused_id}});
    EXPECT_EQ(call("POST", "/api/duels/join", {{"code", unused_code}}, friend3.token).status, 410);
    EXPECT_EQ(duel(host, unused_id)["status"], "expired");
}

TEST_F(DuelTest, AStudentIsAskedByOneSearchAtATime) {
    const Account ada = player("ada@example.com", "Ada");
    const Account bola = player("bola@example.com", "Bola");
    const Account emeka = player("emeka@example.com", "Emeka");
    const json other_subject = call("GET", "/api/subjects").body[1]["id"];
    beat(bola);
    Res r = call("POST", "/api/duels", {{"subjectId", subject_id}}, ada.token);
    EXPECT_EQ(r.body["searching"]["asking"], "Bola");
    const json ada_id = r.body["id"];
    r = call("POST", "/api/duels", {{"subjectId", other_subject}}, emeka.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(r.body["searching"], json({{"asking", nullptr}, {"asked", 0}}));
    // Once Ada's ask has run out, Emeka's search may ask Bola.
    pass(20000, {{&ada, ada_id}, {&emeka, r.body["id"]}});
    beat(bola);
    EXPECT_EQ(duel(emeka, r.body["id"])["searching"], json({{"asking", "Bola"}, {"asked", 1}}));
}

TEST_F(DuelTest, APlayerWhoGoesQuietLosesTheDuelUnderWay) {
    const Account ada = player("ada@example.com", "Ada");
    const Account bola = player("bola@example.com", "Bola");
    const json id = matched(ada, bola);
    ASSERT_EQ(answer(ada, id, 0, "a").status, 200);
    ASSERT_EQ(answer(bola, id, 0, "b").status, 200);

    // Bola closes the window; Ada's screen polls on, every second. For a while Bola is only slow.
    pass(11000, {{&ada, id}}, 1000);
    json state = duel(ada, id);
    EXPECT_EQ(state["status"], "live");
    EXPECT_EQ(state["opponent"]["connected"], false);
    pass(3000, {{&ada, id}}, 1000);
    state = duel(ada, id);
    EXPECT_EQ(state["status"], "finished");
    EXPECT_EQ(state["result"], json({{"outcome", "won"}, {"leftBy", "opponent"}}));

    // Coming back changes nothing: the duel is over, and Bola left it.
    state = duel(bola, id);
    EXPECT_EQ(state["result"], json({{"outcome", "lost"}, {"leftBy", "me"}}));
    EXPECT_EQ(answer(bola, id, 1, "a").status, 409);
    EXPECT_EQ(games_duel(ada), json({{"played", 1}, {"wins", 1}}));
    EXPECT_EQ(games_duel(bola), json({{"played", 1}, {"wins", 0}}));
}

TEST_F(DuelTest, NobodyIsPutIntoTheSearchOrInviteOfAHostWhoHasGone) {
    const Account ada = player("ada@example.com", "Ada");
    const Account bola = player("bola@example.com", "Bola");
    const Account chidi = player("chidi@example.com", "Chidi");
    const Account dayo = player("dayo@example.com", "Dayo");
    const Account emeka = player("emeka@example.com", "Emeka");
    const Account funmi = player("funmi@example.com", "Funmi");
    const Account gina = player("gina@example.com", "Gina");
    auto invite = [&](const Account& host) {
        return call("POST", "/api/duels/invite", {{"subjectId", subject_id}}, host.token).body;
    };
    auto join = [&](const Account& who, const json& code) {
        return call("POST", "/api/duels/join", {{"code", code}}, who.token);
    };
    // A spent code, as a code that has run out answers.
    const json spent = invite(bola);
    ASSERT_EQ(join(chidi, spent["invite"]["code"]).status, 200);
    const Res spent_reply = join(dayo, spent["invite"]["code"]);
    ASSERT_EQ(spent_reply.status, 410);

    // Ada and Gina make invites and Emeka starts a search that asks Funmi; then all three close
    // the window.
    const json ada_invite = invite(ada);
    invite(gina);
    beat(funmi);
    Res r = call("POST", "/api/duels", {{"subjectId", subject_id}}, emeka.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    const json search = r.body["id"];
    EXPECT_EQ(r.body["searching"]["asking"], "Funmi");
    offset += 13000;

    // A friend with Ada's link is told it has run out, exactly as for a link that has.
    r = join(dayo, ada_invite["invite"]["code"]);
    EXPECT_EQ(r.status, 410);
    EXPECT_EQ(r.raw, spent_reply.raw);
    // Funmi hears of no invite and cannot take one; a duel she opens on the subject is a search
    // of her own, and it may ask Gina, back in the app: an invite she has gone from (one nobody
    // has read since) holds her no longer.
    EXPECT_FALSE(beat(funmi).body.contains("invite"));
    EXPECT_EQ(
        call("POST", "/api/duels/" + search.dump() + "/accept", json::object(), funmi.token).status,
        409);
    beat(gina);
    r = call("POST", "/api/duels", {{"subjectId", subject_id}}, funmi.token);
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_NE(r.body["id"], search);
    EXPECT_EQ(r.body["searching"]["asking"], "Gina");
    // Back on their screens, the hosts find their search and invite called off: the lobby.
    EXPECT_EQ(duel(emeka, search)["status"], "cancelled");
    EXPECT_EQ(duel(ada, ada_invite["id"])["status"], "cancelled");
}

TEST_F(DuelTest, AFriendDuelWaitingForSomeoneWhoHasGoneIsCalledOff) {
    const Account ada = player("ada@example.com", "Ada");
    const Account bola = player("bola@example.com", "Bola");
    const Account chidi = player("chidi@example.com", "Chidi");
    const Account dayo = player("dayo@example.com", "Dayo");
    auto invite_and_join = [&](const Account& host, const std::string& name, const Account& guest) {
        const json made =
            call("POST", "/api/duels/invite", {{"subjectId", subject_id}}, host.token).body;
        const Res joined =
            call("POST", "/api/duels/join", {{"code", made["invite"]["code"]}}, guest.token);
        EXPECT_EQ(joined.body["waitingForHost"], json({{"host", name}}));
        return made["id"];
    };
    // Ada closed the window just before Bola joined: Bola waits only until Ada counts as gone,
    // not the minute a host away from the app has.
    const json ada_duel = invite_and_join(ada, "Ada", bola);
    pass(13000, {{&bola, ada_duel}}, 1000);
    json state = duel(bola, ada_duel);
    EXPECT_EQ(state["status"], "cancelled");
    EXPECT_EQ(state["endedReason"], "host_away");

    // Dayo joins Chidi's invite and closes the window while Chidi is away from the app, its duel
    // screen open: the duel is called off, and Chidi coming back starts nothing.
    const json chidi_duel = invite_and_join(chidi, "Chidi", dayo);
    pass(13000, {{&chidi, chidi_duel}}, 1000);
    beat(chidi);
    state = duel(chidi, chidi_duel);
    EXPECT_EQ(state["status"], "cancelled");
    EXPECT_FALSE(state.contains("endedReason"));
    EXPECT_FALSE(state.contains("round"));
}

TEST_F(DuelTest, ADuelBothPlayersLostTouchWithGoesOnFromWhereItStoodOrEndsForNobody) {
    struct Case {
        std::int64_t quiet_ms;  // neither player heard from, as while the server was stopped
        bool goes_on;
    };
    for (const Case& c : {Case{20000, true}, Case{70000, false}}) {
        SCOPED_TRACE(c.quiet_ms);
        const std::string tag = std::to_string(c.quiet_ms);
        const Account ada = player("ada" + tag + "@example.com", "Ada");
        const Account bola = player("bola" + tag + "@example.com", "Bola");
        const json id = matched(ada, bola);
        ASSERT_EQ(answer(ada, id, 0, "a").status, 200);
        pass(4000, {{&ada, id}, {&bola, id}}, 1000);
        const json before = duel(ada, id);
        const std::int64_t left = ms(before["round"]["endsAt"]) - ms(before["serverNow"]);

        offset += c.quiet_ms;
        json state = duel(ada, id);
        if (!c.goes_on) {
            EXPECT_EQ(state["status"], "cancelled");
            EXPECT_EQ(state["endedReason"], "abandoned");
            EXPECT_FALSE(state.contains("result"));
            EXPECT_EQ(duel(bola, id)["endedReason"], "abandoned");
            EXPECT_EQ(answer(bola, id, 0, "b").status, 409);
            EXPECT_EQ(games_duel(ada), json({{"played", 0}, {"wins", 0}}));
            EXPECT_EQ(games_duel(bola), json({{"played", 0}, {"wins", 0}}));
            continue;
        }
        // The round under way has the time it had left, Ada's answer in it and Bola's to come.
        EXPECT_EQ(state["status"], "live");
        EXPECT_EQ(state["round"]["index"], 0);
        EXPECT_NEAR(ms(state["round"]["endsAt"]) - ms(state["serverNow"]), left, 100);
        EXPECT_EQ(state["round"]["myAnswer"]["key"], "a");
        // Bola's screen asks a few seconds after Ada's: nobody has left.
        pass(5000, {{&ada, id}}, 1000);
        EXPECT_EQ(answer(bola, id, 0, "b").status, 200);
        pass(30000, {{&ada, id}, {&bola, id}}, 1000);
        state = duel(bola, id);
        EXPECT_EQ(state["status"], "live");
        EXPECT_GE(state["round"]["index"], 2);
        EXPECT_FALSE(state.contains("result"));
    }
}
