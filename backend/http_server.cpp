#include "http_server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "body_decoder.hpp"
#include "chat_client.hpp"
#include "json_body.hpp"
#include "timeutil.hpp"

namespace {

// Bodies are counted as they arrive and, when compressed, as they are inflated.
constexpr std::size_t kMaxBody = 4 * 1024 * 1024;
// The one upload of notes, a PDF of at most 30 MiB (which the route holds to the byte), with
// room for the form's other fields and boundaries.
constexpr std::size_t kMaxUpload = 30 * 1024 * 1024 + 64 * 1024;

// The most a request to this path may send.
std::size_t body_limit(const std::string& path) {
    return path == "/ai-quiz/pdf" || path == "/api/ai-quiz/pdf" ? kMaxUpload : kMaxBody;
}
// httplib listens with a backlog of 5; many clients connecting at once need more.
constexpr int kBacklog = 512;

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

void address_of(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t size = sizeof addr;
    auto* a = reinterpret_cast<sockaddr*>(&addr);
    if ((peer ? ::getpeername(fd, a, &size) : ::getsockname(fd, a, &size)) != 0 ||
        addr.ss_family != AF_INET) {
        return;
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
}

// httplib answers a Range header it cannot parse with 416 before any handler runs, yet a Range
// that cannot be parsed is to be ignored (RFC 9110). The header reaches httplib under this name
// instead, and the server reads the range from it.
constexpr const char* kRangeHeader = "X-Mv-Range";

// httplib's stream over a lent connection. It notes whether a reply it writes says that the
// connection closes, since then it must, and renames the request's Range header.
class ConnectionStream : public httplib::Stream {
  public:
    explicit ConnectionStream(Connection& c) : c_(c) {}

    bool is_readable() const override { return line_at_ < line_.size() || c_.readable(); }
    bool is_writable() const override { return c_.writable(); }
    ssize_t read(char* data, size_t size) override {
        if (line_at_ == line_.size() && in_head_) {
            if (const long n = next_head_line(); n <= 0) {
                return n;
            }
        }
        if (line_at_ < line_.size()) {
            const std::size_t n = std::min(size, line_.size() - line_at_);
            std::copy_n(line_.data() + line_at_, n, data);
            line_at_ += n;
            return static_cast<ssize_t>(n);
        }
        return c_.read(data, size);
    }
    ssize_t write(const char* data, size_t size) override {
        // httplib writes each reply's status line and headers in one piece.
        const std::string_view text(data, size);
        if (text.rfind("HTTP/1.1 ", 0) == 0) {
            const auto end = text.find("\r\n\r\n");
            closes_ =
                closes_ || text.substr(0, end == std::string_view::npos ? end : end + 2)
                                   .find("\r\nConnection: close\r\n") != std::string_view::npos;
        }
        return c_.write(data, size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address_of(c_.fd(), true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address_of(c_.fd(), false, ip, port);
    }
    socket_t socket() const override { return c_.fd(); }

    bool closes() const { return closes_; }

  private:
    // The next line of the request head, a byte at a time so that nothing after the head is
    // taken from the connection: the body, or the next request, is read by whoever comes next.
    long next_head_line() {
        line_.clear();
        line_at_ = 0;
        char ch = 0;
        while (ch != '\n') {
            const long n = c_.read(&ch, 1);
            if (n <= 0) {
                return line_.empty() ? n : static_cast<long>(line_.size());
            }
            line_ += ch;
        }
        if (line_ == "\r\n") {  // the blank line that ends the head, as httplib reads it
            in_head_ = false;
        } else if (const auto colon = line_.find(':');
                   colon != std::string::npos &&
                   lower_ascii(trim(line_.substr(0, colon))) == "range") {
            line_.replace(0, colon, kRangeHeader);
        }
        return static_cast<long>(line_.size());
    }

    Connection& c_;
    bool closes_ = false;
    bool in_head_ = true;
    std::string line_;
    std::size_t line_at_ = 0;
};

// httplib's request parsing and routing, with connections kept by Connections instead of one
// worker per connection for its whole life.
class LoopServer : public httplib::Server {
  public:
    Connections* connections = nullptr;

    bool serve(httplib::Stream& stream, bool last, bool& closed) {
        return process_request(stream, last, closed, nullptr);
    }
    void widen_backlog() { ::listen(svr_sock_, kBacklog); }

  private:
    bool process_and_close_socket(socket_t sock) override {
        connections->adopt(sock);
        return true;
    }
};

// httplib's accept loop gives each accepted socket to a task; the task only passes it on.
class Handoff : public httplib::TaskQueue {
  public:
    explicit Handoff(Connections& c) : c_(c) {}
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override { c_.shutdown(); }

  private:
    Connections& c_;
};

// What a student reads when a body passes its limit, or arrives cut short, corrupt or too slowly.
constexpr const char* kTooLargeToSend = "That is too large to send. Please send something smaller.";
constexpr const char* kNotReadWhole =
    "What was sent didn't arrive whole. Please check your connection and try again.";

// The answer to a request head past the limits, written by Connections before it closes.
std::string head_refusal() {
    const std::string body =
        json{{"message", "That request was too large to read. Please try again."}}.dump();
    return "HTTP/1.1 431 Request Header Fields Too Large\r\n"
           "Content-Type: application/json; charset=utf-8\r\n"
           "Content-Length: " +
           std::to_string(body.size()) +
           "\r\n"
           "Cache-Control: no-store\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "Connection: close\r\n\r\n" +
           body;
}

enum class Body { none, read, too_large, unreadable };

// What to do with a request's body, from its head alone.
Body body_of(const httplib::Request& req) {
    const std::string coding = lower_ascii(trim(req.get_header_value("Transfer-Encoding")));
    if (!coding.empty()) {
        // httplib skips the body of a DELETE without a length, so its chunks would be read as
        // the next request.
        return coding == "chunked" && req.method != "DELETE" ? Body::read : Body::unreadable;
    }
    if (!req.has_header("Content-Length")) {
        return Body::none;
    }
    const std::string text = trim(req.get_header_value("Content-Length"));
    std::uint64_t length = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return Body::unreadable;
    }
    return length > body_limit(req.path) ? Body::too_large : length == 0 ? Body::none : Body::read;
}

// What a Range header asks of a body of `size` bytes. One range is answered ("bytes=a-b",
// "bytes=a-", "bytes=-n"); several, or another form, get the whole body, as the standard allows.
struct ByteRange {
    enum Kind { whole, part, unsatisfiable } kind = whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

ByteRange byte_range(const std::string& header, std::uint64_t size) {
    const std::string prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0 || header.find(',') != std::string::npos) {
        return {};
    }
    const std::string range_text = trim(header.substr(prefix.size()));
    const auto dash = range_text.find('-');
    if (dash == std::string::npos) {
        return {};
    }
    auto number = [](std::string_view text) -> std::optional<std::uint64_t> {
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            return std::nullopt;
        }
        return v;
    };
    const std::string_view first_text = std::string_view(range_text).substr(0, dash);
    const std::string_view last_text = std::string_view(range_text).substr(dash + 1);
    if (first_text.empty()) {
        // The last n bytes.
        const auto n = number(last_text);
        if (!n) {
            return {};
        }
        if (*n == 0 || size == 0) {
            return {ByteRange::unsatisfiable};
        }
        return {ByteRange::part, size - std::min(*n, size), size - 1};
    }
    const auto first = number(first_text);
    const auto last =
        last_text.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(last_text);
    if (!first || !last || *first > *last) {
        return {};
    }
    if (*first >= size) {
        return {ByteRange::unsatisfiable};
    }
    return {ByteRange::part, *first, std::min(*last, size - 1)};
}

}  // namespace

bool public_file(const std::string& path) {
    return path.rfind("/media/", 0) == 0 || path.rfind("/api/media/", 0) == 0;
}

bool allowed_origin(const std::string& origin) {
    return origin == "mentorvale://localhost" || local_http_origin(origin, "localhost") ||
           local_http_origin(origin, "127.0.0.1");
}

struct HttpServer::Impl {
    Impl(Backend& b, LogSink l, ConnectionLimits limits)
        : backend(b),
          log(std::move(l)),
          connections(
              static_cast<std::size_t>(b.settings.threads), limits,
              [this](Connection& c, bool last) { return serve(c, last); }, head_refusal(),
              [this](std::string_view line, int fd) { return hold(line, fd); }) {
        server.connections = &connections;
    }
    Backend& backend;
    LogSink log;
    LoopServer server;
    // Declared after the server: its workers stop before the server goes.
    Connections connections;
    // httplib ignores a stop() that comes before its loop runs; these close that gap.
    std::atomic<bool> listening{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> stopping{false};

    Connections::Next serve(Connection& c, bool last) {
        ConnectionStream stream(c);
        bool closed = false;
        if (!server.serve(stream, last, closed)) {
            return Connections::Next::drop;
        }
        return closed || last || stream.closes() ? Connections::Next::close
                                                 : Connections::Next::serve_again;
    }

    // A sign-in from an address that has tried many wrong passwords waits for its turn.
    std::chrono::milliseconds hold(std::string_view line, int fd) {
        const auto path_end = line.find_first_of(" ?", 5);
        if (!line.starts_with("POST ") || path_end == std::string_view::npos) {
            return std::chrono::milliseconds(0);
        }
        const std::string_view path = line.substr(5, path_end - 5);
        if (path != "/auth/login" && path != "/api/auth/login") {
            return std::chrono::milliseconds(0);
        }
        std::string ip;
        int port = 0;
        address_of(fd, true, ip, port);
        return backend.sign_in_pace.hold(ip);
    }

    void cors(const httplib::Request& req, httplib::Response& res) const {
        if (public_file(req.path)) {
            // Seeded pictures and PDFs are the same for everyone and never read with
            // credentials, so any page may fetch them: the PDF reader's pdf.js runs in a
            // sandboxed frame, whose requests carry the origin "null".
            res.set_header("Access-Control-Allow-Origin", "*");
            res.set_header("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
            res.set_header("Access-Control-Allow-Headers", "Range");
            res.set_header("Access-Control-Expose-Headers",
                           "Accept-Ranges, Content-Length, Content-Range");
            res.set_header("Access-Control-Max-Age", "600");
            return;
        }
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

    // Moves the reply's text into the response: a mock exam's is 100 KB.
    void write(const httplib::Request& req, Reply reply, httplib::Response& res) const {
        res.status = reply.status;
        // httplib never sees the Range header (ConnectionStream renames it), so it neither
        // refuses one it cannot parse nor cuts a JSON body to it: a file's one range is answered
        // below, and JSON replies are always whole.
        const std::string range = req.get_header_value(kRangeHeader);
        std::string type = "application/json; charset=utf-8";
        if (!reply.raw.empty()) {
            res.set_header("Cache-Control", "public, max-age=86400");
            res.set_header("Accept-Ranges", "bytes");
            type = reply.content_type;
            // A reader may fetch a large PDF in parts.
            const auto size = reply.raw.size();
            const ByteRange r = reply.status == 200 ? byte_range(range, size) : ByteRange{};
            if (r.kind == ByteRange::part) {
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(r.first) + "-" +
                                                    std::to_string(r.last) + "/" +
                                                    std::to_string(size));
                reply.raw = reply.raw.substr(r.first, r.last - r.first + 1);
            } else if (r.kind == ByteRange::unsatisfiable) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                reply.raw =
                    json{{"message", "The range asked for lies past the end of the file"}}.dump();
                type = "application/json; charset=utf-8";
            }
            res.body = std::move(reply.raw);
        } else {
            res.set_header("Cache-Control", "no-store");
            res.body = !reply.json_text.empty() ? std::move(reply.json_text) : reply.body.dump();
        }
        res.set_header("Content-Type", type);
        res.set_header("X-Content-Type-Options", "nosniff");
        for (const auto& [name, value] : reply.headers) {
            res.set_header(name, value);
        }
    }

    void log_request(const httplib::Request& req, const httplib::Response& res,
                     std::chrono::steady_clock::time_point started) const {
        const auto ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        char timing[32];
        std::snprintf(timing, sizeof timing, "%.1fms", ms);
        log(iso_time(system_now_ms()) + " " + req.method + " " + req.path + " " +
            std::to_string(res.status) + " " + timing);
    }

    // A request refused before its body was read, or part way: the rest of the body is still on
    // the connection, so it closes.
    void refuse(const httplib::Request& req, httplib::Response& res, int status,
                const std::string& message) const {
        cors(req, res);
        res.set_header("Connection", "close");
        write(req, error_reply(status, message), res);
    }

    void answer(const httplib::Request& req, std::string body, httplib::Response& res) {
        cors(req, res);
        if (req.method == "OPTIONS") {
            res.status = 204;
            return;
        }
        Request request;
        // A HEAD is answered as its GET; httplib sends the head of the reply without the body.
        request.method = req.method == "HEAD" ? "GET" : req.method;
        request.path = req.path;
        request.body = std::move(body);
        request.peer = req.remote_addr;
        for (const auto& [k, v] : req.params) {
            request.query.emplace(k, v);
        }
        for (const auto& [k, v] : req.headers) {
            request.headers[lower_ascii(k)] = v;
        }
        Reply reply;
        try {
            reply = backend.handle(std::move(request));
        } catch (const db::StorageError& e) {
            // Refused in words, so that the student knows to try again; said in the log, so that
            // whoever runs the server sees the disk is full.
            log(std::string("storage failed while answering ") + req.method + " " + req.path +
                ": " + e.what());
            reply = storage_unavailable();
        } catch (const std::exception& e) {
            // The one place where an unexpected failure becomes an answer.
            log(std::string("error while answering ") + req.method + " " + req.path + ": " +
                e.what());
            reply = error_reply(500, "Something went wrong on the server. Please try again.",
                                "INTERNAL_ERROR");
        }
        write(req, std::move(reply), res);
    }

    // GET, HEAD and OPTIONS: a body is not read, so the connection closes after the answer.
    void handle(const httplib::Request& req, httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        answer(req, {}, res);
        if (body_of(req) != Body::none) {
            res.set_header("Connection", "close");
        }
        log_request(req, res, started);
    }

    void read_body(const httplib::Request& req, httplib::Response& res,
                   const httplib::ContentReader& read) {
        const std::size_t limit = body_limit(req.path);
        std::unique_ptr<BodyDecoder> decoder;
        const std::string coding = trim(req.get_header_value("Content-Encoding"));
        if (!coding.empty() && lower_ascii(coding) != "identity") {
            decoder = BodyDecoder::make(coding, limit);
            if (!decoder) {
                refuse(req, res, 415, kUnreadableForm);
                return;
            }
            // Inflated here, within the limit; httplib would inflate all of it. The request is
            // httplib's own object, passed on as const.
            const_cast<httplib::Request&>(req).headers.erase("Content-Encoding");
        }
        // httplib parses a multipart body itself when it sees its type, and fails when asked for
        // the raw bytes instead; the routes parse uploads themselves, within the body limit. The
        // type is hidden from it while the body is read, then put back.
        auto& headers = const_cast<httplib::Request&>(req).headers;
        std::optional<std::string> upload_type;
        if (req.is_multipart_form_data()) {
            upload_type = req.get_header_value("Content-Type");
            headers.erase("Content-Type");
            headers.emplace("Content-Type", "application/octet-stream");
        }
        std::string body;
        // Without a final size up front (chunked or compressed), room for the limit keeps the
        // buffer from moving as it fills; its pages are only used as it does.
        body.reserve(decoder || req.has_header("Transfer-Encoding")
                         ? limit
                         : req.get_header_value<std::uint64_t>("Content-Length"));
        std::size_t received = 0;
        auto state = BodyDecoder::Result::ok;
        // Bytes are counted as they arrive, and again as they are inflated.
        bool complete = read([&](const char* data, std::size_t size) {
            received += size;
            if (received > limit) {
                state = BodyDecoder::Result::too_large;
            } else if (decoder) {
                state = decoder->feed(std::string_view(data, size), body);
            } else {
                body.append(data, size);
            }
            return state == BodyDecoder::Result::ok;
        });
        if (complete && decoder) {
            state = decoder->finish();
        }
        if (upload_type) {
            headers.erase("Content-Type");
            headers.emplace("Content-Type", *upload_type);
        }
        if (state == BodyDecoder::Result::too_large) {
            refuse(req, res, 413, kTooLargeToSend);
        } else if (!complete || state != BodyDecoder::Result::ok) {
            refuse(req, res, 400, kNotReadWhole);
        } else {
            answer(req, std::move(body), res);
        }
    }

    void handle_with_body(const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& read) {
        const auto started = std::chrono::steady_clock::now();
        switch (body_of(req)) {
            case Body::none:
                answer(req, {}, res);
                break;
            case Body::too_large:
                refuse(req, res, 413, kTooLargeToSend);
                break;
            case Body::unreadable:
                refuse(req, res, 400, kNotReadWhole);
                break;
            case Body::read:
                read_body(req, res, read);
                break;
        }
        log_request(req, res, started);
    }
};

HttpServer::HttpServer(Backend& backend, LogSink log, ConnectionLimits limits)
    : impl_(std::make_unique<Impl>(backend, std::move(log), limits)) {
    const Settings& settings = backend.settings;
    if (!settings.chat_url.empty()) {
        ChatLimits chat_limits;
        chat_limits.deadline = settings.chat_deadline;
        // A quarter of the request workers at most wait on the service, so the rest keep
        // serving while it hangs.
        chat_limits.max_calls = std::max(1, settings.threads / 4);
        backend.app.chat = make_chat_service(settings.chat_url, settings.chat_model,
                                             settings.chat_api_key, impl_->log, chat_limits);
        backend.app.chat_name = {chat_service_host(settings.chat_url), settings.chat_model};
    }
    auto& s = impl_->server;
    s.new_task_queue = [this] { return new Handoff(impl_->connections); };
    // Each path's own limit is kept by body_of and read_body; httplib's only has to allow it.
    s.set_payload_max_length(kMaxUpload);
    s.set_tcp_nodelay(true);
    // Time-outs are kept by Connections; these only go into httplib's Keep-Alive header.
    s.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idle).count());
    s.set_keep_alive_max_count(limits.max_requests);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        impl_->handle(req, res);
    };
    auto with_body = [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& read) {
        impl_->handle_with_body(req, res, read);
    };
    s.Get(".*", handler);
    s.Options(".*", handler);
    s.Post(".*", with_body);
    s.Put(".*", with_body);
    s.Patch(".*", with_body);
    s.Delete(".*", with_body);
    // A client that waits for "100 Continue" before sending an oversized body never sends it.
    s.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response&) {
        return body_of(req) == Body::too_large ? 413 : 100;
    });
    // Failures that httplib answers itself (a malformed request, an oversized body announced
    // with Expect): the connection's state is unknown after them, so it closes.
    s.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (res.body.empty()) {
            impl_->cors(req, res);
            res.set_header("Connection", "close");
            const std::string message = res.status == 413 ? kTooLargeToSend : kNotReadWhole;
            res.set_content(json{{"message", message}}.dump(), "application/json; charset=utf-8");
        }
    });
}

HttpServer::~HttpServer() {
    stop();
}

int HttpServer::bind(int port) {
    auto& s = impl_->server;
    // httplib's default sets SO_REUSEPORT, with which a second server on a held port binds too
    // and the kernel splits the connections between the two. SO_REUSEADDR alone still lets a
    // restart take its port back from connections in TIME_WAIT, but never from a listener.
    s.set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const int bound = port == 0 ? s.bind_to_any_port("127.0.0.1")
                                : (s.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound > 0) {
        s.widen_backlog();
    }
    return bound;
}

void HttpServer::listen() {
    impl_->listening = true;
    if (!impl_->stopping) {
        impl_->server.listen_after_bind();
    }
    impl_->connections.shutdown();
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

bool port_taken(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return answered;
}
