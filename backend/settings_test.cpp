#include <gtest/gtest.h>

#include "settings.hpp"
#include "timeutil.hpp"

TEST(Settings, DefaultsAndEveryFlag) {
    const auto d = parse_settings({});
    ASSERT_TRUE(d.settings);
    EXPECT_EQ(d.settings->port, 4780);
    EXPECT_TRUE(d.settings->seed);
    EXPECT_FALSE(d.settings->fast_hashing);
    EXPECT_EQ(d.settings->report_number, "2348000000000");
    EXPECT_EQ(d.settings->exam_at_ms, parse_iso_time("2027-04-24T07:00:00Z"));
    EXPECT_EQ(d.settings->countdown_style, "tiles");

    const auto s =
        parse_settings({"--port", "0", "--db", "/tmp/x.db", "--mailbox", "/tmp/mb", "--no-seed",
                        "--threads", "3", "--fast-hashing", "--report-number", "2348011112222",
                        "--exam-at", "2026-05-02T08:30:00+01:00", "--countdown-style", "ring"});
    ASSERT_TRUE(s.settings) << s.message;
    EXPECT_EQ(s.settings->port, 0);
    EXPECT_EQ(s.settings->database, "/tmp/x.db");
    EXPECT_EQ(s.settings->mailbox, "/tmp/mb");
    EXPECT_FALSE(s.settings->seed);
    EXPECT_EQ(s.settings->threads, 3);
    EXPECT_TRUE(s.settings->fast_hashing);
    EXPECT_EQ(s.settings->report_number, "2348011112222");
    EXPECT_EQ(s.settings->exam_at_ms, parse_iso_time("2026-05-02T07:30:00Z"));
    EXPECT_EQ(s.settings->countdown_style, "ring");

    const auto off = parse_settings({"--exam-at", "off"});
    ASSERT_TRUE(off.settings) << off.message;
    EXPECT_FALSE(off.settings->exam_at_ms);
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
        // An exam time must be a whole ISO time with its zone.
        {"--exam-at"},
        {"--exam-at", "soon"},
        {"--exam-at", "2027-04-24"},
        {"--exam-at", "2027-04-24T07:00:00"},
        {"--exam-at", "2027-13-24T07:00:00Z"},
        {"--exam-at", "2027-04-24T07:00:00Zjunk"},
        {"--exam-at", "OFF"},
        {"--countdown-style"},
        {"--countdown-style", "poster"},
    };
    for (const auto& args : cases) {
        const auto r = parse_settings(args);
        EXPECT_FALSE(r.settings) << args.front();
        EXPECT_TRUE(r.error) << args.front();
        EXPECT_NE(r.message.find("Usage"), std::string::npos);
    }
    // The start-up error says what an exam time looks like.
    const auto soon = parse_settings({"--exam-at", "soon"});
    EXPECT_EQ(soon.message.rfind("--exam-at needs an ISO time such as 2027-04-24T07:00:00Z", 0), 0u)
        << soon.message;
    const auto help = parse_settings({"--help"});
    EXPECT_FALSE(help.settings);
    EXPECT_FALSE(help.error);
}
