// The games' rules that need no server: which bank questions a quick round can use, and how a
// reported game result is checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api.hpp"
#include "seed/bank.hpp"

// Whether a bank question can be played in a quick revision round: text only (the round shows
// no pictures), at least two options, none blank, and its right option among them.
bool fits_quick_round(const Question& q);

// A bank question as the revision rounds read it: id, text, options and the right option's
// letter.
json quick_round_question(const Question& q);

struct GameResult {
    std::string game_type;
    std::int64_t score = 0;
    std::int64_t total_questions = 0;
    bool won = false;
    std::optional<std::int64_t> duration_seconds;
    // The app's id of the result, the same on every send of it; absent from older apps.
    std::optional<std::string> client_result_id;
};

// A POST /games/results body, checked; throws ApiError 400 naming the first field that is wrong.
GameResult read_game_result(const json& body);
