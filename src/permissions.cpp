/*
 * Decides whether a page may call a shell command. shell_command_allowed skips a capability whose
 * window list lacks the window, or one limited to local pages when the page is not local. It then
 * resolves each granted permission id through the catalogue with a depth-first search over that
 * permission's commands and includes. In the default catalogue, "core:default" groups the app and
 * window sets, while the camera set stands apart.
 */
#include "permissions.hpp"

#include <algorithm>

namespace mentorvale {

bool is_shell_command(std::string_view command) {
    return command.starts_with(kShellCommandPrefix);
}

PermissionCatalogue default_permission_catalogue() {
    return PermissionCatalogue{{
        {"core:app:default", {"core:app|name", "core:app|identifier", "core:app|version"}, {}},
        {"core:window:default",
         {"core:window|title", "core:window|inner_size", "core:window|outer_size",
          "core:window|position", "core:window|scale_factor", "core:window|is_maximized"},
         {}},
        {"core:default", {}, {"core:app:default", "core:window:default"}},
        // The page's top frame may have its next camera request let through (camera_gate.hpp).
        // Not part of "core:default": a capability names it on its own.
        {"core:camera:default", {std::string(kCameraRequestCommand)}, {}},
    }};
}

namespace {

const Permission* find_permission(const PermissionCatalogue& catalogue, std::string_view id) {
    for (const Permission& p : catalogue.permissions) {
        if (p.identifier == id) {
            return &p;
        }
    }
    return nullptr;
}

// True when the command is in the permission's own commands or, in include order, in any included
// permission's. Example: "core:default" asked for "core:window|title" has no commands of its own,
// finds nothing in "core:app:default", then matches in "core:window:default".
bool permission_allows(const PermissionCatalogue& catalogue, std::string_view id,
                       std::string_view command, std::vector<std::string_view>& seen) {
    // An id met again in this walk grants nothing, which ends include cycles.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
        return false;
    }
    seen.push_back(id);
    const Permission* p = find_permission(catalogue, id);
    if (p == nullptr) {
        return false;
    }
    if (std::find(p->commands.begin(), p->commands.end(), command) != p->commands.end()) {
        return true;
    }
    return std::any_of(p->includes.begin(), p->includes.end(), [&](const std::string& inc) {
        return permission_allows(catalogue, inc, command, seen);
    });
}

}  // namespace

bool shell_command_allowed(const PermissionCatalogue& catalogue,
                           const std::vector<Capability>& capabilities, std::string_view window,
                           bool local_page, std::string_view command) {
    for (const Capability& cap : capabilities) {
        if (cap.local_pages_only && !local_page) {
            continue;
        }
        if (std::find(cap.windows.begin(), cap.windows.end(), window) == cap.windows.end()) {
            continue;
        }
        for (const std::string& id : cap.permissions) {
            // Each granted id starts a fresh visited list.
            std::vector<std::string_view> seen;
            if (permission_allows(catalogue, id, command, seen)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace mentorvale
