// The study bot's link to a chat-completions service of the common form (POST
// <base>/v1/chat/completions with `model` and `messages`). The key goes into the Authorization
// header of those requests and nowhere else: never into a log line, the database or a reply.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "api.hpp"

ChatService make_chat_service(std::string base_url, std::string model, std::string api_key,
                              std::function<void(const std::string&)> log,
                              std::chrono::seconds timeout = std::chrono::seconds(30));
