// Account helpers that other route groups use too.
#pragma once

#include <cstdint>

#include "api.hpp"

json profile_json(db::Connection& c, std::int64_t account_id);

// The study bot's voices; an account's `valeCharacter` is one of their keys.
struct Voice {
    const char* key;
    const char* name;
    const char* blurb;
    const char* sample;
};
const std::vector<Voice>& voices();
bool is_voice(const std::string& key);
