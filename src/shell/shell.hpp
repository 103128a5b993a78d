#pragma once

// The window shell: the one place that knows GTK and WebKit. Nothing in this header pulls them
// in, so the rest of the host builds and tests without a display.

#include <functional>
#include <optional>
#include <string>

#include "../config.hpp"
#include "../page_channel.hpp"

namespace mentorvale::shell {

class Builder {
  public:
    using SetupHook = std::function<bool()>;

    // The shell's defaults: a handler that handles nothing and a setup hook that succeeds.
    Builder();

    Builder& invoke_handler(CommandHandler handler);
    Builder& setup(SetupHook hook);

    // Creates the windows marked for creation at start, loads their pages and runs the event
    // loop until the last window closes. Answers nullopt after a normal exit, or why the
    // application could not be built or started.
    std::optional<std::string> run(const AppContext& context);

  private:
    CommandHandler handler_;
    SetupHook setup_;
};

}  // namespace mentorvale::shell
