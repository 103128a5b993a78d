/*
 * Provides the process's fatal exit and runs the generated context's construction on a dedicated
 * thread with a fixed stack. The thread and its caller share one StartupJob on the caller's stack.
 * The caller reads it only after pthread_join, so the shared fields need no lock. An empty context
 * after the join means the builder threw, and the process ends with kFatalExitStatus.
 */
#include "startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace mentorvale {

void fatal_stop(std::string_view message, std::source_location where) {
    std::string line(message);
    // Line breaks become spaces so the report stays one line, e.g. "no\ndisplay" becomes "no
    // display".
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    std::fprintf(stderr, "mentorvale: %s (at %s:%u)\n", line.c_str(), where.file_name(),
                 static_cast<unsigned>(where.line()));
    std::fflush(stderr);
    std::exit(kFatalExitStatus);
}

namespace {

struct StartupJob {
    const AssetSet* assets;
    const ContextBuilder* build;
    std::optional<AppContext> context;
    std::string failure;
};

void* startup_thread_main(void* raw) {
    auto* job = static_cast<StartupJob*>(raw);
    // The name is 14 characters, inside the 16-byte Linux limit that includes the terminator; a
    // failure to set it is ignored.
    pthread_setname_np(pthread_self(), "mv-gen-context");
    // Exceptions must be caught here, since one escaping the thread's start routine would
    // terminate the process; the empty context tells the caller that building failed.
    try {
        job->context.emplace((*job->build)(*job->assets));
    } catch (const std::exception& e) {
        job->failure = e.what();
    } catch (...) {
        job->failure = "unknown error";
    }
    return nullptr;
}

}  // namespace

AppContext build_context_on_startup_thread(const AssetSet& assets, const ContextBuilder& build) {
    StartupJob job{&assets, &build, std::nullopt, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // If the stack size cannot be set, no thread is created and rc carries that error into
    // fatal_stop.
    int rc = pthread_attr_setstacksize(&attr, kStartupStackBytes);
    pthread_t thread{};
    if (rc == 0) {
        rc = pthread_create(&thread, &attr, startup_thread_main, &job);
    }
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        fatal_stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    }
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "mentorvale: the generated context failed during creation: %s\n",
                     job.failure.c_str());
        std::fflush(stderr);
        std::exit(kFatalExitStatus);
    }
    return std::move(*job.context);
}

}  // namespace mentorvale
