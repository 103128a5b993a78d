// Reading a multipart/form-data body (an upload): its parts by field name.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct FormPart {
    std::string name;
    std::string filename;  // empty for a plain field
    std::string content_type;
    std::string body;
};

// The parts of the body, in order; none when the Content-Type has no boundary or the body is
// not a whole multipart body of that boundary.
std::optional<std::vector<FormPart>> parse_multipart(const std::string& content_type,
                                                     const std::string& body);
