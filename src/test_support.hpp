// Stand-ins that several of the host's unit tests use.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "assets.hpp"
#include "commands.hpp"

namespace mentorvale::testing {

// A context built over no embedded files.
inline const AssetSet kNoAssets{nullptr, {}};

struct Launch {
    std::string program;
    std::vector<std::string> args;
};

// A spawner that records each launch instead of starting anything, answering `result`.
struct RecordingSpawner {
    std::vector<Launch> launches;
    int result = 0;
    Spawner fn() {
        return [this](const std::string& program, const std::vector<std::string>& args) {
            launches.push_back({program, args});
            return result;
        };
    }
};

// A clock that moves only when the test moves it.
struct FakeClock {
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    std::function<std::chrono::steady_clock::time_point()> fn() {
        return [this] { return now; };
    }
};

}  // namespace mentorvale::testing
