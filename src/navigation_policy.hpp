#pragma once

// Where the page may go. The window only ever shows the application's own pages; mail and
// telephone addresses go to the desktop's opener; everything else is refused. Outside web
// pages are opened through the open_external_url command, never by navigating.

#include <cstddef>
#include <string_view>

#include "commands.hpp"

namespace mentorvale {

struct NavigationRequest {
    std::string_view uri;
    bool main_frame = true;
    bool new_window = false;
};

enum class NavigationVerdict {
    allow,           // the web view loads it
    hand_to_opener,  // not loaded: the address goes to the desktop's opener
    refuse,          // not loaded, nothing opened
};

inline constexpr std::size_t kMaxOpenerAddress = 2048;

// Whether the address is on the origin the shell serves the application from.
bool is_app_address(std::string_view uri);

NavigationVerdict decide_navigation(const NavigationRequest& request);

// WebKitGTK asks about a navigation without saying which frame it is for. This answers what
// either frame may do, so the frames' outside players and viewers keep loading; whether the
// main frame may show the result is settled again when the load's response arrives (and for
// about: documents, which have none, when the load commits).
NavigationVerdict decide_navigation_in_any_frame(std::string_view uri, bool new_window);

// Settles a navigation as the web view asks about it: answers whether the view may go on
// loading it. A mail or telephone address is handed to the desktop's opener as one argument
// and is not loaded.
bool follow_navigation(std::string_view uri, bool new_window, const Spawner& spawn);

}  // namespace mentorvale
