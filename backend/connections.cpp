#include "connections.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::string_view kHeadEnd = "\r\n\r\n";
// How often the loop looks for connections whose time is up.
constexpr int kTickMs = 100;

// Waits until the socket is ready for `events`: at most `step`, and never past `until`.
bool wait_ready(int fd, short events, std::chrono::milliseconds step,
                SteadyClock::time_point until) {
    const auto now = SteadyClock::now();
    if (now >= until) {
        return false;
    }
    const auto left = std::min<SteadyClock::duration>(step, until - now);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    pollfd p{fd, events, 0};
    int r = 0;
    do {
        r = ::poll(&p, 1, static_cast<int>(ms));
    } while (r < 0 && errno == EINTR);
    // A hang-up or an error counts as ready: the next call reports it.
    return r > 0;
}

bool would_block() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

struct Connection::State {
    int fd = -1;
    const ConnectionLimits* limits = nullptr;
    // Bytes read from the socket that the requests served so far did not use.
    std::string ahead;
    std::size_t ahead_at = 0;
    std::size_t served = 0;
    // held: a whole request head waits in the loop until `deadline`, then goes to a worker.
    enum class Phase { waiting, held, busy, lingering } phase = Phase::waiting;
    // The next request's first bytes have arrived; from then its head has `limits->head`.
    bool head_begun = false;
    SteadyClock::time_point deadline;       // of waiting, being held or lingering
    SteadyClock::time_point read_deadline;  // of the request a worker serves
    std::size_t dropped = 0;                // bytes read out while lingering
    bool watched = false;                   // in the epoll set

    std::string_view unread() const { return std::string_view(ahead).substr(ahead_at); }
};

