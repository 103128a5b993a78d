/*
 * Converts between millisecond Unix times, ISO 8601 text and day numbers. Day splits use
 * floor_div, so times before 1970 fall in the earlier day. parse_iso_time folds numeric offsets
 * back into UTC, and study_day shifts one hour before splitting.
 */
#include "timeutil.hpp"

#include <chrono>
#include <cstdio>

namespace {

// Nigeria keeps West Africa Time all year, without daylight saving.
constexpr std::int64_t kStudyOffsetMs = kHourMs;

}  // namespace

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    // Truncating division, then one step down when there is a remainder and the signs differ: -1 /
    // kDayMs gives 0 - 1 = -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t system_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string iso_time(std::int64_t ms) {
    using namespace std::chrono;
    const sys_days day{days{floor_div(ms, kDayMs)}};
    const year_month_day ymd{day};
    // ms = -1 gives day -1 and rest 86399999, which is written as 23:59:59.999 on 1969-12-31.
    const std::int64_t rest = ms - floor_div(ms, kDayMs) * kDayMs;
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(rest / 3600000),
                  int(rest / 60000 % 60), int(rest / 1000 % 60), int(rest % 1000));
    return out;
}

std::optional<std::int64_t> parse_iso_time(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s,
                    &consumed) != 6) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    if (!ymd.ok() || h > 23 || mi > 59 || s > 60) {
        return std::nullopt;
    }
    std::int64_t ms =
        sys_days{ymd}.time_since_epoch().count() * kDayMs + (h * 3600LL + mi * 60LL + s) * 1000LL;
    const char* rest = text.c_str() + consumed;
    if (*rest == '.') {
        // Each fraction digit is worth a tenth of the one before: ".5" adds 500 ms. Digits after
        // the third add nothing, because scale has reached 0.
        int scale = 100;
        for (++rest; *rest >= '0' && *rest <= '9'; ++rest) {
            ms += (*rest - '0') * scale;
            scale /= 10;
        }
    }
    // Text with no zone designator is read as UTC.
    if (*rest == 'Z' || *rest == '\0') {
        return ms;
    }
    int oh = 0, om = 0;
    if ((*rest == '+' || *rest == '-') && std::sscanf(rest + 1, "%2d:%2d", &oh, &om) == 2) {
        const std::int64_t offset = (oh * 60LL + om) * 60000LL;
        // An offset ahead of UTC is subtracted: 10:00+01:00 becomes 09:00Z.
        return *rest == '+' ? ms - offset : ms + offset;
    }
    return std::nullopt;
}

std::int64_t study_day(std::int64_t ms) {
    // 23:30 UTC is 00:30 in West Africa Time, so it counts to the next day.
    return floor_div(ms + kStudyOffsetMs, kDayMs);
}

std::string day_text(std::int64_t day) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{day}}};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return out;
}

// The + 7 lifts a negative remainder: day -1 gives 9 % 7 = 2, Wednesday.
int weekday(std::int64_t day) {
    // 1970-01-01 was a Thursday (3 when Monday is 0).
    return static_cast<int>(((day % 7) + 7 + 3) % 7);
}
