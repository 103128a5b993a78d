/*
 * Parses a multipart/form-data body into named parts. parse_multipart takes the boundary from the
 * Content-Type parameters and walks the body from one delimiter to the next. For each part it
 * reads the content-disposition name and filename and the content-type header, then copies the
 * bytes up to the next real delimiter. Any break in that structure, or a part without a name,
 * makes the whole call return nullopt instead of a partial list.
 */
#include "multipart.hpp"

#include <string_view>

#include "json_body.hpp"

namespace {

// A parameter of a header value such as `form-data; name="pdf"; filename="a.pdf"`.
std::optional<std::string> parameter(std::string_view value, std::string_view key) {
    std::size_t at = value.find(';');
    while (at != std::string_view::npos) {
        std::size_t start = value.find_first_not_of(" \t", at + 1);
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        const auto eq = value.find('=', start);
        if (eq == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string name = lower_ascii(trim(value.substr(start, eq - start)));
        std::size_t end = eq + 1;
        std::string text;
        // A quoted value drops backslash escapes, so filename="a\"b.pdf" yields a"b.pdf; an
        // unquoted value runs to the next semicolon and is trimmed.
        if (end < value.size() && value[end] == '"') {
            ++end;
            while (end < value.size() && value[end] != '"') {
                if (value[end] == '\\' && end + 1 < value.size()) {
                    ++end;
                }
                text += value[end++];
            }
            ++end;
        } else {
            const auto stop = value.find(';', end);
            text = trim(value.substr(end, stop == std::string_view::npos ? stop : stop - end));
            end = stop == std::string_view::npos ? value.size() : stop;
        }
        if (name == key) {
            return text;
        }
        at = value.find(';', end);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<FormPart>> parse_multipart(const std::string& content_type,
                                                     const std::string& body) {
    const auto boundary = parameter(content_type, "boundary");
    // A boundary must be 1 to 200 bytes; otherwise the body is not searched at all.
    if (!boundary || boundary->empty() || boundary->size() > 200) {
        return std::nullopt;
    }
    const std::string delimiter = "--" + *boundary;
    const std::string_view text(body);
    // The first delimiter may follow a preamble; every later one follows a line break.
    std::size_t at = text.rfind(delimiter, 0) == 0 ? 0 : text.find("\r\n" + delimiter);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // Moves past the first delimiter, plus the CRLF before it when a preamble came first.
    at = at == 0 ? delimiter.size() : at + 2 + delimiter.size();
    std::vector<FormPart> parts;
    while (true) {
        // Two dashes right after a delimiter mark the closing one, so the parts gathered so far
        // are the result.
        if (text.substr(at, 2) == "--") {
            return parts;
        }
        if (text.substr(at, 2) != "\r\n") {
            return std::nullopt;
        }
        at += 2;
        const auto head_end = text.find("\r\n\r\n", at);
        if (head_end == std::string_view::npos) {
            return std::nullopt;
        }
        FormPart part;
        bool named = false;
        // Header lines without a colon are skipped; a repeated content-disposition line overrides
        // the name and filename set earlier.
        for (std::size_t line = at; line < head_end;) {
            const auto end = std::min(text.find("\r\n", line), head_end);
            const std::string_view header = text.substr(line, end - line);
            const auto colon = header.find(':');
            if (colon != std::string_view::npos) {
                const std::string key = lower_ascii(trim(header.substr(0, colon)));
                const std::string value = trim(header.substr(colon + 1));
                if (key == "content-disposition") {
                    const auto name = parameter(value, "name");
                    named = name.has_value();
                    part.name = name.value_or("");
                    part.filename = parameter(value, "filename").value_or("");
                } else if (key == "content-type") {
                    part.content_type = value;
                }
            }
            line = end + 2;
        }
        const auto content = head_end + 4;
        // A delimiter line is the boundary followed by a line break or, for the last, "--".
        const std::string marker = "\r\n" + delimiter;
        // A match not followed by CRLF or "--" is boundary-like text inside the content and is
        // skipped.
        auto next = text.find(marker, content);
        while (next != std::string_view::npos) {
            const auto after = text.substr(next + marker.size(), 2);
            if (after == "\r\n" || after == "--") {
                break;
            }
            next = text.find(marker, next + 1);
        }
        if (!named || next == std::string_view::npos) {
            return std::nullopt;
        }
        // The content excludes the CRLF that belongs to the next delimiter line.
        part.body = std::string(text.substr(content, next - content));
        parts.push_back(std::move(part));
        at = next + 2 + delimiter.size();
    }
}
