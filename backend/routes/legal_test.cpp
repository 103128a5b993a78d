// The terms of use and the privacy policy: whole pages that a browser shows as they are.
#include <regex>

#include "server_fixture.hpp"

TEST_F(ServerTest, TheTermsAndThePrivacyPolicyArePlainPagesThatLinkEachOther) {
    const struct {
        const char* path;
        const char* title;
        const char* heading;
        const char* other;
    } pages[] = {
        {"/terms", "<title>Mentorvale terms of use</title>", "<h1>Terms of use</h1>",
         "href=\"/privacy\""},
        {"/privacy", "<title>Mentorvale privacy policy</title>", "<h1>Privacy policy</h1>",
         "href=\"/terms\""},
    };
    for (const auto& p : pages) {
        const Res r = call("GET", p.path);
        ASSERT_EQ(r.status, 200) << p.path << r.raw;
        EXPECT_EQ(r.headers.find("Content-Type")->second, "text/html; charset=utf-8") << p.path;
        EXPECT_EQ(r.raw.rfind("<!doctype html>", 0), 0u) << p.path;
        EXPECT_NE(r.raw.find(p.title), std::string::npos) << p.path;
        EXPECT_NE(r.raw.find(p.heading), std::string::npos) << p.path;
        EXPECT_EQ(r.raw.find("{{"), std::string::npos) << p.path;
        EXPECT_NE(r.raw.find(p.other), std::string::npos) << p.path;
        EXPECT_NE(r.raw.find("</html>"), std::string::npos) << p.path;
        // Served from the API's own origin, so nothing in it may run or load from elsewhere.
        EXPECT_EQ(r.raw.find("<script"), std::string::npos) << p.path;
        EXPECT_FALSE(std::regex_search(r.raw, std::regex(R"((src|href)\s*=\s*"?(https?:)?//)")))
            << p.path;
    }
}

TEST_F(ServerTest, ThePrivacyPolicyNamesTheFilesTheServerKeepsByDefault) {
    const Res r = call("GET", "/privacy");
    ASSERT_EQ(r.status, 200);
    // The database, the key file beside it and the mailbox, under their default names.
    const Settings defaults;
    const std::string db = defaults.database.filename().string();
    for (const std::string& file : {db, db + ".key", defaults.mailbox.filename().string()}) {
        EXPECT_NE(r.raw.find("<code>" + file + "</code>"), std::string::npos) << file;
    }
}
