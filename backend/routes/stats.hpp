// Study days and streaks, shared by the dashboard and the study-activity summary.
#pragma once

#include <cstdint>
#include <set>

#include "store/database.hpp"

struct StudyDays {
    std::set<std::int64_t> days;
    int current_streak(std::int64_t today) const {
        // A streak still counts when today has no study yet but yesterday had.
        std::int64_t d = days.count(today) ? today : today - 1;
        int n = 0;
        while (days.count(d)) {
            ++n;
            --d;
        }
        return n;
    }
    int best_streak() const {
        int best = 0;
        int run = 0;
        std::int64_t prev = 0;
        for (const auto d : days) {
            run = (run > 0 && d == prev + 1) ? run + 1 : 1;
            best = std::max(best, run);
            prev = d;
        }
        return best;
    }
};

StudyDays study_days(db::Connection& c, std::int64_t account);

double one_decimal(double v);
