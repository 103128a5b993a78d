// Budgets of tries on a real database, with a clock the test moves.
#include "routes/auth_limits.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "crypto.hpp"
#include "store/schema.hpp"

namespace fs = std::filesystem;

namespace {

// A budget of three uses per 3,600,000 ms (one hour), small enough to spend in a few calls.
constexpr Budget kThree{"three-an-hour", 3, 3600000};

}  // namespace

// Outside the unnamed namespace: the tests derived from it are not in it.
struct AuthLimits : ::testing::Test {
    // A random name gives each test a database file of its own.
    fs::path file = fs::temp_directory_path() / ("mv-limits-" + crypto::random_id() + ".db");
    std::unique_ptr<db::Connection> c;

    void SetUp() override {
        c = std::make_unique<db::Connection>(file);
        migrate(*c);
    }
    void TearDown() override {
        // The connection is closed before its file and the -wal and -shm files beside it are
        // removed.
        c.reset();
        for (const char* end : {"", "-wal", "-shm"}) {
            fs::remove(file.string() + end);
        }
    }
};

// The window stays anchored at the first use. At 3,599,999 ms the start is still later than now
// minus the window, so the use is refused with 1 ms to wait. At 3,600,000 ms the start equals now
// minus the window, so the window counts as over.
TEST_F(AuthLimits, AWindowHoldsItsUsesFromTheFirstOne) {
    const std::int64_t t0 = 1'000'000;
    struct Step {
        std::int64_t at;  // ms after the first use
        bool taken;
        int left;
        std::int64_t ends_in;
    };
    const std::vector<Step> steps = {
        {0, true, 2, 3600000},     {1000, true, 1, 3599000},    {2000, true, 0, 3598000},
        {3000, false, 0, 3597000},  // spent: the wait runs from the first use
        {3599999, false, 0, 1},    {3600000, true, 2, 3600000},  // the window is over; this use
                                                                 // opens the next one
    };
    for (const auto& s : steps) {
        const Use u = take_use(*c, kThree, "account:1", t0 + s.at);
        EXPECT_EQ(u.taken, s.taken) << s.at;
        EXPECT_EQ(u.left, s.left) << s.at;
        EXPECT_EQ(u.ends_in_ms, s.ends_in) << s.at;
    }
}

TEST_F(AuthLimits, PeekingTakesNothingAndRestoringGivesAllBack) {
    EXPECT_EQ(peek_use(*c, kThree, "a", 0).left, 3);
    take_use(*c, kThree, "a", 0);
    take_use(*c, kThree, "a", 10);
    for (int i = 0; i < 5; ++i) {
        // A peek takes nothing: all five peeks see the one use left after two takes.
        EXPECT_EQ(peek_use(*c, kThree, "a", 20).left, 1);
    }
    take_use(*c, kThree, "a", 20);
    EXPECT_FALSE(peek_use(*c, kThree, "a", 30).taken);
    // Other subjects and other budgets are their own.
    EXPECT_EQ(take_use(*c, kThree, "b", 30).left, 2);
    EXPECT_EQ(take_use(*c, kSignIns, "a", 30).left, kSignIns.uses - 1);
    // This clears only kThree for "a". The take on "b" at 346 continues from 2 left, and kSignIns
    // for "a" keeps its row.
    restore_uses(*c, kThree, "a");
    EXPECT_EQ(take_use(*c, kThree, "a", 40).left, 2);
    EXPECT_EQ(take_use(*c, kThree, "b", 40).left, 1);
}

// Each subject takes two of its three uses. forget_account(7) gives back "account:7" and
// "account:7:verify" only. The "account:70" subjects and "address:7" keep 1 left.
TEST_F(AuthLimits, ForgettingAnAccountLeavesOthersAlone) {
    const std::vector<std::string> subjects = {account_subject(7), account_subject(7) + ":verify",
                                               account_subject(70), account_subject(70) + ":reset",
                                               "address:7"};
    for (const auto& subject : subjects) {
        take_use(*c, kThree, subject, 0);
        take_use(*c, kThree, subject, 0);
    }
    forget_account(*c, 7);
    EXPECT_EQ(peek_use(*c, kThree, account_subject(7), 1).left, 3);
    EXPECT_EQ(peek_use(*c, kThree, account_subject(7) + ":verify", 1).left, 3);
    EXPECT_EQ(peek_use(*c, kThree, account_subject(70), 1).left, 1);
    EXPECT_EQ(peek_use(*c, kThree, account_subject(70) + ":reset", 1).left, 1);
    EXPECT_EQ(peek_use(*c, kThree, "address:7", 1).left, 1);
}

