// Duels as the other routes count them.
#pragma once

#include <cstdint>

#include "api.hpp"

// The account's finished duels: {"played", "wins"}. Duels whose last round has run out by `now_ms`
// are settled first, so a duel nobody polled to its end still counts.
json duel_stats(db::Connection& c, std::int64_t account_id, std::int64_t now_ms);
