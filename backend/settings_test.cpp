/*
 * Tests parse_settings, which turns a list of command-line words into either a filled Settings or
 * a refusal. The first test checks every default, then feeds each flag and compares the stored
 * value, including how values are normalised: addresses lowercased, trailing slashes trimmed and
 * zone offsets folded into UTC. The second runs a table of argument lists, each of which must
 * yield no settings, the error flag and a message containing the usage text. It then checks that
 * --help yields neither settings nor an error.
 */
#include <gtest/gtest.h>

#include "settings.hpp"
#include "timeutil.hpp"

TEST(Settings, DefaultsAndEveryFlag) {
    // An empty argument list gives the full set of defaults, kept as the baseline d for checks
    // further down this test.
    const auto d = parse_settings({});
    // ASSERT rather than EXPECT: if no settings came back, the test stops here instead of
    // dereferencing an empty result below.
    ASSERT_TRUE(d.settings);
    EXPECT_EQ(d.settings->port, 4780);
    EXPECT_TRUE(d.settings->seed);
    EXPECT_FALSE(d.settings->fast_hashing);
    EXPECT_EQ(d.settings->report_number, "2348000000000");
    // Both sides go through parse_iso_time, so the comparison is in whatever unit exam_at_ms holds
    // rather than a hand-written count.
    EXPECT_EQ(d.settings->exam_at_ms, parse_iso_time("2027-04-24T07:00:00Z"));
    EXPECT_EQ(d.settings->countdown_style, "tiles");
    EXPECT_EQ(d.settings->support.whatsapp_number, "2348000000001");
    EXPECT_EQ(d.settings->support.email, "support@mentorvale.app");
    EXPECT_EQ(d.settings->support.hours, "Mon–Sat, 8am–8pm");
    EXPECT_EQ(d.settings->partner_portal_url, "https://partners.mentorvale.app");
    EXPECT_FALSE(d.settings->staff);
    EXPECT_TRUE(d.settings->video_library);

    // Many flags in one list: port 0 sits at the bottom of the accepted range (-1 and 70000 are
    // refused in the next test), and each flag that takes a value consumes the next word.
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
    // The +01:00 zone is folded into UTC, so 08:30 at that offset is stored as 07:30Z, one hour
    // earlier.
    EXPECT_EQ(s.settings->exam_at_ms, parse_iso_time("2026-05-02T07:30:00Z"));
    EXPECT_EQ(s.settings->countdown_style, "ring");

    const auto videos = parse_settings({"--no-video-library"});
    ASSERT_TRUE(videos.settings) << videos.message;
    EXPECT_FALSE(videos.settings->video_library);

    const auto contact = parse_settings({"--support-whatsapp", "2348099990000", "--support-email",
                                         "Help@Example.ORG", "--support-hours", "Weekdays, 9am–5pm",
                                         "--partner-portal-url", "https://partners.example.org/"});
    ASSERT_TRUE(contact.settings) << contact.message;
    EXPECT_EQ(contact.settings->support.whatsapp_number, "2348099990000");
    // The email is lowercased, while the hours text, non-ASCII dash included, is kept exactly as
    // given.
    EXPECT_EQ(contact.settings->support.email, "help@example.org");
    EXPECT_EQ(contact.settings->support.hours, "Weekdays, 9am–5pm");
    // The trailing slash on the portal address is dropped.
    EXPECT_EQ(contact.settings->partner_portal_url, "https://partners.example.org");

    // A staff flag fills settings->staff, and the referral address is lowercased as the support
    // email is.
    const auto approve = parse_settings({"--approve-referral", "Ada@Example.com"});
    ASSERT_TRUE(approve.settings) << approve.message;
    ASSERT_TRUE(approve.settings->staff);
    EXPECT_EQ(approve.settings->staff->kind, StaffAction::Kind::approve_referral);
    EXPECT_EQ(approve.settings->staff->email, "ada@example.com");
    // --reason may come before the action it belongs to, so flag order does not matter here; a
    // reason with no reject is refused in the table below.
    const auto reject =
        parse_settings({"--reason", "No public page", "--reject-referral", "ada@example.com"});
    ASSERT_TRUE(reject.settings) << reject.message;
    EXPECT_EQ(reject.settings->staff->kind, StaffAction::Kind::reject_referral);
    EXPECT_EQ(reject.settings->staff->reason, "No public page");

    EXPECT_TRUE(d.settings->chat_url.empty());
    const auto chat = parse_settings(
        {"--chat-url", "https://chat.example.org/llm//", "--chat-model", "model-7b"});
    ASSERT_TRUE(chat.settings) << chat.message;
    // Both trailing slashes are stripped, not just the last one.
    EXPECT_EQ(chat.settings->chat_url, "https://chat.example.org/llm");
    EXPECT_EQ(chat.settings->chat_model, "model-7b");
    // The key never comes from a flag.
    EXPECT_TRUE(chat.settings->chat_api_key.empty());

    EXPECT_EQ(d.settings->clock_offset_seconds, 0);
    // Accepted offsets, bounds included: 315360000 is 3650 days of 86400 seconds, and one second
    // more either way is refused in the next test.
    const std::vector<std::pair<std::string, std::int64_t>> offsets = {
        {"0", 0},
        {"-30600", -30600},
        {"86400", 86400},
        {"315360000", 315360000},
        {"-315360000", -315360000},
    };
    for (const auto& [text, seconds] : offsets) {
        const auto shifted = parse_settings({"--clock-offset-seconds", text});
        // The offset text goes into each failure message so the failing entry can be told apart.
        ASSERT_TRUE(shifted.settings) << text << ": " << shifted.message;
        EXPECT_EQ(shifted.settings->clock_offset_seconds, seconds) << text;
    }

    // The lowercase word off clears the exam time entirely; OFF in capitals is refused in the next
    // test.
    const auto off = parse_settings({"--exam-at", "off"});
    ASSERT_TRUE(off.settings) << off.message;
    EXPECT_FALSE(off.settings->exam_at_ms);
}

