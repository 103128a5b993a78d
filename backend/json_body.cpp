#include "json_body.hpp"

#include <charconv>
#include <cmath>

namespace {

[[noreturn]] void bad(std::string_view field, std::string_view what) {
    throw ApiError(400, std::string(field) + " " + std::string(what), "VALIDATION_ERROR");
}

const json* find(const json& o, std::string_view field) {
    const auto it = o.find(std::string(field));
    if (it == o.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

std::optional<std::int64_t> parse_decimal(std::string_view text) {
    std::int64_t v = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

json parse_object(const std::string& body) {
    if (trim(body).empty()) {
        return json::object();
    }
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        throw ApiError(400, "The request body is not valid JSON", "INVALID_JSON");
    }
    if (!parsed.is_object()) {
        throw ApiError(400, "The request body must be a JSON object", "INVALID_JSON");
    }
    return parsed;
}

std::string require_string(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        bad(field, "is required");
    }
    if (!v->is_string()) {
        bad(field, "must be a string");
    }
    return v->get<std::string>();
}

std::optional<std::string> optional_string(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        bad(field, "must be a string");
    }
    return v->get<std::string>();
}

std::string require_text(const json& o, std::string_view field) {
    auto text = trim(require_string(o, field));
    if (text.empty()) {
        bad(field, "must not be empty");
    }
    return text;
}

std::int64_t require_integer(const json& o, std::string_view field) {
    const auto v = optional_integer(o, field);
    if (!v) {
        bad(field, "is required");
    }
    return *v;
}

std::optional<std::int64_t> optional_integer(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        return std::nullopt;
    }
    if (v->is_number_integer()) {
        return v->get<std::int64_t>();
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
            return static_cast<std::int64_t>(d);
        }
    }
    bad(field, "must be a whole number");
}

std::optional<double> optional_number(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_number()) {
        bad(field, "must be a number");
    }
    return v->get<double>();
}

std::optional<bool> optional_bool(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_boolean()) {
        bad(field, "must be true or false");
    }
    return v->get<bool>();
}

const json& require_array(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        bad(field, "is required");
    }
    if (!v->is_array()) {
        bad(field, "must be a list");
    }
    return *v;
}

const json& require_object(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        bad(field, "is required");
    }
    if (!v->is_object()) {
        bad(field, "must be an object");
    }
    return *v;
}

std::optional<std::int64_t> id_value(const json& v) {
    if (v.is_number_integer()) {
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
            return static_cast<std::int64_t>(d);
        }
        return std::nullopt;
    }
    if (v.is_string()) {
        return parse_decimal(trim(v.get<std::string>()));
    }
    return std::nullopt;
}

std::int64_t require_id(const json& o, std::string_view field) {
    const json* v = find(o, field);
    if (!v) {
        bad(field, "is required");
    }
    const auto id = id_value(*v);
    if (!id) {
        bad(field, "must be a whole number or its decimal text");
    }
    return *id;
}

std::int64_t query_integer(const Request& r, const std::string& name, std::int64_t fallback,
                           std::int64_t low, std::int64_t high) {
    const auto text = r.query_value(name);
    if (!text || trim(*text).empty()) {
        return fallback;
    }
    const auto v = parse_decimal(trim(*text));
    if (!v || *v < low || *v > high) {
        bad(name,
            "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return *v;
}

std::int64_t path_id(const Request& r, const std::string& name, const std::string& not_found) {
    const auto it = r.params.find(name);
    const auto v = it == r.params.end() ? std::nullopt : parse_decimal(it->second);
    if (!v || *v <= 0) {
        throw ApiError(404, not_found, "NOT_FOUND");
    }
    return *v;
}

std::string trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && space(text[b])) {
        ++b;
    }
    while (e > b && space(text[e - 1])) {
        --e;
    }
    return std::string(text.substr(b, e - b));
}

std::string cut(std::string text, std::size_t max) {
    if (text.size() <= max) {
        return text;
    }
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::size_t text_length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

std::string normalise_email(const json& o, std::string_view field) {
    const std::string email = lower_ascii(trim(require_string(o, field)));
    const auto at = email.find('@');
    const bool blank = email.find_first_of(" \t\r\n") != std::string::npos;
    if (email.empty() || email.size() > 254 || blank || at == 0 || at == std::string::npos ||
        email.find('@', at + 1) != std::string::npos ||
        email.find('.', at + 2) == std::string::npos || email.back() == '.') {
        bad(field, "must be an e-mail address");
    }
    return email;
}
