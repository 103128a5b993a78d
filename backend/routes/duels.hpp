// Duels as the other routes count them.
#pragma once

#include <cstdint>

#include "api.hpp"

// The account's finished duels: {"played", "wins"}. Its duels under way are moved on to `now_ms`
// first (a player gone, the last round run out), so a duel nobody polled to its end still counts.
json duel_stats(db::Connection& c, std::int64_t account_id, std::int64_t now_ms);
