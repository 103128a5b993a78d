// Reading the data files of backend/seed/: a missing file or a bad entry stops the start with a
// message naming the file and the entry.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The content of a data file that must be there.
std::string_view required_seed_file(std::string_view name);

// A data file that must be there, parsed.
nlohmann::json seed_json(std::string_view name);

// Throws "bad seed data in <where>: <what>" unless `ok`.
void check_seed(bool ok, const std::string& where, const std::string& what);

// The text field `field` of `o`: not blank and at most `max` characters.
std::string seed_text(const nlohmann::json& o, const char* field, const std::string& where,
                      std::size_t max);
