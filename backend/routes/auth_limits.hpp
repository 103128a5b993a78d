// Budgets of tries that hold against guessing: how often an address may ask for a code, how
// many tries the codes of an account get, how many sign-ins an account gets before it locks, and
// how many wrong codes of other students (duel invites, referral codes) an account may enter.
// Each is a number of uses per window of time, kept in the database so that it holds across
// requests, workers and restarts; a use is taken before the work it pays for, in one statement,
// so that concurrent requests cannot take more than the budget between them.
#pragma once

#include <cstdint>
#include <string>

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
// try back, so these count wrong codes only. Each has a budget for the account and a ceiling for
// the network address it comes from, twenty accounts' worth: the server binds loopback, so every
// student of this machine shares that ceiling, and it bounds someone who opens many accounts.
// Ten wrong duel invite codes in 15 minutes for one account; 200 for one address.
inline constexpr Budget kDuelCodeTries{"duel-code-tries", 10, 15LL * 60 * 1000};
inline constexpr Budget kDuelCodeAddressTries{"duel-code-address-tries", 200, 15LL * 60 * 1000};
// Five wrong referral codes an hour for one account; 100 for one address.
inline constexpr Budget kReferralCodeTries{"referral-code-tries", 5, 60LL * 60 * 1000};
inline constexpr Budget kReferralCodeAddressTries{"referral-code-address-tries", 100,
                                                  60LL * 60 * 1000};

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
