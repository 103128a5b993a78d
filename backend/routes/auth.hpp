// The session check that every signed-in route makes, and the tries at a one-time code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api.hpp"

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