TEST_F(AuthLimits, ReturningAUseGivesOneBackAndNeverMoreThanWasTaken) {
    for (int i = 0; i < 3; ++i) {
        take_use(*c, kThree, "a", 0);
    }
    // After three takes, one return lets exactly one more take through, with 0 left.
    return_use(*c, kThree, "a");
    const Use back = take_use(*c, kThree, "a", 10);
    EXPECT_TRUE(back.taken);
    EXPECT_EQ(back.left, 0);
    EXPECT_FALSE(take_use(*c, kThree, "a", 20).taken);
    // Returned more often than taken, the budget is whole, never larger; the window keeps its
    // start.
    for (int i = 0; i < 5; ++i) {
        // These five returns bring the count from 3 down to 0, where it stops. The three takes at
        // 30 then leave 2, 1 and 0. Their window still ends 3,600,000 ms after the start at 0, so
        // ends_in_ms is 3,599,970.
        return_use(*c, kThree, "a");
    }
    // This subject has no row, so the return changes nothing, and the take at 387 inserts a fresh
    // window with 2 left.
    return_use(*c, kThree, "never-used");
    for (int left = 2; left >= 0; --left) {
        const Use u = take_use(*c, kThree, "a", 30);
        EXPECT_TRUE(u.taken);
        EXPECT_EQ(u.left, left);
        EXPECT_EQ(u.ends_in_ms, 3600000 - 30);
    }
    EXPECT_FALSE(take_use(*c, kThree, "a", 40).taken);
    EXPECT_EQ(take_use(*c, kThree, "never-used", 40).left, 2);
}

TEST(AddressPace, AnAddressPastItsWrongPasswordsWaitsForSpacedTurnsAndNoOneElseDoes) {
    using std::chrono::milliseconds;
    std::chrono::steady_clock::time_point now{};
    // The settings are three free wrong passwords per 60,000 ms with 100 ms between turns. The
    // lambda lets the test move the clock by hand.
    AddressPace pace(3, milliseconds(60000), milliseconds(100), [&] { return now; });
    const auto wrong = [&](int n) {
        for (int i = 0; i < n; ++i) {
            pace.wrong("school");
        }
    };
    wrong(2);
    EXPECT_EQ(pace.hold("school"), milliseconds(0)) << "within its budget";
    wrong(1);
    // Past it: turns follow one another `spacing` apart, each taken by the sign-in that waits.
    EXPECT_EQ(pace.hold("school"), milliseconds(0));
    // The first hold past the budget took the turn at now. Each later hold at the same instant
    // gets next_turn, which has moved 100 ms further each time.
    EXPECT_EQ(pace.hold("school"), milliseconds(100));
    EXPECT_EQ(pace.hold("school"), milliseconds(200));
    now += milliseconds(250);
    // At 250 ms the next turn is at 300 ms, so the wait is 50 ms, and next_turn moves on to 400
    // ms.
    EXPECT_EQ(pace.hold("school"), milliseconds(50));
    now += milliseconds(1000);
    // At 1,250 ms, next_turn (400 ms) has already passed, so the hold takes now, and the wait is
    // zero.
    EXPECT_EQ(pace.hold("school"), milliseconds(0)) << "turns not taken are not saved up";
    EXPECT_EQ(pace.hold("home"), milliseconds(0)) << "another address";
    now += milliseconds(60000);
    // At 61,250 ms, the window that began at time 0 has run its 60,000 ms, so nothing is held.
    EXPECT_EQ(pace.hold("school"), milliseconds(0)) << "the window is over";
    wrong(1);
    // wrong restarts the window and counts 1, which is below the 3 free wrong passwords.
    EXPECT_EQ(pace.hold("school"), milliseconds(0)) << "a new window counts from nothing";
}
