// The Home banners: the list, and the seen and tap reports of guests and students.
#include "server_fixture.hpp"

namespace {

// Fixture that counts rows in banner_events, so the tests check what the routes stored and not
// only what they replied.
class BannersTest : public ServerTest {
  protected:
    // Recorded reports of a kind: of the account with this address, or of guests.
    std::int64_t reports(const std::string& kind, const std::string& banner,
                         const std::string& email = "") {
        auto c = backend->pool.acquire();
        // An empty email selects the guest query, which counts only rows with a NULL account_id;
        // otherwise rows are joined to accounts and matched by address, so guest rows never count
        // toward an account.
        auto st = c->prepare(
            email.empty()
                ? "SELECT COUNT(*) FROM banner_events WHERE kind = ? AND banner_id = ? AND "
                  "account_id IS NULL"
                : "SELECT COUNT(*) FROM banner_events e JOIN accounts a ON a.id = e.account_id "
                  "WHERE e.kind = ? AND e.banner_id = ? AND a.email = ?");
        st.bind_all(email.empty() ? std::vector<db::Value>{kind, banner}
                                  : std::vector<db::Value>{kind, banner, email});
        // COUNT(*) always yields one row, so one step and then column 0 gives the count.
        st.step();
        return st.integer(0);
    }
};

}  // namespace

TEST_F(BannersTest, EveryoneGetsTheSeededBannersWithTheirPictures) {
    // Both the prefixed and the bare path are tried, and each must serve the same seeded list.
    for (const char* path : {"/api/banners", "/banners"}) {
        const Res r = call("GET", path);
        ASSERT_EQ(r.status, 200) << path << r.raw;
        const json& banners = r.body["banners"];
        // Two seeded banners, in seed order: mock-exam first, then progress.
        ASSERT_EQ(banners.size(), 2u) << r.raw;
        EXPECT_EQ(banners[0]["linkTarget"], "mock-exam");
        EXPECT_EQ(banners[1]["linkTarget"], "progress");
        for (const auto& b : banners) {
            EXPECT_EQ(b["linkType"], "screen");
            EXPECT_DOUBLE_EQ(b["ratio"].get<double>(), 2.4);
            EXPECT_EQ(b["showText"], true);
            EXPECT_FALSE(b["title"].get<std::string>().empty());
            EXPECT_FALSE(b["subtitle"].get<std::string>().empty());
            // Each imageUrl is fetched from this server, so every seeded picture must be stored
            // and served as SVG.
            const Res picture = call("GET", b["imageUrl"].get<std::string>());
            EXPECT_EQ(picture.status, 200) << b["imageUrl"];
            EXPECT_EQ(picture.raw.rfind("<svg", 0), 0u);
            EXPECT_NE(picture.raw.find("viewBox=\"0 0 960 400\""), std::string::npos);
            EXPECT_EQ(picture.headers.find("Content-Type")->second, "image/svg+xml");
        }
    }
}

TEST_F(BannersTest, SeenAndTapsAreRecordedForStudentsAndGuests) {
    // A signed-up account, so its reports can be told apart from the guest's.
    const Account a = sign_up("seen@example.com");
    // Known ids once each; unknown ones are ignored.
    Res r = call("POST", "/api/banners/seen", {{"ids", {"mock-exam", "gone", "mock-exam"}}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body, json({{"ok", true}}));
    r = call("POST", "/banners/seen", {{"ids", {"mock-exam", "progress"}}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    // An empty ids list still gets 200, but record is skipped, so nothing is written.
    EXPECT_EQ(call("POST", "/api/banners/seen", {{"ids", json::array()}}).status, 200);
    // The guest report held "mock-exam" twice and the unknown "gone", yet it kept one row; the
    // signed-in report is counted apart from it.
    EXPECT_EQ(reports("seen", "mock-exam"), 1);
    EXPECT_EQ(reports("seen", "gone"), 0);
    EXPECT_EQ(reports("seen", "mock-exam", a.email), 1);
    EXPECT_EQ(reports("seen", "progress", a.email), 1);

    r = call("POST", "/api/banners/progress/click", json::object(), a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body, json({{"ok", true}}));
    // A token that no longer works is taken as a guest's tap, not refused.
    EXPECT_EQ(call("POST", "/banners/progress/click", json::object(), std::string(64, 'f')).status,
              200);
    // One tap each: the valid token's tap goes to the account, and the invalid token's tap is
    // stored as a guest's.
    EXPECT_EQ(reports("click", "progress", a.email), 1);
    EXPECT_EQ(reports("click", "progress"), 1);
}

TEST_F(BannersTest, BadReportsAreRefused) {
    // The bodies lack ids, give a non-array, or hold items that are neither strings nor integers;
    // seen_ids would accept integers by writing them out as text.
    for (const json& body :
         {json::object(), json{{"ids", "mock-exam"}}, json{{"ids", {1.5}}},
          json{{"ids", {nullptr}}}, json{{"ids", {true}}}, json{{"ids", {{"mock-exam"}}}},
          json{{"ids", {"mock-exam", {{"id", 1}}}}}}) {
        const Res r = call("POST", "/api/banners/seen", body);
        EXPECT_EQ(r.status, 400) << body.dump();
        EXPECT_FALSE(r.body.value("message", "").empty()) << body.dump();
    }
    // Nothing of a refused report is kept, not even its good ids.
    EXPECT_EQ(reports("seen", "mock-exam"), 0);

    Res r = call("POST", "/api/banners/nope/click", json::object());
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body["code"], "NOT_FOUND");
    // parse_object runs before the id lookup, so an array body gets 400 even for a known banner.
    EXPECT_EQ(call("POST", "/api/banners/mock-exam/click", json::array()).status, 400);
    EXPECT_EQ(reports("click", "mock-exam"), 0);
}

// One banner picture is deleted and the other blanked, then the server restarts on the same file;
// startup must restore both.
TEST_F(BannersTest, AnOlderDatabaseGetsTheBannerPicturesAtStart) {
    {
        auto c = backend->pool.acquire();
        c->exec_script(
            "DELETE FROM media WHERE name = 'banner-mock.svg';"
            "UPDATE media SET body = '<svg/>' WHERE name = 'banner-progress.svg';");
    }
    // Shows the deletion took effect, so the later 200 must come from startup.
    EXPECT_EQ(call("GET", "/media/banner-mock.svg").status, 404);
    stop();
    start(dir / "test.db");
    EXPECT_EQ(call("GET", "/media/banner-mock.svg").status, 200);
    const Res redrawn = call("GET", "/media/banner-progress.svg");
    EXPECT_EQ(redrawn.status, 200);
    // The placeholder must be gone, so startup rewrites existing rows, not only missing ones.
    EXPECT_NE(redrawn.raw, "<svg/>");
}
