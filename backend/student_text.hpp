// The tests' check that a message is written for a student: a sentence in plain words, without
// the request's own field names or the words of the data format.
#pragma once

#include <cctype>
#include <regex>
#include <string>
#include <vector>

// What in `message` a student should not have to read; empty when it is fit to show.
inline std::vector<std::string> developer_words(const std::string& message) {
    std::vector<std::string> found;
    if (message.empty()) {
        return {"(no message)"};
    }
    if (!std::isupper(static_cast<unsigned char>(message.front()))) {
        found.push_back("(does not begin with a capital)");
    }
    const char last = message.back();
    if (last != '.' && last != '!' && last != '?') {
        found.push_back("(does not end a sentence)");
    }
    static const std::vector<std::regex> patterns = {
        // Field names as the request spells them: pushOptOut, clientQuizId, created_at.
        std::regex(R"(\b[a-z]+[A-Z][A-Za-z0-9]*\b)"),
        std::regex(R"(\b[A-Za-z0-9]+_[A-Za-z0-9_]+\b)"),
        // Paths into the body: reading.text, subjects[0].
        std::regex(R"([A-Za-z]\.[A-Za-z]|\[[0-9]*\])"),
        // The words of validation code and of the data format.
        std::regex(R"(\bmust be (a|an)\b|\bis required\b)", std::regex::icase),
        std::regex(R"(\b(string|integer|array|json|null|boolean|object|field|parameter|base64|)"
                   R"(multipart|mime|content-type|ids?)\b)",
                   std::regex::icase),
    };
    for (const auto& p : patterns) {
        for (auto it = std::sregex_iterator(message.begin(), message.end(), p);
             it != std::sregex_iterator(); ++it) {
            found.push_back(it->str());
        }
    }
    return found;
}
