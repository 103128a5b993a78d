// The study bot's link to a chat-completions service of the common form (POST
// <base>/v1/chat/completions with `model` and `messages`). The key goes into the Authorization
// header of those requests and nowhere else: never into a log line, the database or a reply.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "api.hpp"

// Each call waits on the service in a request worker, so a slow, hung or flooding service must
// not keep that worker, or the others, from the rest of the students.
struct ChatLimits {
    // From the start of connecting to the last byte of the reply; then the call fails.
    std::chrono::milliseconds deadline{20000};
    // Connecting alone, within the deadline.
    std::chrono::milliseconds connect{5000};
    // A reply body longer than this fails the call; it is never read further.
    std::size_t max_reply_bytes = 256 * 1024;
    // Calls waiting on the service at once; one more fails at once instead of waiting.
    int max_calls = 2;
};

ChatService make_chat_service(std::string base_url, std::string model, std::string api_key,
                              std::function<void(const std::string&)> log, ChatLimits limits = {});

// The host (and port) of a service address such as "https://api.example.com/v1beta": what names
// the service to a student.
std::string chat_service_host(const std::string& base_url);
