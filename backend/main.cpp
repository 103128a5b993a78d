// mentorvale-backend: the local stand-in for the REST backend.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "bot/notes_text.hpp"
#include "http_server.hpp"
#include "settings.hpp"
#include "staff.hpp"

int main(int argc, char** argv) {
    // The server runs itself so to read an uploaded PDF (bot/notes_text): not a flag for people.
    if (argc == 2 && argv[1] == notes::kReadPdfFlag) {
        return notes::read_pdf_main();
    }
    auto parsed = parse_settings(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.settings) {
        (parsed.error ? std::cerr : std::cout) << parsed.message;
        return parsed.error ? 2 : 0;
    }
    // The chat service's key lives in the environment only, so it never shows in a process list.
    if (const char* key = std::getenv(kChatKeyVariable); key && *key) {
        parsed.settings->chat_api_key = key;
    }
    // A write past the file-size limit then fails with EFBIG and is refused like one that finds
    // the disk full (a request answers 503, a staff action says so), instead of the signal
    // ending the program.
    signal(SIGXFSZ, SIG_IGN);
    if (parsed.settings->staff) {
        try {
            const StaffOutcome done = run_staff_action(*parsed.settings);
            (done.exit_code == 0 ? std::cout : std::cerr) << done.message << "\n";
            return done.exit_code;
        } catch (const std::exception& e) {
            std::cerr << "mentorvale-backend: " << e.what() << "\n";
            return 1;
        }
    }
    // Block the stop signals in every thread; one thread waits for them and stops the server.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::mutex log_mutex;
    auto log = [&log_mutex](const std::string& line) {
        std::lock_guard lock(log_mutex);
        std::fprintf(stderr, "%s\n", line.c_str());
    };
    try {
        Backend backend(*parsed.settings);
        HttpServer server(backend, log);
        const int port = server.bind(parsed.settings->port);
        if (port < 0) {
            const std::string where = "127.0.0.1:" + std::to_string(parsed.settings->port);
            log(port_taken(parsed.settings->port)
                    ? "cannot listen on " + where +
                          ": the port is taken (another server is listening there)"
                    : "cannot listen on " + where);
            return 1;
        }
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&stop_signals, &sig);
            log(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
            server.stop();
        });
        std::printf("listening on http://127.0.0.1:%d\n", port);
        std::fflush(stdout);
        server.listen();
        // listen() can also end on its own (a socket failure); wake the waiter then.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        log("stopped");
        return 0;
    } catch (const std::exception& e) {
        log(std::string("mentorvale-backend: ") + e.what());
        return 1;
    }
}
