// The whole server on a free loopback port against a fresh database, driven over HTTP: the fixture
// of the route tests.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "http_server.hpp"
#include "timeutil.hpp"

namespace fs = std::filesystem;

struct Res {
    int status = 0;
    json body;
    std::string raw;
    httplib::Headers headers;
};

struct Account {
    std::string email;
    std::string password;
    std::string token;
    std::string refresh;
};

// The code in the newest message to this address in a development mailbox: the line indented by
// four blanks.
inline std::string mailbox_code(const fs::path& mailbox, const std::string& email) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(mailbox)) {
        files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        std::ifstream in(*it);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        if (s.find("To: " + email + "\r\n") == std::string::npos) {
            continue;
        }
        const auto at = s.find("\r\n    ") + 6;
        return s.substr(at, s.find("\r\n", at) - at);
    }
    return "";
}

class ServerTest : public ::testing::Test {
  protected:
    fs::path dir = fs::temp_directory_path() / ("mv-server-" + crypto::random_id());
    std::atomic<std::int64_t> offset{0};
    std::unique_ptr<Backend> backend;
    std::unique_ptr<HttpServer> http;
    std::thread thread;
    int port = 0;
    std::mutex log_mutex;
    std::vector<std::string> log;
    // A test of the socket layer may shorten these before SetUp runs.
    ConnectionLimits limits;
    // A test may change the server's settings here before SetUp runs.
    std::function<void(Settings&)> adjust_settings;

    void SetUp() override {
        fs::create_directories(dir);
        start(dir / "test.db");
    }

    // The server on this database file (its key beside it), the fixture's mailbox and clock.
    void start(const fs::path& database) {
        Settings s;
        s.database = database;
        s.mailbox = dir / "mailbox";
        s.fast_hashing = true;
        s.threads = 4;
        s.report_number = "2348055501234";
        // This program has no reader mode of its own: the server's does the reading.
        s.notes.pdf_reader = MENTORVALE_BACKEND_EXE;
        if (adjust_settings) {
            adjust_settings(s);
        }
        backend =
            std::make_unique<Backend>(s, Clock{[this] { return system_now_ms() + offset.load(); }});
        http = std::make_unique<HttpServer>(
            *backend,
            [this](const std::string& line) {
                std::lock_guard lock(log_mutex);
                log.push_back(line);
            },
            limits);
        port = http->bind(0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { http->listen(); });
        for (int i = 0; i < 200 && call("GET", "/api/subjects").status != 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Stops the server and closes the database, folding its write-ahead log in.
    void stop() {
        http->stop();
        thread.join();
        http.reset();
        backend.reset();
    }

    void TearDown() override {
        stop();
        fs::remove_all(dir);
    }

    Res raw_call(const std::string& method, const std::string& path, const std::string& body,
                 const httplib::Headers& headers) {
        httplib::Client client("127.0.0.1", port);
        auto send = [&]() {
            if (method == "GET") {
                return client.Get(path, headers);
            }
            if (method == "POST") {
                return client.Post(path, headers, body, "application/json");
            }
            if (method == "PUT") {
                return client.Put(path, headers, body, "application/json");
            }
            if (method == "DELETE") {
                return client.Delete(path, headers);
            }
            return client.Options(path, headers);
        };
        return reply_of(send());
    }

    // What a request answered: status 0 and nothing else when no reply came.
    static Res reply_of(const httplib::Result& r) {
        Res out;
        if (!r) {
            return out;
        }
        out.status = r->status;
        out.raw = r->body;
        out.headers = r->headers;
        out.body = json::parse(r->body, nullptr, false);
        return out;
    }

    Res call(const std::string& method, const std::string& path, const json& body = nullptr,
             const std::string& token = "", httplib::Headers headers = {}) {
        if (!token.empty()) {
            headers.emplace("Authorization", "Bearer " + token);
        }
        headers.emplace("x-mv-sessions", "1");
        return raw_call(method, path, body.is_null() ? "" : body.dump(), headers);
    }

    std::string code_for(const std::string& email) { return mailbox_code(dir / "mailbox", email); }

    Account sign_up(const std::string& email, const std::string& password = "password-1") {
        const Res reg = call("POST", "/api/auth/register",
                             {{"name", "Student"}, {"email", email}, {"password", password}});
        EXPECT_EQ(reg.status, 201) << reg.raw;
        const Res v =
            call("POST", "/api/auth/verify", {{"email", email}, {"otp", code_for(email)}});
        EXPECT_EQ(v.status, 200) << v.raw;
        return Account{email, password, v.body.value("accessToken", ""),
                       v.body.value("refreshToken", "")};
    }

    json start(const std::string& token, const std::string& mode, json subjects) {
        const Res r =
            call("POST", "/api/quiz/start",
                 {{"mode", mode}, {"subjects", subjects}, {"durationInMinutes", 120}}, token);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body["quiz"];
    }

    std::string file_bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};
