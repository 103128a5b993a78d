#include <gtest/gtest.h>

#include "settings.hpp"

TEST(Settings, DefaultsAndEveryFlag) {
    const auto d = parse_settings({});
    ASSERT_TRUE(d.settings);
    EXPECT_EQ(d.settings->port, 4780);
    EXPECT_TRUE(d.settings->seed);
    EXPECT_FALSE(d.settings->fast_hashing);
    EXPECT_EQ(d.settings->report_number, "2348000000000");

    const auto s =
        parse_settings({"--port", "0", "--db", "/tmp/x.db", "--mailbox", "/tmp/mb", "--no-seed",
                        "--threads", "3", "--fast-hashing", "--report-number", "2348011112222"});
    ASSERT_TRUE(s.settings) << s.message;
    EXPECT_EQ(s.settings->port, 0);
    EXPECT_EQ(s.settings->database, "/tmp/x.db");
    EXPECT_EQ(s.settings->mailbox, "/tmp/mb");
    EXPECT_FALSE(s.settings->seed);
    EXPECT_EQ(s.settings->threads, 3);
    EXPECT_TRUE(s.settings->fast_hashing);
    EXPECT_EQ(s.settings->report_number, "2348011112222");
}

TEST(Settings, RefusesBadInput) {
    // The report number ends up in a chat address: only an international number in digits.
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},
        {"--port", "70000"},
        {"--port", "80x"},
        {"--port", "-1"},
        {"--threads", "0"},
        {"--db"},
        {"--db", ""},
        {"--bogus"},
        {"--mailbox"},
        {"--report-number"},
        {"--report-number", ""},
        {"--report-number", "+2348011112222"},
        {"--report-number", "08011112222"},
        {"--report-number", "234801111222/x"},
        {"--report-number", "2348011"},
        {"--report-number", "2348011112222333"},
    };
    for (const auto& args : cases) {
        const auto r = parse_settings(args);
        EXPECT_FALSE(r.settings) << args.front();
        EXPECT_TRUE(r.error) << args.front();
        EXPECT_NE(r.message.find("Usage"), std::string::npos);
    }
    const auto help = parse_settings({"--help"});
    EXPECT_FALSE(help.settings);
    EXPECT_FALSE(help.error);
}
