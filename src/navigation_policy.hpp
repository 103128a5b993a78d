#pragma once

// Where the page may go. The window only ever shows the application's own pages; everything else
// is refused. Outside web pages are opened through the open_external_url command, mail and
// telephone addresses through open_handler_url, never by navigating.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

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

// Only the application's top frame may hand a mail or telephone address to the desktop; a
// frame's is refused.
NavigationVerdict decide_navigation(const NavigationRequest& request);

// WebKitGTK asks about a navigation without saying which frame it is for. This answers what
// either frame may do, so the frames' outside players and viewers keep loading; whether the
// main frame may show the result is settled again when the load's response arrives (and for
// about: documents, which have none, when the load commits). A mail or telephone address is
// refused here, as a frame's would be: the top frame hands its own through open_handler_url,
// where the run's key shows that the application asks.
NavigationVerdict decide_navigation_in_any_frame(std::string_view uri, bool new_window);

inline constexpr std::chrono::milliseconds kOpenerInterval{1000};

// How often the desktop's opener may start, whichever way the page asks: a page script can ask in
// a loop without the student doing anything. The interval runs from the last launch let through,
// so a storm still gets one launch an interval and a student's next click is not held back by it.
class OpenerRateLimit {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit OpenerRateLimit(Clock clock = std::chrono::steady_clock::now);

    // Whether a launch may go now; one that may is counted.
    bool admit();

  private:
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace mentorvale
