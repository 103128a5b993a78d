/*
 * Registers dispatch_command with the shell builder, builds the context from the embedded front
 * end, and runs the shell, stopping fatally on a reported error.
 */
#include "app.hpp"

#include "commands.hpp"
#include "shell/shell.hpp"
#include "startup.hpp"

namespace mentorvale {

void run_app() {
    shell::Builder builder;
    builder.invoke_handler(dispatch_command);
    builder.setup([] { return true; });
    const AssetSet& assets = embedded_assets();
    const AppContext context = build_context_on_startup_thread(assets, build_context);
    if (auto error = builder.run(context)) {
        fatal_stop("error while building the application: " + *error);
    }
}

}  // namespace mentorvale
