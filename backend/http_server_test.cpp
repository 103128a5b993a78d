// The socket layer under clients that misbehave: oversized bodies however they are sent, quiet
// and slow connections, pipelined requests. Raw sockets, so that nothing smooths the bytes.
#include <arpa/inet.h>
#include <brotli/encode.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "server_fixture.hpp"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

int connect_to(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// Everything the server sends until it closes the connection or goes quiet for `ms`.
std::string read_until_quiet(int fd, int ms = 2000) {
    std::string out;
    char buf[16384];
    while (readable(fd, ms)) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Whether the server closes the connection within `ms`.
bool closed_within(int fd, int ms) {
    char buf[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (!readable(fd, 50)) {
            continue;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN)) {
            return true;
        }
    }
    return false;
}

int status_of(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

// Sends a request head, then body pieces until `pieces` are sent or the server answers or
// closes; answers what the server sent.
std::string stream_request(int port, const std::string& head, std::size_t pieces,
                           const std::function<std::string(std::size_t)>& piece) {
    const int fd = connect_to(port);
    send_all(fd, head);
    for (std::size_t i = 0; i < pieces && !readable(fd, 0); ++i) {
        if (!send_all(fd, piece(i))) {
            break;
        }
    }
    const std::string reply = read_until_quiet(fd);
    ::close(fd);
    return reply;
}

// The peak of this process's resident memory since the last reset, in bytes.
std::size_t peak_memory() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return static_cast<std::size_t>(std::stoull(line.substr(6))) * 1024;
        }
    }
    return 0;
}

void reset_peak_memory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A crash report whose message is `size` bytes of "a", brotli-compressed: a few kilobytes that
// inflate to far more than the body limit.
std::string brotli_bomb(std::size_t size) {
    BrotliEncoderState* enc = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    BrotliEncoderSetParameter(enc, BROTLI_PARAM_QUALITY, 5);
    BrotliEncoderSetParameter(enc, BROTLI_PARAM_LGWIN, 24);
    std::string out;
    auto feed = [&](std::string_view in, BrotliEncoderOperation op) {
        std::size_t avail_in = in.size();
        const auto* next_in = reinterpret_cast<const std::uint8_t*>(in.data());
        do {
            std::uint8_t buf[65536];
            std::size_t avail_out = sizeof buf;
            std::uint8_t* next_out = buf;
            BrotliEncoderCompressStream(enc, op, &avail_in, &next_in, &avail_out, &next_out,
                                        nullptr);
            out.append(reinterpret_cast<char*>(buf), sizeof buf - avail_out);
        } while (avail_in > 0 || BrotliEncoderHasMoreOutput(enc));
    };
    feed(R"({"message":")", BROTLI_OPERATION_PROCESS);
    const std::string block(kMiB, 'a');
    for (std::size_t done = 0; done < size; done += block.size()) {
        feed(block, BROTLI_OPERATION_PROCESS);
    }
    feed(R"("})", BROTLI_OPERATION_FINISH);
    BrotliEncoderDestroyInstance(enc);
    return out;
}

}  // namespace

// Fixtures outside the unnamed namespace: the tests derived from them are not in it.
class HttpServerTest : public ServerTest {};

class ShortLimitsTest : public ServerTest {
  protected:
    ShortLimitsTest() {
        limits.idle = std::chrono::milliseconds(300);
        limits.head = std::chrono::milliseconds(300);
        limits.max_connections = 16;
    }
};

// Closing connections wait far longer than a busy machine could need to read out the rest of a
// body, so that only the amount read out decides.
class PatientLingerTest : public ServerTest {
  protected:
    PatientLingerTest() { limits.linger = std::chrono::milliseconds(60000); }
};

