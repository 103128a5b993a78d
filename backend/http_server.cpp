#include "http_server.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "json_body.hpp"
#include "timeutil.hpp"

namespace {

constexpr std::size_t kMaxBody = 4 * 1024 * 1024;

bool local_http_origin(const std::string& origin, const std::string& host) {
    const std::string prefix = "http://" + host;
    if (origin == prefix) {
        return true;
    }
    if (origin.rfind(prefix + ":", 0) != 0) {
        return false;
    }
    const std::string port = origin.substr(prefix.size() + 1);
    return !port.empty() && port.size() <= 5 &&
           port.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool allowed_origin(const std::string& origin) {
    return origin == "mentorvale://localhost" || local_http_origin(origin, "localhost") ||
           local_http_origin(origin, "127.0.0.1");
}

struct HttpServer::Impl {
    Impl(Backend& b, LogSink l) : backend(b), log(std::move(l)) {}
    Backend& backend;
    LogSink log;
    httplib::Server server;
    // httplib ignores a stop() that comes before its loop runs; these close that gap.
    std::atomic<bool> listening{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> stopping{false};

    void cors(const httplib::Request& req, httplib::Response& res) const {
        const std::string origin = req.get_header_value("Origin");
        if (!origin.empty() && allowed_origin(origin)) {
            res.set_header("Access-Control-Allow-Origin", origin);
            res.set_header("Vary", "Origin");
            res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
            res.set_header("Access-Control-Allow-Headers",
                           "Accept, Content-Type, Authorization, x-device-id, x-mv-sessions, "
                           "x-mv-platform");
            res.set_header("Access-Control-Max-Age", "600");
        }
    }

    void write(const Reply& reply, httplib::Response& res) const {
        res.status = reply.status;
        if (!reply.raw.empty()) {
            res.set_header("Cache-Control", "public, max-age=86400");
            res.set_content(reply.raw, reply.content_type.c_str());
        } else {
            res.set_header("Cache-Control", "no-store");
            res.set_content(reply.body.dump(), "application/json; charset=utf-8");
        }
        res.set_header("X-Content-Type-Options", "nosniff");
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        cors(req, res);
        if (req.method == "OPTIONS") {
            res.status = 204;
        } else {
            Request request;
            request.method = req.method;
            request.path = req.path;
            request.body = req.body;
            for (const auto& [k, v] : req.params) {
                request.query.emplace(k, v);
            }
            for (const auto& [k, v] : req.headers) {
                request.headers[lower_ascii(k)] = v;
            }
            Reply reply;
            try {
                reply = backend.handle(std::move(request));
            } catch (const std::exception& e) {
                // The one place where an unexpected failure becomes an answer.
                log(std::string("error while answering ") + req.method + " " + req.path + ": " +
                    e.what());
                reply = error_reply(500, "Something went wrong on the server. Please try again.",
                                    "INTERNAL_ERROR");
            }
            write(reply, res);
        }
        const auto ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        char timing[32];
        std::snprintf(timing, sizeof timing, "%.1fms", ms);
        log(iso_time(system_now_ms()) + " " + req.method + " " + req.path + " " +
            std::to_string(res.status) + " " + timing);
    }
};

HttpServer::HttpServer(Backend& backend, LogSink log)
    : impl_(std::make_unique<Impl>(backend, std::move(log))) {
    auto& s = impl_->server;
    const auto threads = static_cast<std::size_t>(backend.settings.threads);
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_payload_max_length(kMaxBody);
    s.set_tcp_nodelay(true);
    s.set_read_timeout(30, 0);
    s.set_write_timeout(30, 0);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        impl_->handle(req, res);
    };
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Delete(".*", handler);
    s.Patch(".*", handler);
    s.Options(".*", handler);
    // Failures that httplib answers itself (an oversized body, a malformed request).
    s.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (res.body.empty()) {
            impl_->cors(req, res);
            const std::string message = res.status == 413 ? "The request body is too large"
                                                          : "The request could not be read";
            res.set_content(json{{"message", message}}.dump(), "application/json; charset=utf-8");
        }
    });
}

HttpServer::~HttpServer() {
    stop();
}

int HttpServer::bind(int port) {
    auto& s = impl_->server;
    if (port == 0) {
        return s.bind_to_any_port("127.0.0.1");
    }
    return s.bind_to_port("127.0.0.1", port) ? port : -1;
}

void HttpServer::listen() {
    impl_->listening = true;
    if (!impl_->stopping) {
        impl_->server.listen_after_bind();
    }
    impl_->finished = true;
}

void HttpServer::stop() {
    impl_->stopping = true;
    if (impl_->listening) {
        for (int i = 0; i < 500 && !impl_->finished && !impl_->server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    impl_->server.stop();
}
