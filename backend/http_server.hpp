// The socket layer: cpp-httplib on 127.0.0.1, CORS for the application's origins, the body
// limit, one log line per request (method, path, status, time; never bodies, queries or
// headers). Connections are kept by Connections, so quiet clients hold no worker.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "backend.hpp"
#include "connections.hpp"

using LogSink = std::function<void(const std::string& line)>;

// Whether a browser page of this origin may call the API.
bool allowed_origin(const std::string& origin);
// Whether a path is one of the public files (/media/...) that any origin may read.
bool public_file(const std::string& path);

// Whether something already listens on 127.0.0.1:port.
bool port_taken(int port);

class HttpServer {
  public:
    HttpServer(Backend& backend, LogSink log, ConnectionLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port); answers the bound port, or -1.
    int bind(int port);
    // Serves until stop() is called.
    void listen();
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
