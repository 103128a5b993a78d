// Accepted connections and the one loop that watches the quiet ones. A connection that is idle
// between requests, or whose client is still sending a request head, waits in an epoll loop and
// holds no worker; a worker takes it only once a whole request head has arrived, serves that one
// request and hands it back. So idle and slow clients never keep the workers from the others.
// Only the socket layer uses this; nothing here knows HTTP beyond where a request head and its
// lines end.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct ConnectionLimits {
    // Keep-alive: how long a connection may wait for its next request.
    std::chrono::milliseconds idle{5000};
    // From the first byte of a request head to its end.
    std::chrono::milliseconds head{10000};
    // One wait for more of a request body, and all of one request's reading.
    std::chrono::milliseconds read{5000};
    std::chrono::milliseconds request{20000};
    // One wait to write more of a reply.
    std::chrono::milliseconds write{10000};
    // After a reply that closes the connection, what the client still sends is read and
    // dropped for this long (at most `linger_bytes`), so that it receives the reply instead of a
    // reset: a client that sends all of a body before it reads sees the refusal of one far past
    // the body limit only if the rest is read out.
    std::chrono::milliseconds linger{2000};
    std::size_t linger_bytes = 64 * 1024 * 1024;
    // A request head (request line and headers) longer than this, or with more header fields,
    // is refused.
    std::size_t max_head = 16 * 1024;
    std::size_t max_header_fields = 100;
    std::size_t max_requests = 100;  // per connection
    // Beyond this many open connections, the one that has waited longest without a request goes.
    std::size_t max_connections = 1000;
};

// One accepted socket, lent to a worker for one request.
class Connection {
  public:
    // Bytes of the request: what was read ahead first, then the socket. Answers -1 on a failure or
    // when a limit runs out, 0 when the client has closed.
    long read(char* data, std::size_t size);
    // Writes everything or answers -1.
    long write(const char* data, std::size_t size);
    // Whether bytes are waiting or arrive within the read limit.
    bool readable();
    bool writable();
    int fd() const;

    // Made by Connections only; State is private to it.
    struct State;
    explicit Connection(State& s) : s_(s) {}

  private:
    State& s_;
};

class Connections {
  public:
    // What becomes of a connection after one request.
    enum class Next {
        serve_again,  // wait for the next request
        close,        // the reply said so: close after reading out what the client still sends
        drop,         // the request failed: close at once
    };
    // Serves one request; `last` when the connection must close after it.
    using Serve = std::function<Next(Connection&, bool last)>;

    // How long a request whose head has arrived waits before a worker serves it (0: none): it
    // waits in the loop, holding no worker. Given the request line and the socket.
    using Hold = std::function<std::chrono::milliseconds(std::string_view request_line, int fd)>;

    // `head_refusal` is written to a client whose request head passes the limits, before the
    // connection closes.
    Connections(std::size_t workers, ConnectionLimits limits, Serve serve, std::string head_refusal,
                Hold hold = nullptr);
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // Takes an accepted socket over; it is closed by this object.
    void adopt(int fd);
    // Closes the waiting connections, lets the workers finish the requests they serve (each then
    // closes), and joins every thread. Idempotent.
    void shutdown();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
