// Runs the real executable: flags, the listening line, a request, and a clean stop on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "backend.hpp"
#include "crypto.hpp"
#include "server_fixture.hpp"
#include "timeutil.hpp"

// Declared so that `posix_spawn` can hand the test's own environment to the server.
extern char** environ;

namespace {

// `pid` is -1 when nothing is running, or once the process has been reaped. `out` is the read end
// of the child's standard output pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Starts the backend executable with `args`. Standard output goes into a pipe and standard error
// into the file `err`, which is created or truncated with mode 0600.
Child spawn(const std::vector<std::string>& args, const fs::path& err) {
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    // The child closes its copy of the read end, so only the test holds it.
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::string exe = MENTORVALE_BACKEND_EXE;
    argv.push_back(exe.data());
    // `posix_spawn` needs non-const `char*` arguments, so the arguments are copied. The copy must
    // live until the spawn call returns.
    std::vector<std::string> copy = args;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Child c;
    EXPECT_EQ(posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end. Once the child closes its output (at exit at the latest),
    // reads then reach end of file; if the end stayed open, `read_all` would block forever.
    close(pipe_fds[1]);
    c.out = pipe_fds[0];
    return c;
}

// Reads until end of file or an error, so this blocks until the child has closed its standard
// output.
std::string read_all(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Reads one byte at a time so that nothing after the newline is consumed. If the child ends
// without writing a newline, the partial or empty text read so far is returned.
std::string read_line(int fd) {
    std::string line;
    char ch = 0;
    while (read(fd, &ch, 1) == 1 && ch != '\n') {
        line += ch;
    }
    return line;
}

// Kills a server that a failed assertion left running.
struct KillOnExit {
    // Held by reference, so setting the `Child`'s `pid` to -1 after a normal stop disarms the
    // guard.
    pid_t& pid;
    ~KillOnExit() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Polls every 10 ms, 500 times, which is about five seconds. Returns the exit status, or 128 plus
// the signal number when a signal ended the process, or -1 after killing a process that had not
// ended in time.
int wait_exit(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// A new folder for one test's databases, mailbox and logs.
fs::path fresh_folder() {
    // The random id keeps concurrent test runs from sharing a folder.
    fs::path dir = fs::temp_directory_path() / ("mv-main-" + crypto::random_id());
    fs::create_directories(dir);
    return dir;
}

// The executable on a free port with this database, its mailbox beside it; answers it and the
// port once it listens.
std::pair<Child, int> serve(const fs::path& dir, const fs::path& db, const std::string& log) {
    // Port 0 lets the system choose a free port. The server reports the chosen port at the end of
    // its listening line on standard output.
    Child c = spawn({"--port", "0", "--db", db.string(), "--mailbox", (dir / "mail").string(),
                     "--fast-hashing", "--threads", "2"},
                    dir / log);
    const std::string line = read_line(c.out);
    EXPECT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
    // The port is the text after the last colon. An empty line, when the child died before
    // listening, gives port 0 instead of `std::stoi` throwing.
    return {c, line.empty() ? 0 : std::stoi(line.substr(line.rfind(':') + 1))};
}

// Stops a server with SIGTERM, as it must stop cleanly.
void stop(Child& c) {
    // A clean stop means exit status 0 within `wait_exit`'s time. Setting `pid` to -1 disarms any
    // `KillOnExit` holding this `Child`.
    kill(c.pid, SIGTERM);
    EXPECT_EQ(wait_exit(c.pid), 0);
    c.pid = -1;
    close(c.out);
}

constexpr const char* kJson = "application/json";

// A new student, verified through the mailbox: the headers that sign them in.
httplib::Headers signed_up(httplib::Client& client, const fs::path& dir, const std::string& name,
                           const std::string& email) {
    // Registers the student, then verifies the account with the code that `mailbox_code` finds in
    // the mailbox folder. The access token from the verify reply becomes a Bearer header; a failed
    // verify parses "{}" and gives an empty token.
    const auto made = client.Post(
        "/api/auth/register",
        json{{"name", name}, {"email", email}, {"password", "password-1"}}.dump(), kJson);
    EXPECT_EQ(made ? made->status : 0, 201);
    const auto verified = client.Post(
        "/api/auth/verify",
        json{{"email", email}, {"otp", mailbox_code(dir / "mail", email)}}.dump(), kJson);
    EXPECT_EQ(verified ? verified->status : 0, 200);
    return {{"Authorization",
             "Bearer " + json::parse(verified ? verified->body : "{}").value("accessToken", "")}};
}

// One subject, with its id sent as text, and three questions.
constexpr const char* kThreeQuestions =
    R"({"mode":"practice","subjects":[{"subjectId":"1","numberOfQuestions":3}]})";

// Answers every question of a started quiz with its first option: the submit's status.
int submit_all(httplib::Client& client, const httplib::Headers& who, const json& quiz) {
    // Answers are keyed by each question's id as decimal text. Whether the first option is correct
    // does not matter here, only that the submit is accepted.
    json answers = json::object();
    for (const auto& q : quiz.at("groupedQuestions").at(0).at("questions")) {
        answers[std::to_string(q.at("id").get<std::int64_t>())] = q.at("options").at(0).at("text");
    }
    const auto submitted = client.Post("/api/quiz/" + quiz.at("_id").get<std::string>() + "/submit",
                                       who, json{{"answers", answers}}.dump(), kJson);
    return submitted ? submitted->status : 0;
}

}  // namespace

// The query string carries a `secret` value, which the request log line must leave out.
TEST(Executable, ServesOnLoopbackAndStopsCleanlyOnSigterm) {
    const fs::path dir = fresh_folder();
    Child c = spawn({"--port", "0", "--db", (dir / "x.db").string(), "--mailbox",
                     (dir / "mail").string(), "--fast-hashing", "--threads", "2"},
                    dir / "err.log");
    const std::string line = read_line(c.out);
    ASSERT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
    const int port = std::stoi(line.substr(line.rfind(':') + 1));
    httplib::Client client("127.0.0.1", port);
    const auto r = client.Get("/api/subjects?secret=abc");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Starting the server creates both the mailbox folder and the database file.
    EXPECT_TRUE(fs::is_directory(dir / "mail"));
    EXPECT_TRUE(fs::exists(dir / "x.db"));

    kill(c.pid, SIGTERM);
    EXPECT_EQ(wait_exit(c.pid), 0);
    close(c.out);
    std::ifstream in(dir / "err.log");
    std::stringstream log;
    log << in.rdbuf();
    // The request is logged as method, path and status, with no query string.
    EXPECT_NE(log.str().find("GET /api/subjects 200"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("secret=abc"), std::string::npos);
    EXPECT_NE(log.str().find("stopped"), std::string::npos);
    fs::remove_all(dir);
}

TEST(Executable, RefusesAPortThatAnotherServerHolds) {
    const fs::path dir = fresh_folder();
    // Builds the arguments for a given port and database file name; the mailbox folder is shared.
    const auto flags = [&](const std::string& port, const std::string& db) {
        return std::vector<std::string>{"--port",
                                        port,
                                        "--db",
                                        (dir / db).string(),
                                        "--mailbox",
                                        (dir / "mail").string(),
                                        "--fast-hashing",
                                        "--threads",
                                        "2"};
    };
    Child first = spawn(flags("0", "first.db"), dir / "first.log");
    const std::string line = read_line(first.out);
    ASSERT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
    const std::string port = line.substr(line.rfind(':') + 1);

    // A second server on the same port, with its own database, must not start at all.
    Child second = spawn(flags(port, "second.db"), dir / "second.log");
    // The second process exits with 1 before printing a listening line, so its standard output
    // stays empty.
    EXPECT_EQ(wait_exit(second.pid), 1);
    EXPECT_EQ(read_all(second.out), "");
    close(second.out);
    std::ifstream in(dir / "second.log");
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_EQ(said.str(), "cannot listen on 127.0.0.1:" + port +
                              ": the port is taken (another server is listening there)\n");

    // Every request, each on a connection of its own, reaches the first.
    constexpr int kRequests = 40;
    // Each iteration makes a new client and so a new connection. The first server's log must then
    // count exactly `kRequests` of these lines.
    for (int i = 0; i < kRequests; ++i) {
        httplib::Client client("127.0.0.1", std::stoi(port));
        const auto r = client.Get("/api/subjects");
        ASSERT_TRUE(r) << "request " << i;
        EXPECT_EQ(r->status, 200);
    }
    kill(first.pid, SIGTERM);
    EXPECT_EQ(wait_exit(first.pid), 0);
    close(first.out);
    std::ifstream first_in(dir / "first.log");
    std::stringstream first_log;
    first_log << first_in.rdbuf();
    std::size_t served = 0;
    // Starting the next search one past each match counts every occurrence once.
    for (std::size_t at = 0;
         (at = first_log.str().find("GET /api/subjects 200", at)) != std::string::npos; ++at) {
        ++served;
    }
    EXPECT_EQ(served, static_cast<std::size_t>(kRequests));
    fs::remove_all(dir);
}

TEST(Executable, AQuizAnsweredAsStartedOutlivesAKillRightAfter) {
    const fs::path dir = fresh_folder();
    const fs::path db = dir / "x.db";
    auto [first, port] = serve(dir, db, "first.log");
    const KillOnExit first_guard{first.pid};
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers signed_in = signed_up(client, dir, "Ada", "ada@example.com");

    // Another program holds the database's writer, so nothing the server answers for from here
    // can reach the database before it is killed.
    db::Connection holder(db);
    holder.exec_script("BEGIN IMMEDIATE");
    const auto started = client.Post("/api/quiz/start", signed_in, kThreeQuestions, kJson);
    ASSERT_EQ(started->status, 201) << started->body;
    const json quiz = json::parse(started->body).at("quiz");
    const std::string id = quiz.at("_id").get<std::string>();
    // SIGKILL ends the server without any cleanup; `wait_exit` reports it as 128 plus the signal
    // number.
    kill(first.pid, SIGKILL);
    EXPECT_EQ(wait_exit(first.pid), 128 + SIGKILL);
    first.pid = -1;
    close(first.out);
    // The rollback releases the write lock, so the count query and the second server can use the
    // database.
    holder.exec_script("ROLLBACK");
    std::int64_t stored = -1;
    db::for_each(holder, "SELECT COUNT(*) FROM quizzes WHERE id = ?", {id},
                 [&](const db::Statement& st) { stored = st.integer(0); });
    // The quizzes table has no row for the quiz, yet the submit to the restarted server below must
    // still be accepted.
    EXPECT_EQ(stored, 0);

    // Started again, the server has the quiz: it is marked as any other.
    auto [second, again] = serve(dir, db, "second.log");
    const KillOnExit second_guard{second.pid};
    httplib::Client after("127.0.0.1", again);
    EXPECT_EQ(submit_all(after, signed_in, quiz), 200);
    stop(second);
    fs::remove_all(dir);
}

TEST(Executable, AFileSizeLimitRefusesWritesInWordsAndLosesNothingAnswered) {
    const fs::path dir = fresh_folder();
    const fs::path db = dir / "x.db";
    auto [first, port] = serve(dir, db, "first.log");
    const KillOnExit first_guard{first.pid};
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers ada = signed_up(client, dir, "Ada", "ada@example.com");
    std::vector<json> answered;
    const auto start = [&] { return client.Post("/api/quiz/start", ada, kThreeQuestions, kJson); };
    auto r = start();
    ASSERT_EQ(r->status, 201) << r->body;
    answered.push_back(json::parse(r->body).at("quiz"));

    // No file may grow past its first byte: every write passes the limit, which sends SIGXFSZ.
    rlimit limit{1, RLIM_INFINITY};
    ASSERT_EQ(prlimit(first.pid, RLIMIT_FSIZE, &limit, nullptr), 0);
    struct Write {
        const char* method;
        const char* path;
        std::string body;
    };
    // Both a quiz start and a profile update must be answered 503, with the storage code, the
    // storage message and a Retry-After header.
    for (const Write& w : {Write{"POST", "/api/quiz/start", kThreeQuestions},
                           Write{"PUT", "/api/users/profile", R"({"name":"Ada Obi"})"}}) {
        SCOPED_TRACE(w.path);
        r = std::string(w.method) == "POST" ? client.Post(w.path, ada, w.body, kJson)
                                            : client.Put(w.path, ada, w.body, kJson);
        ASSERT_TRUE(r) << "no reply: the server ended";
        EXPECT_EQ(r->status, 503) << r->body;
        const json body = json::parse(r->body, nullptr, false);
        EXPECT_EQ(body.value("message", ""), kStorageUnavailable);
        EXPECT_EQ(body.value("code", ""), "STORAGE_UNAVAILABLE");
        EXPECT_EQ(r->get_header_value("Retry-After"), std::to_string(kStorageRetrySeconds));
    }
    // `waitpid` with WNOHANG returns 0 while the child is still running, which shows the server
    // survived the refused writes.
    EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the server is running";

    // The limit lifted, writes are answered again, and every quiz answered for outlives a restart.
    limit = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(first.pid, RLIMIT_FSIZE, &limit, nullptr), 0);
    r = start();
    ASSERT_EQ(r->status, 201) << r->body;
    answered.push_back(json::parse(r->body).at("quiz"));
    stop(first);
    auto [second, again] = serve(dir, db, "second.log");
    const KillOnExit second_guard{second.pid};
    httplib::Client after("127.0.0.1", again);
    // Both quizzes, one started before the limit and one after it was lifted, must still be
    // accepted after a clean restart.
    for (const json& quiz : answered) {
        EXPECT_EQ(submit_all(after, ada, quiz), 200) << quiz.at("_id");
    }
    stop(second);
    fs::remove_all(dir);
}

TEST(Executable, ADuelWhoseServerStoppedForAWhileGoesOnForBothPlayers) {
    const fs::path dir = fresh_folder();
    auto [server, port] = serve(dir, dir / "x.db", "err.log");
    const KillOnExit guard{server.pid};
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers ada = signed_up(client, dir, "Ada", "ada@example.com");
    const httplib::Headers bola = signed_up(client, dir, "Bola", "bola@example.com");
    // Both players ask for a duel on the first listed subject. The first request creates the duel
    // (201), and the second joins it (200) and returns its id.
    const json subject = json::parse(client.Get("/api/subjects")->body).at(0).at("id");
    const std::string asked = json{{"subjectId", subject}}.dump();
    ASSERT_EQ(client.Post("/api/duels", ada, asked, kJson)->status, 201);
    const auto joined = client.Post("/api/duels", bola, asked, kJson);
    ASSERT_EQ(joined->status, 200) << joined->body;
    const std::string path = "/api/duels/" + json::parse(joined->body).at("id").dump();

    // Each player's duel screen polls the duel every second, a poll that gets no answer in two
    // seconds given up, and keeps what it last read.
    struct Screen {
        httplib::Headers who;
        std::mutex mutex;
        json last;
        int replies = 0;
    };
    // One screen each for Ada and Bola. Each has a mutex because the poll thread writes `last` and
    // `replies` while the test thread reads them.
    Screen screens[2];
    screens[0].who = ada;
    screens[1].who = bola;
    // `closed` ends the poll loops. `CloseOnExit` joins the threads even when an assertion returns
    // early, since destroying a joinable `std::thread` calls `std::terminate`.
    std::atomic<bool> closed{false};
    std::vector<std::thread> polls;
    struct CloseOnExit {
        std::atomic<bool>& closed;
        std::vector<std::thread>& polls;
        ~CloseOnExit() {
            closed = true;
            for (auto& t : polls) {
                t.join();
            }
        }
    } close_screens{closed, polls};
    for (Screen& s : screens) {
        // `port` is copied with an init-capture because a structured binding cannot be named in a
        // lambda capture before C++20.
        polls.emplace_back([&, port = port] {
            httplib::Client c("127.0.0.1", port);
            // With two-second timeouts, each poll sent while the server is stopped gives up, and
            // `last` keeps the state read before the pause.
            c.set_connection_timeout(2, 0);
            c.set_read_timeout(2, 0);
            while (!closed) {
                if (const auto r = c.Get(path, s.who); r && r->status == 200) {
                    std::lock_guard lock(s.mutex);
                    s.last = json::parse(r->body);
                    ++s.replies;
                }
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        });
    }
    const auto read = [&](Screen& s) {
        std::lock_guard lock(s.mutex);
        return std::pair{s.last, s.replies};
    };
    // Checks up to 1200 times at 100 ms (about two minutes), then answers with the condition's
    // final value.
    const auto wait_for = [&](const std::function<bool()>& ready) {
        for (int i = 0; i < 1200 && !ready(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ready();
    };
    // Mid-round: the first question is up on Ada's screen.
    ASSERT_TRUE(wait_for([&] {
        const json last = read(screens[0]).first;
        return last.is_object() && last.value("round", json::object()).contains("question");
    }));
    const json before = read(screens[0]).first.at("round");

    // SIGSTOP freezes the server for 20 seconds without closing its sockets. The reply counts are
    // taken just before it resumes.
    kill(server.pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const int replies[2] = {read(screens[0]).second, read(screens[1]).second};
    kill(server.pid, SIGCONT);
    // Both screens have read the duel twice since, so each was heard after the other.
    const bool heard = wait_for([&] {
        return read(screens[0]).second >= replies[0] + 2 &&
               read(screens[1]).second >= replies[1] + 2;
    });
    ASSERT_TRUE(heard);
    for (Screen& s : screens) {
        const json state = read(s).first;
        EXPECT_EQ(state.at("status"), "live") << state;
        EXPECT_FALSE(state.contains("result")) << state;
        // The round goes on with the time it had left when the server stopped.
        EXPECT_EQ(state.at("round").at("index"), before.at("index")) << state;
        // The round's deadline must have moved at least 19000 ms later, which is the 20-second
        // pause with a second of slack, instead of the round running out while the server was
        // stopped.
        EXPECT_GE(*parse_iso_time(state.at("round").at("endsAt").get<std::string>()) -
                      *parse_iso_time(before.at("endsAt").get<std::string>()),
                  19000)
            << state;
    }
    // After resuming, Ada can still answer the same round.
    const auto answered = client.Post(
        path + "/answer", ada, json{{"round", before.at("index")}, {"answer", "a"}}.dump(), kJson);
    EXPECT_EQ(answered->status, 200) << answered->body;
    stop(server);
    fs::remove_all(dir);
}

TEST(Executable, RunsItsClockAtTheGivenOffset) {
    const fs::path dir = fresh_folder();
    // -30600 seconds is -30,600,000 ms, the shift expected in the server's `serverNow` field.
    const std::int64_t offset_ms = -30600 * 1000;
    Child c = spawn({"--port", "0", "--db", (dir / "x.db").string(), "--mailbox",
                     (dir / "mail").string(), "--threads", "1", "--clock-offset-seconds", "-30600"},
                    dir / "err.log");
    const std::string line = read_line(c.out);
    ASSERT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
    httplib::Client client("127.0.0.1", std::stoi(line.substr(line.rfind(':') + 1)));
    const auto before = system_now_ms();
    const auto r = client.Get("/api/settings/jamb-countdown");
    const auto after = system_now_ms();
    ASSERT_TRUE(r);
    const auto server_now = parse_iso_time(json::parse(r->body).at("serverNow").get<std::string>());
    ASSERT_TRUE(server_now) << r->body;
    // The reply's time is written to the millisecond, read between the two real readings.
    EXPECT_GE(*server_now, before + offset_ms);
    EXPECT_LE(*server_now, after + offset_ms);
    kill(c.pid, SIGTERM);
    EXPECT_EQ(wait_exit(c.pid), 0);
    close(c.out);
    fs::remove_all(dir);
}

// An unknown flag makes the settings parser report an error, so the process exits with 2 without
// starting a server.
TEST(Executable, RefusesUnknownFlags) {
    const fs::path err = fs::temp_directory_path() / ("mv-main-" + crypto::random_id() + ".log");
    Child c = spawn({"--listen-everywhere"}, err);
    EXPECT_EQ(wait_exit(c.pid), 2);
    close(c.out);
    fs::remove(err);
}

TEST(Executable, StaffApproveAReferralApplicationFromTheCommandLine) {
    const fs::path dir = fresh_folder();
    const fs::path db = dir / "x.db";
    const fs::path mail = dir / "mail";
    {
        // The backend is built in-process with seeding off, and its connection adds one account
        // and one pending referral application for it. The scope closes both before any child
        // process opens the database.
        Settings s;
        s.database = db;
        s.mailbox = mail;
        s.seed = false;
        s.threads = 1;
        Backend b(s);
        auto c = b.pool.acquire();
        c->exec_script(
            "INSERT INTO accounts (email, name, password_hash, created_at) VALUES "
            "('ada@example.com', 'Ada', 'x', 0);"
            "INSERT INTO referral_partners (account_id, status, email, channel, created_at, "
            "updated_at) VALUES (1, 'pending', 'ada@example.com', 'school', 0, 0);");
    }
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string says;  // on standard output when done, else on standard error
    };
    // The first case approves with a mixed-case address, so the lookup must not depend on letter
    // case. The second gets 2 for an address without an application. The third gets 2 for a
    // database path that does not exist.
    const std::vector<Case> cases = {
        {{"--db", db.string(), "--mailbox", mail.string(), "--approve-referral", "Ada@example.com"},
         0,
         "Approved"},
        {{"--db", db.string(), "--mailbox", mail.string(), "--approve-referral",
          "bola@example.com"},
         2,
         "No pending referral application uses bola@example.com"},
        {{"--db", (dir / "typo.db").string(), "--mailbox", mail.string(), "--reject-referral",
          "ada@example.com"},
         2,
         "No database at"},
    };
    for (const auto& c : cases) {
        Child child = spawn(c.args, dir / "err.log");
        const std::string out = read_all(child.out);
        // `c.args[5]` is the address, which names the case in the failure output.
        EXPECT_EQ(wait_exit(child.pid), c.exit_code) << c.args[5];
        close(child.out);
        std::ifstream in(dir / "err.log");
        std::stringstream err;
        err << in.rdbuf();
        EXPECT_NE((c.exit_code == 0 ? out : err.str()).find(c.says), std::string::npos)
            << out << err.str();
    }
    // A database path that does not exist is refused without the file being created.
    EXPECT_FALSE(fs::exists(dir / "typo.db"));
    // One message, to the applicant, with the code on its own indented line.
    std::vector<fs::path> messages;
    for (const auto& e : fs::directory_iterator(mail)) {
        messages.push_back(e.path());
    }
    ASSERT_EQ(messages.size(), 1u);
    std::ifstream in(messages[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("To: ada@example.com\r\n"), std::string::npos);
    // The indented line starts after the CRLF and four spaces, so the next CRLF must follow
    // exactly eight characters later.
    const auto at = text.str().find("\r\n    ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.str().find("\r\n", at + 6), at + 6 + 8) << text.str();
    fs::remove_all(dir);
}
