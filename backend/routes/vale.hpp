// The study bot's voices; an account's `valeCharacter` is one of their keys.
#pragma once

#include <string>
#include <vector>

struct Voice {
    const char* key;
    const char* name;
    const char* blurb;
    const char* sample;
};
const std::vector<Voice>& voices();
bool is_voice(const std::string& key);
