/*
 * Checks the startup thread and fatal_stop from the outside. The first test records the stack
 * size, thread name and thread identity from inside the builder, then compares them after the call
 * returns. The death tests run each failure in a child process and match its exit status and its
 * whole standard-error output.
 */
#include "startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>

#include "test_support.hpp"

namespace mentorvale {
namespace {

using testing::kNoAssets;

TEST(StartupThread, BuildsTheContextOnItsOwnThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    char name[32] = {};
    bool other_thread = false;
    const pthread_t caller = pthread_self();
    // Captures by reference; the builder writes these on the startup thread, and they are read
    // only after the call, which joins that thread, returns.
    const AppContext context = build_context_on_startup_thread(kNoAssets, [&](const AssetSet& a) {
        pthread_attr_t attr;
        // Reports the stack the running thread actually has, not a requested value.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        pthread_getname_np(pthread_self(), name, sizeof name);
        other_thread = !pthread_equal(caller, pthread_self());
        return build_context(a);
    });
    EXPECT_TRUE(other_thread);
    EXPECT_EQ(stack, 8u * 1024u * 1024u);
    EXPECT_STREQ(name, "mv-gen-context");
    EXPECT_EQ(context.window.title, "Mentorvale");
}

TEST(StartupThreadDeathTest, AFailedBuildEndsTheProcessWithStatus101) {
    // The threadsafe style re-runs the test binary for the child instead of only forking a process
    // that may already hold threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The anchors demand the exact single line, with the exception's what() text at its end.
    EXPECT_EXIT(build_context_on_startup_thread(
                    kNoAssets,
                    [](const AssetSet&) -> AppContext { throw std::runtime_error("bad version"); }),
                ::testing::ExitedWithCode(101),
                "^mentorvale: the generated context failed during creation: bad version\n$");
}

TEST(FatalStopDeathTest, WritesOneLineWithTheSourcePositionAndExits101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The embedded newline must come out as a space. The position matches the test file because
    // the default source_location argument is taken at the call site, with any directory and any
    // line number.
    EXPECT_EXIT(fatal_stop("error while building the application: no\ndisplay"),
                ::testing::ExitedWithCode(101),
                "^mentorvale: error while building the application: no display \\(at .*"
                "startup_test\\.cpp:[0-9]+\\)\n$");
}

}  // namespace
}  // namespace mentorvale