TEST_F(HttpServerTest, HeadsPastTheLimitsAreAnsweredBeforeTheConnectionCloses) {
    auto head = [](std::size_t fields, const std::string& field) {
        std::string text = "GET /api/subjects HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
        for (std::size_t i = 2; i < fields; ++i) {
            text += field + std::to_string(i) + ": v\r\n";
        }
        return text + "\r\n";
    };
    struct Case {
        std::string name;
        std::string head;
        int status;
    };
    const std::vector<Case> cases = {
        {"2,000 fields past 16 KiB", head(2000, "X-Header-"), 431},
        {"2,000 short fields within 16 KiB", head(2000, "a"), 431},
        {"101 fields", head(101, "X-Header-"), 431},
        {"one field past 16 KiB",
         "GET /api/subjects HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(20000, 'a') +
             "\r\n\r\n",
         431},
        {"100 fields", head(100, "X-Header-"), 200},
    };
    for (const auto& c : cases) {
        const int fd = connect_to(port);
        EXPECT_TRUE(send_all(fd, c.head)) << c.name;
        const std::string reply = read_until_quiet(fd);
        EXPECT_EQ(status_of(reply), c.status) << c.name << ": " << reply.substr(0, 100);
        if (c.status == 431) {
            EXPECT_NE(reply.find("\r\nConnection: close\r\n"), std::string::npos) << c.name;
            EXPECT_NE(reply.find(
                          R"({"message":"That request was too large to read. Please try again."})"),
                      std::string::npos)
                << c.name;
            EXPECT_TRUE(closed_within(fd, 3000)) << c.name;
        }
        ::close(fd);
    }
}

TEST_F(PatientLingerTest, AClientThatSendsAllOfAnOversizedBodyBeforeReadingGetsTheRefusal) {
    // 16 MiB of a crash report in chunks, sent whole before a byte is read, as many clients do:
    // the refusal comes at 4 MiB, and the rest must be read out for the send to finish.
    const std::string piece(64 * 1024, 'a');
    std::string request =
        "POST /crash-reports HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    for (std::size_t sent = 0; sent < 16 * kMiB; sent += piece.size()) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        request += size + piece + "\r\n";
    }
    request += "0\r\n\r\n";
    const int fd = connect_to(port);
    EXPECT_TRUE(send_all(fd, request)) << "the server reset the connection while it was sent";
    const std::string reply = read_until_quiet(fd);
    ::close(fd);
    EXPECT_EQ(status_of(reply), 413) << reply.substr(0, 200);
    EXPECT_NE(reply.find("That is too large to send."), std::string::npos);
}

TEST_F(HttpServerTest, OversizedBodiesAreRefusedWithoutBeingHeld) {
    // 64 MiB of a crash report's message, sent three ways; the limit is 4 MiB.
    constexpr std::size_t kPieces = 1024;
    constexpr std::size_t kPiece = 64 * 1024;
    const std::string bomb = brotli_bomb(64 * kMiB);
    ASSERT_LT(bomb.size(), 64 * 1024u);
    const std::string post =
        "POST /api/crash-reports HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/json\r\n";
    const std::string letters(kPiece, 'a');
    struct Case {
        std::string name;
        std::string head;
        std::function<std::string(std::size_t)> piece;
    };
    const std::vector<Case> cases = {
        {"announced length",
         post + "Content-Length: " + std::to_string(kPieces * kPiece) + "\r\n\r\n",
         [&](std::size_t) { return letters; }},
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n",
         [&](std::size_t i) {
             std::string text = i == 0 ? R"({"message":")" + letters : letters;
             char size[16];
             std::snprintf(size, sizeof size, "%zx\r\n", text.size());
             return size + text + "\r\n";
         }},
        {"compressed",
         post + "Content-Encoding: br\r\nContent-Length: " + std::to_string(bomb.size()) +
             "\r\n\r\n",
         [&](std::size_t i) { return i == 0 ? bomb : std::string(); }},
    };
    reset_peak_memory();
    const std::size_t before = peak_memory();
    for (const auto& c : cases) {
        const std::string reply = stream_request(port, c.head, kPieces, c.piece);
        EXPECT_EQ(status_of(reply), 413) << c.name << ": " << reply.substr(0, 200);
        EXPECT_NE(reply.find("That is too large to send."), std::string::npos) << c.name;
        EXPECT_NE(reply.find("Connection: close"), std::string::npos) << c.name;
    }
    // Each body was dropped as it passed the limit: nothing near its 64 MiB was ever held.
    // The kernel's resident counts are approximate: the peak read after can fall a little short.
    const std::size_t after = peak_memory();
    const std::size_t growth = after > before ? after - before : 0;
    EXPECT_LT(growth, 16 * kMiB) << growth / kMiB << " MiB";
    auto c = backend->pool.acquire();
    auto st = c->prepare("SELECT COUNT(*) FROM crash_reports");
    st.step();
    EXPECT_EQ(st.integer(0), 0);
    // A body within the limit, however sent, still goes through.
    const std::string small = R"({"message":"TypeError"})";
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", small.size());
    const std::string reply =
        stream_request(port, post + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n", 1,
                       [&](std::size_t) { return size + small + "\r\n0\r\n\r\n"; });
    EXPECT_EQ(status_of(reply), 201) << reply;
}

