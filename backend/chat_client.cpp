#include "chat_client.hpp"

#include <httplib.h>

ChatService make_chat_service(std::string base_url, std::string model, std::string api_key,
                              std::function<void(const std::string&)> log,
                              std::chrono::seconds timeout) {
    // "http://host:port/prefix": httplib takes the scheme, host and port, the path goes on each
    // request.
    while (!base_url.empty() && base_url.back() == '/') {
        base_url.pop_back();
    }
    const auto host_start = base_url.find("://") + 3;
    const auto path_start = base_url.find('/', host_start);
    const std::string origin = base_url.substr(0, path_start);
    const std::string path = (path_start == std::string::npos ? "" : base_url.substr(path_start)) +
                             "/v1/chat/completions";
    return [origin, path, model = std::move(model), key = std::move(api_key), log = std::move(log),
            timeout](const std::vector<ChatTurn>& turns) -> std::optional<std::string> {
        json messages = json::array();
        for (const auto& t : turns) {
            messages.push_back({{"role", t.role}, {"content", t.content}});
        }
        httplib::Client client(origin);
        client.set_connection_timeout(std::chrono::seconds(5));
        client.set_read_timeout(timeout);
        client.set_write_timeout(timeout);
        httplib::Headers headers;
        if (!key.empty()) {
            headers.emplace("Authorization", "Bearer " + key);
        }
        const auto r =
            client.Post(path, headers, json{{"model", model}, {"messages", messages}}.dump(),
                        "application/json");
        // Only the outcome is logged: never the key, the request or the reply.
        if (!r) {
            log("chat service unreachable: " + httplib::to_string(r.error()));
            return std::nullopt;
        }
        if (r->status < 200 || r->status > 299) {
            log("chat service answered " + std::to_string(r->status));
            return std::nullopt;
        }
        const json body = json::parse(r->body, nullptr, false);
        if (body.is_object() && body.contains("choices") && body["choices"].is_array() &&
            !body["choices"].empty() && body["choices"][0].is_object()) {
            const json& message = body["choices"][0].value("message", json::object());
            if (message.is_object() && message.contains("content") &&
                message["content"].is_string() && !message["content"].get<std::string>().empty()) {
                return message["content"].get<std::string>();
            }
        }
        log("chat service answered without a reply text");
        return std::nullopt;
    };
}
