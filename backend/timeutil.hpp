// Times as the API writes them (ISO 8601, UTC) and study days (West Africa Time, UTC+1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Lengths of time in the milliseconds the clock counts in.
inline constexpr std::int64_t kHourMs = 3600 * 1000;
inline constexpr std::int64_t kDayMs = 24 * kHourMs;
inline constexpr std::int64_t kWeekMs = 7 * kDayMs;

// a / b rounded towards minus infinity (times before 1970 fall in the day or week before).
std::int64_t floor_div(std::int64_t a, std::int64_t b);
std::int64_t system_now_ms();
std::string iso_time(std::int64_t ms);
std::optional<std::int64_t> parse_iso_time(const std::string& text);
// Day number (days since 1970-01-01) of a moment in West Africa Time.
std::int64_t study_day(std::int64_t ms);
std::string day_text(std::int64_t day);
// 0 for Monday .. 6 for Sunday.
int weekday(std::int64_t day);
