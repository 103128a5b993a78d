// Budgets of tries that hold against guessing: how often an address may ask for a code, how
// many tries the codes of an account get, how many sign-ins an account gets before it locks, and
// how many wrong codes of other students (duel invites, referral codes) an account may enter.
// Each is a number of uses per window of time, kept in the database so that it holds across
// requests, workers and restarts; a use is taken before the work it pays for, in one statement,
// so that concurrent requests cannot take more than the budget between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "store/database.hpp"

struct Budget {
    const char* name;
    int uses;
    std::int64_t window_ms;  // from the first use
};

// Five codes an hour for one address, whatever their purpose.
inline constexpr Budget kCodeRequests{"code-requests", 5, 60LL * 60 * 1000};
// Five tries an hour at the codes of one account and purpose; a new e-mailed code brings five new.
inline constexpr Budget kCodeTries{"code-tries", 5, 60LL * 60 * 1000};
// Five sign-ins in 15 minutes for one account; a right password gives them back.
inline constexpr Budget kSignIns{"sign-ins", 5, 15LL * 60 * 1000};

// Codes that name something of another student are guessed by trying them. A right one gives its
// try back, so these count wrong codes only, each account's own: students of one school share a
// network address, so no budget of the address ever refuses a code, right or wrong. What bounds
// someone who opens many accounts is the budget of new accounts an address may make (below).
// Ten wrong duel invite codes in 15 minutes for one account.
inline constexpr Budget kDuelCodeTries{"duel-code-tries", 10, 15LL * 60 * 1000};
// Five wrong referral codes an hour for one account, the one given at sign-up included.
inline constexpr Budget kReferralCodeTries{"referral-code-tries", 5, 60LL * 60 * 1000};
// New accounts made from one network address in an hour: a class of 200 signing up at once has
// room, and with the per-account budgets above this bounds how fast codes can be tried from it.
inline constexpr Budget kSignUps{"sign-ups", 500, 60LL * 60 * 1000};

// Wrong passwords from one network address in 15 minutes before its sign-ins are paced (below):
// a school's students signing in at once make a few typos, not hundreds.
inline constexpr int kSignInAddressWrong = 300;
inline constexpr std::int64_t kSignInAddressWindowMs = 15LL * 60 * 1000;

struct Use {
    bool taken = false;
    int left = 0;             // uses left in the window after this one
    std::int64_t ends_in_ms;  // until the window ends and the budget is whole again
};

// The subject that names an account; its budgets' subjects begin with it.
std::string account_subject(std::int64_t account_id);

// Takes one use of the subject's budget, or none when it is spent for the window.
Use take_use(db::Connection& c, const Budget& budget, const std::string& subject,
             std::int64_t now_ms);
// Whether a use is left, without taking it.
Use peek_use(db::Connection& c, const Budget& budget, const std::string& subject,
             std::int64_t now_ms);
// Gives the whole budget back (a right code or password).
void restore_uses(db::Connection& c, const Budget& budget, const std::string& subject);
// Gives one use back (a try that turned out right, where only wrong ones count).
void return_use(db::Connection& c, const Budget& budget, const std::string& subject);
// Forgets every budget of the account.
void forget_account(db::Connection& c, std::int64_t account_id);

// Sign-ins from a network address that has tried many wrong passwords are slowed, never refused:
// the address shares its wrong tries with every student behind it, so past its budget each
// sign-in from it waits for a turn, `spacing` after the last one's, instead of being answered
// at once. A right password is so never refused for what others typed, and a spray of wrong
// ones across many accounts is held to one try per `spacing`. Kept in memory (a restart forgets
// it), read by the connection loop before a sign-in's request is served, so that one waiting
// holds no worker.
class AddressPace {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    AddressPace(int free_wrong, std::chrono::milliseconds window, std::chrono::milliseconds spacing,
                Clock now = std::chrono::steady_clock::now);

    // One more wrong password from the address.
    void wrong(const std::string& address);
    // How long a sign-in from the address that arrives now waits: nothing within the budget;
    // past it, until its turn, which it takes.
    std::chrono::milliseconds hold(const std::string& address);

  private:
    struct Address {
        std::chrono::steady_clock::time_point window_start;
        int wrong = 0;
        std::chrono::steady_clock::time_point next_turn;
    };
    // Forgets addresses whose window is over (and who wait for no turn), once many are kept.
    void prune(std::chrono::steady_clock::time_point now);

    int free_wrong_;
    std::chrono::milliseconds window_;
    std::chrono::milliseconds spacing_;
    Clock now_;
    std::mutex mutex_;
    std::unordered_map<std::string, Address> addresses_;
};
