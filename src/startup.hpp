#pragma once

#include <functional>
#include <source_location>
#include <string_view>

#include "config.hpp"

namespace mentorvale {

inline constexpr int kFatalExitStatus = 101;
inline constexpr std::size_t kStartupStackBytes = 8u * 1024u * 1024u;

// Writes the message with its source position as one line on standard error and ends the
// process with status 101.
[[noreturn]] void fatal_stop(std::string_view message,
                             std::source_location where = std::source_location::current());

using ContextBuilder = std::function<AppContext(const AssetSet&)>;

// Runs `build` on a thread with an 8 MiB stack and waits for it. A failure while building ends
// the process (status 101), as does a thread that cannot be started.
AppContext build_context_on_startup_thread(const AssetSet& assets, const ContextBuilder& build);

}  // namespace mentorvale
