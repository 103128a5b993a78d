// The seeded study groups and the record of which a student opened.
#include <regex>
#include <set>

#include "server_fixture.hpp"

TEST_F(ServerTest, StudyGroupsAreListedByFieldForSignedInStudents) {
    // Without a token the list is refused. The next call uses the path without "/api", and both
    // forms reach the same route.
    EXPECT_EQ(call("GET", "/api/study-groups").status, 401);
    const Account a = sign_up("groups@example.com");
    const Res r = call("GET", "/study-groups", nullptr, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    // Compared in order, since the loader keeps the seed file's order of categories.
    const json expected_categories = {
        {{"key", "general"}, {"label", "General"}},
        {{"key", "science"}, {"label", "Science"}},
        {{"key", "art"}, {"label", "Arts"}},
        {{"key", "commercial"}, {"label", "Commercial"}},
        {{"key", "engineering"}, {"label", "Engineering"}},
        {{"key", "medicine"}, {"label", "Medicine"}},
        {{"key", "nursing"}, {"label", "Nursing"}},
        {{"key", "law"}, {"label", "Law"}},
        {{"key", "computing"}, {"label", "Computing"}},
    };
    EXPECT_EQ(r.body["categories"], expected_categories);
    const json& groups = r.body["groups"];
    EXPECT_EQ(groups.size(), 12u);
    // The same pattern the loader checks each link against.
    const std::regex invitation(R"(https://chat\.whatsapp\.com/[A-Za-z0-9]{22})");
    std::set<std::string> filled;
    std::set<std::string> links;
    for (const auto& g : groups) {
        EXPECT_TRUE(g["id"].is_number_integer()) << g;
        EXPECT_FALSE(g["name"].get<std::string>().empty());
        EXPECT_TRUE(g["description"].is_string());
        EXPECT_TRUE(std::regex_match(g["link"].get<std::string>(), invitation)) << g["link"];
        links.insert(g["link"].get<std::string>());
        filled.insert(g["category"].get<std::string>());
    }
    // One link per group: a link shared by two groups would shrink the set.
    EXPECT_EQ(links.size(), groups.size());
    // Every field has a group to join.
    EXPECT_EQ(filled.size(), expected_categories.size());
}

TEST_F(ServerTest, OpeningAStudyGroupIsRecordedForTheStudent) {
    const Account a = sign_up("opener@example.com");
    EXPECT_EQ(call("POST", "/api/study-groups/3/open", json::object()).status, 401);
    Res r = call("POST", "/api/study-groups/3/open", json::object(), a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body, json({{"ok", true}}));
    EXPECT_EQ(call("POST", "/study-groups/3/open", nullptr, a.token).status, 200);
    // Unknown, zero, negative, non-numeric, fractional and SQL-like ids all get the same 404 with
    // NOT_FOUND.
    for (const char* id : {"999", "0", "-1", "abc", "1.5", "3%20OR%201=1"}) {
        r = call("POST", std::string("/api/study-groups/") + id + "/open", json::object(), a.token);
        EXPECT_EQ(r.status, 404) << id;
        EXPECT_EQ(r.body["code"], "NOT_FOUND") << id;
    }
    // The table is read directly, joined on the email, so only this account's opens are counted.
    auto c = backend->pool.acquire();
    std::vector<std::int64_t> opened;
    db::for_each(*c,
                 "SELECT o.group_id FROM study_group_opens o JOIN accounts a ON a.id = "
                 "o.account_id WHERE a.email = ?",
                 {a.email}, [&](const db::Statement& st) { opened.push_back(st.integer(0)); });
    // The opens through "/api/…" and through the bare path are recorded as two rows for group 3,
    // and the refused ids add none.
    EXPECT_EQ(opened, (std::vector<std::int64_t>{3, 3}));
}
