#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mentorvale {

// A named permission: the shell commands it allows, and the other permissions it includes.
struct Permission {
    std::string identifier;
    std::vector<std::string> commands;
    std::vector<std::string> includes;
};

struct PermissionCatalogue {
    std::vector<Permission> permissions;
};

// Grants permissions to the pages of some windows.
struct Capability {
    std::string identifier;
    std::vector<std::string> windows;
    bool local_pages_only = true;  // only the application's own pages, never an outside origin
    std::vector<std::string> permissions;
};

// Shell commands live in the "core:" namespace; every other name is an application command
// that goes to the host's dispatcher.
inline constexpr std::string_view kShellCommandPrefix = "core:";
bool is_shell_command(std::string_view command);

// The top frame's word that it is about to ask for the camera.
inline constexpr std::string_view kCameraRequestCommand = "core:camera|request_access";

// The shell's read-only commands and the sets that group them ("core:default" holds all), and
// the camera's own set.
PermissionCatalogue default_permission_catalogue();

// Whether a page in `window` (on the application's own origin when `local_page`) may call the
// shell command. Unknown permission names grant nothing; include cycles are harmless.
bool shell_command_allowed(const PermissionCatalogue& catalogue,
                           const std::vector<Capability>& capabilities, std::string_view window,
                           bool local_page, std::string_view command);

}  // namespace mentorvale
