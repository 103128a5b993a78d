// Reading request bodies and query values: every failure is an ApiError 400 whose message is
// written for the student and whose `field` names the field as the request spells it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api.hpp"

// An empty body counts as {}; anything else must be a JSON object.
json parse_object(const std::string& body);

std::string require_string(const json& o, std::string_view field);
std::optional<std::string> optional_string(const json& o, std::string_view field);
// Text that must not be empty after trimming.
std::string require_text(const json& o, std::string_view field);
std::int64_t require_integer(const json& o, std::string_view field);
std::optional<std::int64_t> optional_integer(const json& o, std::string_view field);
std::optional<double> optional_number(const json& o, std::string_view field);
std::optional<bool> optional_bool(const json& o, std::string_view field);
const json& require_array(const json& o, std::string_view field);
const json& require_object(const json& o, std::string_view field);
// An id sent as a whole number or as its decimal text.
std::int64_t require_id(const json& o, std::string_view field);
std::optional<std::int64_t> id_value(const json& v);

// A whole number from a query parameter within [low, high]; absent gives the fallback.
std::int64_t query_integer(const Request& r, const std::string& name, std::int64_t fallback,
                           std::int64_t low, std::int64_t high);
// A path parameter that must be a positive whole number; otherwise 404 with the message.
std::int64_t path_id(const Request& r, const std::string& name, const std::string& not_found);

// Refusals of one field, worded for the student from the field's own words (json_body.cpp):
// what to do when it is missing, unreadable (only an old or broken app sends that), too long or
// out of range, or a message of the route's own. All 400 VALIDATION_ERROR naming the field.
ApiError field_error(std::string_view field, std::string message);
ApiError field_missing(std::string_view field);
ApiError field_unreadable(std::string_view field);
ApiError field_too_long(std::string_view field, std::size_t max_characters);
ApiError field_out_of_range(std::string_view field, std::int64_t low, std::int64_t high);

std::string trim(std::string_view text);
// Cuts text to at most `max` bytes without splitting a UTF-8 sequence.
std::string cut(std::string text, std::size_t max);
std::string lower_ascii(std::string_view text);
std::string upper_ascii(std::string_view text);
// The number of characters (code points) of UTF-8 text, as a limit in characters counts them.
std::size_t text_length(std::string_view text);
// Trimmed, lower-case address; 400 when it does not look like one.
std::string normalise_email(const json& o, std::string_view field);
