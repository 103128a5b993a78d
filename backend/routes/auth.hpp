// The session check that every signed-in route makes, and the tries at a one-time code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api.hpp"
#include "routes/auth_limits.hpp"

// The signed-in account behind the request's bearer token; throws ApiError 401 otherwise.
struct Caller {
    std::int64_t account_id;
    std::int64_t session_id;
};
Caller require_caller(App& app, db::Connection& c, const Request& request);
std::optional<Caller> optional_caller(App& app, db::Connection& c, const Request& request);

// A one-time code waiting for an account, as stored: hashed with the server key and its salt.
struct WaitingCode {
    std::string salt;
    std::string hash;
    std::int64_t expires_at = 0;
};
// One try at a waiting code, taken from the budget of code tries of `subject` (an account and
// purpose: five an hour). Throws the ApiError to answer when the code is wrong or expired or the
// tries are spent; a right code gives the tries back.
void try_code(App& app, db::Connection& c, const std::string& subject, const WaitingCode& code,
              const std::string& given);

// Entering a code that names something of another student (a duel invite, a referral code): the
// account's budget of wrong codes each try is taken from, and what a spent one answers. No budget
// of the network address refuses a code: its students share it.
struct CodeGuessing {
    const Budget& account;
    const char* error_code;  // of the 429
    const char* codes;       // for its message: "duel codes"
};
// Takes one try from the caller's budget before the code is looked up, or throws 429 saying when
// to try again. Called outside any transaction, so that a refusal rolled back keeps its try.
void take_guess(App& app, db::Connection& c, const CodeGuessing& g, std::int64_t account_id);
// The code was right: its try is given back, so only wrong codes count.
void right_guess(db::Connection& c, const CodeGuessing& g, std::int64_t account_id);

// The referral codes' guessing, shared by /referral/use-code and sign-up with a code.
extern const CodeGuessing kReferralCodeGuessing;

// The network address a request comes from, as budgets name it: by its hash keyed with the
// server key.
std::string network_subject(App& app, const Request& r);
