#include "chat_client.hpp"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Counts the calls under way; a call beyond the limit is turned away rather than queued, so a
// hung service holds at most that many request workers.
class Gate {
  public:
    explicit Gate(int max) : max_(max) {}
    bool enter() {
        std::lock_guard lock(mutex_);
        if (busy_ >= max_) {
            return false;
        }
        ++busy_;
        return true;
    }
    void leave() {
        std::lock_guard lock(mutex_);
        --busy_;
    }

  private:
    std::mutex mutex_;
    int busy_ = 0;
    const int max_;
};

struct Place {
    Gate& gate;
    ~Place() { gate.leave(); }
};

// httplib's time-outs are per read or write, so a service that sends a byte now and then is
// never timed out. This ends the whole call at its deadline instead: it shuts the client's socket,
// so that whatever the call waits on then fails at once. A stop that comes before the socket
// exists does nothing, so it is repeated until the call has ended.
class Watchdog {
  public:
    Watchdog(httplib::Client& client, std::chrono::steady_clock::time_point deadline)
        : thread_([this, &client, deadline] {
              std::unique_lock lock(mutex_);
              if (ended_changed_.wait_until(lock, deadline, [this] { return ended_; })) {
                  return;
              }
              fired_ = true;
              while (!ended_) {
                  lock.unlock();
                  client.stop();
                  lock.lock();
                  ended_changed_.wait_for(lock, std::chrono::milliseconds(20),
                                          [this] { return ended_; });
              }
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        ended_changed_.notify_all();
        thread_.join();
    }
    bool fired() {
        std::lock_guard lock(mutex_);
        return fired_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_changed_;
    bool ended_ = false;
    bool fired_ = false;
    // Last: it starts once the members it reads exist.
    std::thread thread_;
};

}  // namespace

std::string chat_service_host(const std::string& base_url) {
    const auto scheme_end = base_url.find("://");
    const auto start = scheme_end == std::string::npos ? 0 : scheme_end + 3;
    return base_url.substr(start, base_url.find('/', start) - start);
}

ChatService make_chat_service(std::string base_url, std::string model, std::string api_key,
                              std::function<void(const std::string&)> log, ChatLimits limits) {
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
    auto gate = std::make_shared<Gate>(limits.max_calls);
    return [origin, path, model = std::move(model), key = std::move(api_key), log = std::move(log),
            limits, gate](const std::vector<ChatTurn>& turns) -> std::optional<std::string> {
        // Only the outcome is logged: never the key, the request or the reply.
        if (!gate->enter()) {
            log("chat service busy: " + std::to_string(limits.max_calls) +
                " calls already wait on it");
            return std::nullopt;
        }
        const Place place{*gate};
        const auto deadline = std::chrono::steady_clock::now() + limits.deadline;
        json messages = json::array();
        for (const auto& t : turns) {
            messages.push_back({{"role", t.role}, {"content", t.content}});
        }
        httplib::Client client(origin);
        // No single wait may outlast the deadline either, so that a missed stop cannot keep the
        // call long.
        client.set_connection_timeout(std::min(limits.connect, limits.deadline));
        client.set_read_timeout(limits.deadline);
        client.set_write_timeout(limits.deadline);
        httplib::Request request;
        request.method = "POST";
        request.path = path;
        request.headers.emplace("Content-Type", "application/json");
        if (!key.empty()) {
            request.headers.emplace("Authorization", "Bearer " + key);
        }
        request.body = json{{"model", model}, {"messages", messages}}.dump();
        // The body is counted as it arrives (after any decompression), so an oversized one is
        // dropped before it is held whole.
        std::string body;
        bool too_large = false;
        request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t,
                                       std::uint64_t) {
            if (size > limits.max_reply_bytes - body.size()) {
                too_large = true;
                return false;
            }
            body.append(data, size);
            return true;
        };
        httplib::Response response;
        auto error = httplib::Error::Success;
        bool answered = false;
        bool late = false;
        try {
            Watchdog watchdog(client, deadline);
            answered = client.send(request, response, error);
            late = watchdog.fired();
        } catch (const std::system_error&) {
            log("chat service not asked: no thread to keep its deadline");
            return std::nullopt;
        }
        if (too_large) {
            log("chat service answered more than " + std::to_string(limits.max_reply_bytes) +
                " bytes");
            return std::nullopt;
        }
        if (!answered) {
            log(late ? "chat service gave no whole answer within " +
                           std::to_string(limits.deadline.count()) + " ms"
                     : "chat service unreachable: " + httplib::to_string(error));
            return std::nullopt;
        }
        if (response.status < 200 || response.status > 299) {
            log("chat service answered " + std::to_string(response.status));
            return std::nullopt;
        }
        const json parsed = json::parse(body, nullptr, false);
        if (parsed.is_object() && parsed.contains("choices") && parsed["choices"].is_array() &&
            !parsed["choices"].empty() && parsed["choices"][0].is_object()) {
            const json& message = parsed["choices"][0].value("message", json::object());
            if (message.is_object() && message.contains("content") &&
                message["content"].is_string() && !message["content"].get<std::string>().empty()) {
                return message["content"].get<std::string>();
            }
        }
        log("chat service answered without a reply text");
        return std::nullopt;
    };
}