TEST_F(HttpServerTest, QuietConnectionsDoNotHoldUpOthers) {
    // The server has four workers. 64 connections go quiet after one request each and 64 more
    // stop half way through their request head.
    std::vector<int> quiet;
    for (int i = 0; i < 64; ++i) {
        quiet.push_back(connect_to(port));
        send_all(quiet.back(), "GET /api/subjects HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        quiet.push_back(connect_to(port));
        send_all(quiet.back(), "GET /api/subjects HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(2, 0);
    client.set_connection_timeout(2, 0);
    const Account a = sign_up("busy@example.com");
    const auto r = client.Get("/api/users/profile", {{"Authorization", "Bearer " + a.token}});
    ASSERT_TRUE(r) << "no answer beside 128 quiet connections";
    EXPECT_EQ(r->status, 200);
    // The quiet ones are still open, and the half-sent head is answered once it is finished.
    const int half = quiet[1];
    send_all(half, "\r\n");
    EXPECT_EQ(status_of(read_until_quiet(half, 500)), 200);
    for (const int fd : quiet) {
        ::close(fd);
    }
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
    const int fd = connect_to(port);
    const std::string body = R"({"message":"first"})";
    send_all(fd,
             "POST /api/crash-reports HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
             "Content-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body +
                 "GET /api/settings/desktop-release HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /api/nothing-here HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string replies = read_until_quiet(fd);
    ::close(fd);
    const auto second = replies.find("HTTP/1.1 ", 1);
    const auto third = replies.find("HTTP/1.1 ", second + 1);
    ASSERT_NE(third, std::string::npos) << replies;
    EXPECT_EQ(status_of(replies), 201);
    EXPECT_EQ(status_of(replies.substr(second)), 200);
    EXPECT_NE(replies.find("\"enabled\":false"), std::string::npos);
    EXPECT_EQ(status_of(replies.substr(third)), 404);
}

TEST_F(ShortLimitsTest, QuietConnectionsAreClosedWhenTheirTimeIsUp) {
    // Idle after a request, idle from the start, and a head sent a byte at a time.
    const int after_request = connect_to(port);
    send_all(after_request, "GET /api/subjects HTTP/1.1\r\nHost: x\r\n\r\n");
    const int silent = connect_to(port);
    const int trickle = connect_to(port);
    const std::string head = "GET /api/subjects HTTP/1.1\r\nHost: x\r\nX-Padding: ";
    bool trickle_closed = false;
    for (std::size_t i = 0; i < 40 && !trickle_closed; ++i) {
        send_all(trickle, std::string(1, i < head.size() ? head[i] : 'a'));
        trickle_closed = closed_within(trickle, 50);
    }
    EXPECT_TRUE(trickle_closed) << "a head still arriving after 2 s was kept";
    EXPECT_TRUE(closed_within(silent, 3000));
    EXPECT_TRUE(closed_within(after_request, 3000));
    for (const int fd : {after_request, silent, trickle}) {
        ::close(fd);
    }
    // Beyond the connection limit the longest-waiting quiet connection gives way.
    std::vector<int> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(connect_to(port));
    }
    EXPECT_EQ(call("GET", "/api/subjects").status, 200);
    for (const int fd : many) {
        ::close(fd);
    }
}
