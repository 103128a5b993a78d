// Runs the real executable: flags, the listening line, a request, and a clean stop on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backend.hpp"
#include "crypto.hpp"
#include "server_fixture.hpp"
#include "timeutil.hpp"

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::vector<std::string>& args, const fs::path& err) {
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::string exe = MENTORVALE_BACKEND_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Child c;
    EXPECT_EQ(posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    c.out = pipe_fds[0];
    return c;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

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
    pid_t& pid;
    ~KillOnExit() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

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

}  // namespace

TEST(Executable, ServesOnLoopbackAndStopsCleanlyOnSigterm) {
    const fs::path dir = fs::temp_directory_path() / ("mv-main-" + crypto::random_id());
    fs::create_directories(dir);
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
    EXPECT_TRUE(fs::is_directory(dir / "mail"));
    EXPECT_TRUE(fs::exists(dir / "x.db"));

    kill(c.pid, SIGTERM);
    EXPECT_EQ(wait_exit(c.pid), 0);
    close(c.out);
    std::ifstream in(dir / "err.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("GET /api/subjects 200"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("secret=abc"), std::string::npos);
    EXPECT_NE(log.str().find("stopped"), std::string::npos);
    fs::remove_all(dir);
}

TEST(Executable, RefusesAPortThatAnotherServerHolds) {
    const fs::path dir = fs::temp_directory_path() / ("mv-main-" + crypto::random_id());
    fs::create_directories(dir);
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
    for (std::size_t at = 0;
         (at = first_log.str().find("GET /api/subjects 200", at)) != std::string::npos; ++at) {
        ++served;
    }
    EXPECT_EQ(served, static_cast<std::size_t>(kRequests));
    fs::remove_all(dir);
}

TEST(Executable, AQuizAnsweredAsStartedOutlivesAKillRightAfter) {
    const fs::path dir = fs::temp_directory_path() / ("mv-main-" + crypto::random_id());
    fs::create_directories(dir);
    const fs::path db = dir / "x.db";
    const auto serve = [&](const std::string& log) {
        Child c = spawn({"--port", "0", "--db", db.string(), "--mailbox", (dir / "mail").string(),
                         "--fast-hashing", "--threads", "2"},
                        dir / log);
        const std::string line = read_line(c.out);
        EXPECT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
        return std::pair{c, std::stoi(line.substr(line.rfind(':') + 1))};
    };
    auto [first, port] = serve("first.log");
    const KillOnExit first_guard{first.pid};
    httplib::Client client("127.0.0.1", port);
    const std::string type = "application/json";
    ASSERT_EQ(client
                  .Post("/api/auth/register",
                        R"({"name":"Ada","email":"ada@example.com","password":"password-1"})", type)
                  ->status,
              201);
    const auto verified = client.Post(
        "/api/auth/verify",
        json{{"email", "ada@example.com"}, {"otp", mailbox_code(dir / "mail", "ada@example.com")}}
            .dump(),
        type);
    ASSERT_EQ(verified->status, 200) << verified->body;
    const httplib::Headers signed_in{
        {"Authorization",
         "Bearer " + json::parse(verified->body).at("accessToken").get<std::string>()}};

    // Another program holds the database's writer, so nothing the server answers for from here
    // can reach the database before it is killed.
    db::Connection holder(db);
    holder.exec_script("BEGIN IMMEDIATE");
    const auto started = client.Post(
        "/api/quiz/start", signed_in,
        R"({"mode":"practice","subjects":[{"subjectId":"1","numberOfQuestions":3}]})", type);
    ASSERT_EQ(started->status, 201) << started->body;
    const json quiz = json::parse(started->body).at("quiz");
    const std::string id = quiz.at("_id").get<std::string>();
    kill(first.pid, SIGKILL);
    EXPECT_EQ(wait_exit(first.pid), 128 + SIGKILL);
    first.pid = -1;
    close(first.out);
    holder.exec_script("ROLLBACK");
    std::int64_t stored = -1;
    db::for_each(holder, "SELECT COUNT(*) FROM quizzes WHERE id = ?", {id},
                 [&](const db::Statement& st) { stored = st.integer(0); });
    EXPECT_EQ(stored, 0);

    // Started again, the server has the quiz: it is marked as any other.
    auto [second, again] = serve("second.log");
    const KillOnExit second_guard{second.pid};
    httplib::Client after("127.0.0.1", again);
    json answers = json::object();
    for (const auto& q : quiz.at("groupedQuestions").at(0).at("questions")) {
        answers[std::to_string(q.at("id").get<std::int64_t>())] = q.at("options").at(0).at("text");
    }
    const auto submitted = after.Post("/api/quiz/" + id + "/submit", signed_in,
                                      json{{"answers", answers}}.dump(), type);
    ASSERT_EQ(submitted->status, 200) << submitted->body;
    EXPECT_EQ(json::parse(submitted->body).at("result").at("totalQuestions"), 3);
    kill(second.pid, SIGTERM);
    EXPECT_EQ(wait_exit(second.pid), 0);
    second.pid = -1;
    close(second.out);
    fs::remove_all(dir);
}

TEST(Executable, RunsItsClockAtTheGivenOffset) {
    const fs::path dir = fs::temp_directory_path() / ("mv-main-" + crypto::random_id());
    fs::create_directories(dir);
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

TEST(Executable, RefusesUnknownFlags) {
    const fs::path err = fs::temp_directory_path() / ("mv-main-" + crypto::random_id() + ".log");
    Child c = spawn({"--listen-everywhere"}, err);
    EXPECT_EQ(wait_exit(c.pid), 2);
    close(c.out);
    fs::remove(err);
}

TEST(Executable, StaffApproveAReferralApplicationFromTheCommandLine) {
    const fs::path dir = fs::temp_directory_path() / ("mv-main-" + crypto::random_id());
    fs::create_directories(dir);
    const fs::path db = dir / "x.db";
    const fs::path mail = dir / "mail";
    {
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
        EXPECT_EQ(wait_exit(child.pid), c.exit_code) << c.args[5];
        close(child.out);
        std::ifstream in(dir / "err.log");
        std::stringstream err;
        err << in.rdbuf();
        EXPECT_NE((c.exit_code == 0 ? out : err.str()).find(c.says), std::string::npos)
            << out << err.str();
    }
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
    const auto at = text.str().find("\r\n    ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.str().find("\r\n", at + 6), at + 6 + 8) << text.str();
    fs::remove_all(dir);
}