long Connection::read(char* data, std::size_t size) {
    State& s = s_;
    if (s.ahead_at == s.ahead.size()) {
        s.ahead.resize(kReadChunk);
        s.ahead_at = 0;
        for (;;) {
            const ssize_t n = ::recv(s.fd, s.ahead.data(), kReadChunk, MSG_DONTWAIT);
            if (n >= 0) {
                s.ahead.resize(static_cast<std::size_t>(n));
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            if (!would_block() || !wait_ready(s.fd, POLLIN, s.limits->read, s.read_deadline)) {
                s.ahead.clear();
                return -1;
            }
        }
        if (s.ahead.empty()) {
            return 0;
        }
    }
    const std::size_t n = std::min(size, s.ahead.size() - s.ahead_at);
    std::copy_n(s.ahead.data() + s.ahead_at, n, data);
    s.ahead_at += n;
    return static_cast<long>(n);
}

long Connection::write(const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(s_.fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (!(n < 0 && would_block() &&
                     wait_ready(s_.fd, POLLOUT, s_.limits->write,
                                SteadyClock::time_point::max()))) {
            return -1;
        }
    }
    return static_cast<long>(size);
}

bool Connection::readable() {
    return !s_.unread().empty() || wait_ready(s_.fd, POLLIN, s_.limits->read, s_.read_deadline);
}

bool Connection::writable() {
    return wait_ready(s_.fd, POLLOUT, s_.limits->write, SteadyClock::time_point::max());
}

int Connection::fd() const {
    return s_.fd;
}

struct Connections::Impl {
    using State = Connection::State;
    using Phase = State::Phase;

    ConnectionLimits limits;
    Serve serve;
    std::string head_refusal;
    Hold hold;
    int epoll = -1;
    int wake = -1;

    // Handed to the loop: sockets just accepted, and connections a worker has finished with.
    std::mutex handoff_mutex;
    std::vector<int> adopted;
    std::vector<std::pair<State*, Next>> returned;

    // Connections whose request head has arrived go to the worker that became idle last, whose
    // caches still hold the bank and the database pages; they queue when every worker is busy.
    struct Idle {
        std::condition_variable wake;
        State* job = nullptr;
    };
    std::mutex work_mutex;
    std::vector<Idle*> idle;
    std::deque<State*> work;
    bool work_closed = false;

    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false};
    std::mutex shutdown_mutex;
    bool shut = false;

    // Owned by the loop thread: every open connection, also those lent to a worker.
    std::unordered_set<State*> open;
    std::vector<char> scratch;
    SteadyClock::time_point last_sweep;

    std::vector<std::thread> workers;
    std::thread loop;

    Impl(std::size_t worker_count, ConnectionLimits l, Serve s, std::string refusal, Hold h)
        : limits(l),
          serve(std::move(s)),
          head_refusal(std::move(refusal)),
          hold(std::move(h)),
          scratch(std::max(limits.max_head, kReadChunk)) {
        epoll = ::epoll_create1(EPOLL_CLOEXEC);
        wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (epoll < 0 || wake < 0) {
            close_handles();
            throw std::runtime_error("cannot create the connection loop");
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = nullptr;  // the wake-up
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &ev);
        loop = std::thread([this] { run_loop(); });
        for (std::size_t i = 0; i < worker_count; ++i) {
            workers.emplace_back([this] { run_worker(); });
        }
    }

    void close_handles() {
        if (epoll >= 0) {
            ::close(epoll);
        }
        if (wake >= 0) {
            ::close(wake);
        }
        epoll = wake = -1;
    }

    void poke() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake, &one, sizeof one);
    }

    // --- workers ---------------------------------------------------------------------------

    // The next connection to serve, or none when the workers stop.
    State* next_job(Idle& me) {
        std::unique_lock lock(work_mutex);
        if (!work.empty()) {
            State* s = work.front();
            work.pop_front();
            return s;
        }
        if (work_closed) {
            return nullptr;
        }
        idle.push_back(&me);
        me.wake.wait(lock, [&] { return me.job || work_closed; });
        if (!me.job) {
            std::erase(idle, &me);
            return nullptr;
        }
        return std::exchange(me.job, nullptr);
    }

    void dispatch(State* s) {
        std::lock_guard lock(work_mutex);
        if (idle.empty()) {
            work.push_back(s);
            return;
        }
        Idle* w = idle.back();
        idle.pop_back();
        w->job = s;
        w->wake.notify_one();
    }

    void run_worker() {
        Idle me;
        for (;;) {
            State* s = next_job(me);
            if (!s) {
                return;
            }
            s->read_deadline = SteadyClock::now() + limits.request;
            const bool last = stopping || s->served + 1 >= limits.max_requests;
            Next next = Next::drop;
            try {
                Connection c(*s);
                next = serve(c, last);
            } catch (...) {
                next = Next::drop;
            }
            ++s->served;
            if (last && next == Next::serve_again) {
                next = Next::close;
            }
            {
                std::lock_guard lock(handoff_mutex);
                returned.emplace_back(s, next);
            }
            poke();
        }
    }

    // --- the loop --------------------------------------------------------------------------

    void run_loop() {
        std::vector<epoll_event> events(256);
        for (;;) {
            const int n =
                ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), kTickMs);
            for (int i = 0; i < n; ++i) {
                auto* s = static_cast<State*>(events[static_cast<std::size_t>(i)].data.ptr);
                if (!s) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] const auto r = ::read(wake, &count, sizeof count);
                } else if (s->phase == Phase::waiting) {
                    look_for_head(s);
                } else if (s->phase == Phase::lingering) {
                    drain(s);
                }
            }
            take_handoffs();
            if (finished) {
                // The workers are gone, so no connection is lent out any more.
                while (!open.empty()) {
                    close_now(*open.begin());
                }
                return;
            }
            const auto now = SteadyClock::now();
            if (stopping || now - last_sweep >= std::chrono::milliseconds(kTickMs)) {
                sweep(now);
                last_sweep = now;
            }
        }
    }

    void take_handoffs() {
        std::vector<int> fds;
        std::vector<std::pair<State*, Next>> back;
        {
            std::lock_guard lock(handoff_mutex);
            fds.swap(adopted);
            back.swap(returned);
        }
        for (const auto& [s, next] : back) {
            if (stopping || next == Next::drop) {
                close_now(s);
            } else if (next == Next::close) {
                linger(s);
            } else {
                wait_for_request(s);
            }
        }
        for (const int fd : fds) {
            if (stopping || !make_room()) {
                ::close(fd);
                continue;
            }
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto* s = new State;
            s->fd = fd;
            s->limits = &limits;
            open.insert(s);
            wait_for_request(s);
        }
    }

    // At the connection limit, closes the quiet connection whose time runs out first.
    bool make_room() {
        if (open.size() < limits.max_connections) {
            return true;
        }
        State* oldest = nullptr;
        for (State* s : open) {
            const bool quiet = s->phase == Phase::waiting || s->phase == Phase::lingering;
            if (quiet && (!oldest || s->deadline < oldest->deadline)) {
                oldest = s;
            }
        }
        if (!oldest) {
            return false;
        }
        close_now(oldest);
        return true;
    }

    void watch(State* s) {
        if (!s->watched) {
            epoll_event ev{};
            // Edge-triggered: a half-sent head left in the socket wakes the loop only when more
            // of it arrives.
            ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
            ev.data.ptr = s;
            ::epoll_ctl(epoll, EPOLL_CTL_ADD, s->fd, &ev);
            s->watched = true;
        }
    }

    void unwatch(State* s) {
        if (s->watched) {
            ::epoll_ctl(epoll, EPOLL_CTL_DEL, s->fd, nullptr);
            s->watched = false;
        }
    }

    void wait_for_request(State* s) {
        s->phase = Phase::waiting;
        s->head_begun = false;
        s->deadline = SteadyClock::now() + limits.idle;
        // What was read ahead stays: it is the start of the next request.
        if (s->ahead_at > 0) {
            s->ahead.erase(0, s->ahead_at);
            s->ahead_at = 0;
        }
        watch(s);
        look_for_head(s);
    }

    enum class Head { none, partial, whole, too_large, gone };

    // A whole head with more header fields than the limit allows.
    bool too_many_fields(std::string_view head) const {
        // Each field's line begins after a line break: the request line's, or an earlier field's.
        const auto lines = std::count(head.begin(), head.begin() + head.find(kHeadEnd), '\n');
        return static_cast<std::size_t>(lines) > limits.max_header_fields;
    }

    // Looks at what has arrived of the next request without taking it from the socket.
    Head head_state(State* s) {
        const std::string_view ahead = s->unread();
        if (ahead.find(kHeadEnd) != std::string_view::npos) {
            return too_many_fields(ahead) ? Head::too_large : Head::whole;
        }
        if (ahead.size() >= limits.max_head) {
            return Head::too_large;
        }
        const std::size_t room = limits.max_head - ahead.size();
        ssize_t n = 0;
        do {
            n = ::recv(s->fd, scratch.data(), room, MSG_PEEK | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n == 0) {
            return Head::gone;
        }
        if (n < 0) {
            return !would_block() ? Head::gone : ahead.empty() ? Head::none : Head::partial;
        }
        const std::string_view peeked(scratch.data(), static_cast<std::size_t>(n));
        // The end of the head may straddle what was read ahead and what the socket holds.
        std::string joined;
        if (!ahead.empty()) {
            joined = std::string(ahead) += peeked;
        }
        const std::string_view head = ahead.empty() ? peeked : std::string_view(joined);
        if (head.find(kHeadEnd) != std::string_view::npos) {
            return too_many_fields(head) ? Head::too_large : Head::whole;
        }
        return head.size() >= limits.max_head ? Head::too_large : Head::partial;
    }

    void look_for_head(State* s) {
        switch (head_state(s)) {
            case Head::whole:
                if (stopping) {
                    close_now(s);
                    return;
                }
                unwatch(s);
                if (const auto wait =
                        hold ? hold(request_line(s), s->fd) : std::chrono::milliseconds(0);
                    wait.count() > 0) {
                    s->phase = Phase::held;
                    s->deadline = SteadyClock::now() + wait;
                    return;
                }
                s->phase = Phase::busy;
                dispatch(s);
                return;
            case Head::partial:
                if (!s->head_begun) {
                    s->head_begun = true;
                    s->deadline = SteadyClock::now() + limits.head;
                }
                return;
            case Head::none:
                return;
            case Head::too_large:
                refuse_head(s);
                return;
            case Head::gone:
                close_now(s);
                return;
        }
    }

    // The first line of a whole head, as far as it is within the head's limit.
    std::string request_line(State* s) {
        std::string head(s->unread());
        if (head.find("\r\n") == std::string::npos) {
            ssize_t n = 0;
            do {
                n = ::recv(s->fd, scratch.data(), limits.max_head, MSG_PEEK | MSG_DONTWAIT);
            } while (n < 0 && errno == EINTR);
            if (n > 0) {
                head.append(scratch.data(), static_cast<std::size_t>(n));
            }
        }
        return head.substr(0, head.find("\r\n"));
    }

    // Answers a head past the limits without reading it, then closes the connection the way a
    // reply that says so does: what the client still sends is read out first.
    void refuse_head(State* s) {
        // Nothing else is being written: every earlier reply was written whole.
        [[maybe_unused]] const auto n =
            ::send(s->fd, head_refusal.data(), head_refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        linger(s);
    }

    void linger(State* s) {
        ::shutdown(s->fd, SHUT_WR);
        s->phase = Phase::lingering;
        s->deadline = SteadyClock::now() + limits.linger;
        s->ahead.clear();
        s->ahead_at = 0;
        watch(s);
        drain(s);
    }

    // Reads out and drops what a closing connection's client still sends, until it closes.
    void drain(State* s) {
        for (;;) {
            const ssize_t n = ::recv(s->fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
            if (n > 0) {
                s->dropped += static_cast<std::size_t>(n);
                if (s->dropped > limits.linger_bytes) {
                    close_now(s);
                    return;
                }
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && would_block()) {
                return;
            } else {
                close_now(s);
                return;
            }
        }
    }

    void sweep(SteadyClock::time_point now) {
        std::vector<State*> due;
        std::vector<State*> ready;
        for (State* s : open) {
            if (s->phase == Phase::held && !stopping && s->deadline <= now) {
                ready.push_back(s);
            } else if (s->phase != Phase::busy && (stopping || s->deadline <= now)) {
                due.push_back(s);
            }
        }
        for (State* s : due) {
            close_now(s);
        }
        // In the order their time came, so that a pace between them is kept.
        std::sort(ready.begin(), ready.end(),
                  [](const State* a, const State* b) { return a->deadline < b->deadline; });
        for (State* s : ready) {
            s->phase = Phase::busy;
            dispatch(s);
        }
    }

    void close_now(State* s) {
        unwatch(s);
        ::close(s->fd);
        open.erase(s);
        delete s;
    }

    void shutdown() {
        {
            std::lock_guard lock(shutdown_mutex);
            if (shut) {
                return;
            }
            shut = true;
        }
        stopping = true;
        poke();
        {
            std::lock_guard lock(work_mutex);
            work_closed = true;
            for (Idle* w : idle) {
                w->wake.notify_one();
            }
        }
        for (auto& w : workers) {
            w.join();
        }
        finished = true;
        poke();
        loop.join();
        close_handles();
    }
};

Connections::Connections(std::size_t workers, ConnectionLimits limits, Serve serve,
                         std::string head_refusal, Hold hold)
    : impl_(std::make_unique<Impl>(workers, limits, std::move(serve), std::move(head_refusal),
                                   std::move(hold))) {}

Connections::~Connections() {
    shutdown();
}

void Connections::adopt(int fd) {
    {
        std::lock_guard lock(impl_->handoff_mutex);
        impl_->adopted.push_back(fd);
    }
    impl_->poke();
}

void Connections::shutdown() {
    impl_->shutdown();
}
