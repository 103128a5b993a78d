// The profile as the API answers it, for the sign-in replies too.
#pragma once

#include <cstdint>

#include "api.hpp"

json profile_json(db::Connection& c, std::int64_t account_id);
