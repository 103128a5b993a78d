/*
 * Reads the bundled seed data files and checks their entries. A missing file, an empty or
 * whitespace-only text field, or a text field that is too long becomes a std::runtime_error whose
 * message names the file or entry. seed_json and seed_text are built on required_seed_file and
 * check_seed.
 */
#include "seed/seed_data.hpp"

#include <stdexcept>

#include "json_body.hpp"
#include "seed/files.hpp"

std::string_view required_seed_file(std::string_view name) {
    const std::string_view text = seed_file(name);
    if (text.empty()) {
        throw std::runtime_error("seed data file missing: " + std::string(name));
    }
    return text;
}

nlohmann::json seed_json(std::string_view name) {
    return nlohmann::json::parse(required_seed_file(name));
}

void check_seed(bool ok, const std::string& where, const std::string& what) {
    if (!ok) {
        throw std::runtime_error("bad seed data in " + where + ": " + what);
    }
}

std::string seed_text(const nlohmann::json& o, const char* field, const std::string& where,
                      std::size_t max) {
    // at() throws when the field is absent and get<std::string>() throws when it is not a string,
    // so those failures come from the json library rather than from check_seed.
    const auto text = o.at(field).get<std::string>();
    check_seed(!trim(text).empty(), where, std::string(field) + " is empty");
    check_seed(text_length(text) <= max, where,
               std::string(field) + " is longer than " + std::to_string(max) + " characters");
    return text;
}
