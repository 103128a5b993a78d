// The session check that every signed-in route makes.
#pragma once

#include <cstdint>
#include <optional>

#include "api.hpp"

// The signed-in account behind the request's bearer token; throws ApiError 401 otherwise.
struct Caller {
    std::int64_t account_id;
    std::int64_t session_id;
};
Caller require_caller(App& app, db::Connection& c, const Request& request);
std::optional<Caller> optional_caller(App& app, db::Connection& c, const Request& request);
