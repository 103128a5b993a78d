#include "launcher.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace mentorvale {
namespace {

namespace fs = std::filesystem;

// Children of this process that are zombies (exited but not reaped).
int zombie_children() {
    int count = 0;
    const std::string me = std::to_string(getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string line;
        std::string state;
        std::string ppid;
        while (std::getline(status, line)) {
            if (line.rfind("State:", 0) == 0)
                state = line;
            if (line.rfind("PPid:", 0) == 0)
                ppid = line.substr(5);
        }
        ppid.erase(0, ppid.find_first_not_of(" \t"));
        if (ppid == me && state.find('Z') != std::string::npos)
            ++count;
    }
    return count;
}

class SpawnDetached : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mv-launch-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        log_ = dir_ / "calls.log";
        std::ofstream script(dir_ / "mv-recorder");
        // Each argument on its own line, framed, so one-argument delivery is visible.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" << log_.string()
               << "'; done\n";
        script.close();
        fs::permissions(dir_ / "mv-recorder", fs::perms::owner_all);
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", old_path_.c_str(), 1);
        fs::remove_all(dir_);
    }
    std::string wait_for_log(std::size_t lines) {
        for (int i = 0; i < 200; ++i) {
            std::ifstream in(log_);
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            if (static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')) >= lines)
                return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "timeout";
    }

    fs::path dir_;
    fs::path log_;
    std::string old_path_;
};

TEST_F(SpawnDetached, PassesTheAddressAsOneArgumentWithoutAShell) {
    ASSERT_EQ(spawn_detached("mv-recorder", {"https://example.org/a b;$(touch x)&c=`id`"}), 0);
    EXPECT_EQ(wait_for_log(1), "[https://example.org/a b;$(touch x)&c=`id`]\n");
    EXPECT_FALSE(fs::exists("x"));
}

TEST_F(SpawnDetached, TwoQuickLaunchesBothRunAndAreReaped) {
    ASSERT_EQ(spawn_detached("mv-recorder", {"one"}), 0);
    ASSERT_EQ(spawn_detached("mv-recorder", {"two"}), 0);
    const std::string log = wait_for_log(2);
    EXPECT_NE(log.find("[one]"), std::string::npos);
    EXPECT_NE(log.find("[two]"), std::string::npos);
    int zombies = -1;
    for (int i = 0; i < 100 && zombies != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        zombies = zombie_children();
    }
    EXPECT_EQ(zombies, 0);
}

TEST_F(SpawnDetached, AMissingProgramReportsItsError) {
    EXPECT_EQ(spawn_detached("mv-no-such-program", {"https://example.org"}), ENOENT);
}

}  // namespace
}  // namespace mentorvale
