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
// budgets each try is taken from, and what a spent one answers.
struct CodeGuessing {
    const Budget& account;
    const Budget& address;   // the ceiling for the network address the request comes from
    const char* error_code;  // of the 429
    const char* codes;       // for its message: "duel codes"
};
// Takes one try from the caller's budget and from their address's ceiling before the code is
// looked up, or throws 429 saying when to try again. Called outside any transaction, so that a
// refusal rolled back keeps its try.
void take_guess(App& app, db::Connection& c, const CodeGuessing& g, const Caller& caller,
                const Request& r);
// The code was right: its try is given back to both, so only wrong codes count.
void right_guess(App& app, db::Connection& c, const CodeGuessing& g, const Caller& caller,
                 const Request& r);