// Every argument list in the table must be refused, whether for a missing value, a malformed or
// out-of-range one, an unknown flag or a combination of flags that is not allowed.
TEST(Settings, RefusesBadInput) {
    // The report number ends up in a chat address: only an international number in digits.
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},
        {"--port", "70000"},
        {"--port", "80x"},
        {"--port", "-1"},
        {"--threads", "0"},
        // A clock offset is whole seconds, within ten years either way.
        {"--clock-offset-seconds"},
        {"--clock-offset-seconds", ""},
        {"--clock-offset-seconds", "1.5"},
        {"--clock-offset-seconds", "+60"},
        {"--clock-offset-seconds", "60s"},
        {"--clock-offset-seconds", "315360001"},
        {"--clock-offset-seconds", "-315360001"},
        {"--clock-offset-seconds", "99999999999999999999"},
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
        // A chat service needs both its address (http or https, no query) and a model.
        {"--chat-url", "http://127.0.0.1:8080"},
        {"--chat-model", "m"},
        {"--chat-url", "ftp://x.example", "--chat-model", "m"},
        {"--chat-url", "http://x.example/?key=1", "--chat-model", "m"},
        {"--chat-url", "http://x.example", "--chat-model", "two words"},
        {"--chat-url", "http://x.example", "--chat-model"},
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
        // The support number and address end up in links the app opens.
        {"--support-whatsapp", "+2348000000001"},
        {"--support-whatsapp", "wa.me/2348000000001"},
        {"--support-email", "support"},
        {"--support-email", "a b@example.com"},
        {"--support-email", "mailto:a@example.com?cc=b@example.com"},
        {"--support-hours", ""},
        {"--support-hours", "9am\n<script>"},
        {"--partner-portal-url", "http://partners.example.org"},
        {"--partner-portal-url", "https://partners.example.org/?next=x"},
        {"--partner-portal-url", "javascript:alert(1)"},
        {"--approve-referral"},
        {"--approve-referral", "not-an-address"},
        {"--approve-referral", "a@example.com", "--reject-referral", "b@example.com"},
        {"--reason", "no page"},
        {"--approve-referral", "a@example.com", "--reason", "no page"},
        {"--reject-referral", "a@example.com", "--reason"},
    };
    for (const auto& args : cases) {
        const auto r = parse_settings(args);
        // args.front() names the first word of the case, enough to spot which entry was accepted.
        EXPECT_FALSE(r.settings) << args.front();
        EXPECT_TRUE(r.error) << args.front();
        // Every refusal carries the usage text, not only the specific complaint.
        EXPECT_NE(r.message.find("Usage"), std::string::npos);
    }
    // The start-up error says what an exam time looks like.
    const auto soon = parse_settings({"--exam-at", "soon"});
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with the hint rather than merely containing it.
    EXPECT_EQ(soon.message.rfind("--exam-at needs an ISO time such as 2027-04-24T07:00:00Z", 0), 0u)
        << soon.message;
    const auto help = parse_settings({"--help"});
    // --help gives neither settings nor an error, which lets a caller tell a help request apart
    // from a refusal.
    EXPECT_FALSE(help.settings);
    EXPECT_FALSE(help.error);
}
