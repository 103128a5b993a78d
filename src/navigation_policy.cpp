#include "navigation_policy.hpp"

#include <algorithm>
#include <utility>

#include "config.hpp"

namespace mentorvale {

namespace {

// Printable ASCII only: no spaces, no control characters. The web view hands addresses over
// percent-encoded, so anything else is not an address it made.
bool printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

bool is_mail_address(std::string_view uri) {
    return uri.starts_with("mailto:") && uri.size() <= kMaxOpenerAddress && printable(uri);
}

bool is_phone_address(std::string_view uri) {
    if (!uri.starts_with("tel:") || uri.size() > kMaxOpenerAddress) {
        return false;
    }
    std::string_view number = uri.substr(4);
    if (number.starts_with('+')) {
        number.remove_prefix(1);
    }
    const bool digits_and_dashes = std::all_of(
        number.begin(), number.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
    const bool has_digit =
        std::any_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits_and_dashes && has_digit;
}

// What the application's own frames load: inline documents and outside players and viewers.
bool may_load_in_frame(std::string_view uri) {
    return uri == "about:blank" || uri == "about:srcdoc" ||
           (uri.starts_with("https://") && uri.size() > 8);
}

}  // namespace

bool is_app_address(std::string_view uri) {
    if (!uri.starts_with(kAppOrigin)) {
        return false;
    }
    // The origin must end where the address's host does: not "localhost.evil", not a port,
    // not a user name in front of another host.
    const std::string_view rest = uri.substr(kAppOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationVerdict decide_navigation(const NavigationRequest& request) {
    // The page opens outside pages with open_external_url; a new window is never made.
    if (request.new_window) {
        return NavigationVerdict::refuse;
    }
    if (is_mail_address(request.uri) || is_phone_address(request.uri)) {
        return request.main_frame ? NavigationVerdict::hand_to_opener : NavigationVerdict::refuse;
    }
    if (request.main_frame) {
        return is_app_address(request.uri) ? NavigationVerdict::allow : NavigationVerdict::refuse;
    }
    // A frame never shows the application's own document: its sandbox would not hold it.
    return may_load_in_frame(request.uri) ? NavigationVerdict::allow : NavigationVerdict::refuse;
}

NavigationVerdict decide_navigation_in_any_frame(std::string_view uri, bool new_window) {
    const NavigationVerdict main = decide_navigation({uri, true, new_window});
    const NavigationVerdict frame = decide_navigation({uri, false, new_window});
    if (main == frame) {
        return main;
    }
    return main == NavigationVerdict::allow || frame == NavigationVerdict::allow
               ? NavigationVerdict::allow
               : NavigationVerdict::refuse;
}

OpenerRateLimit::OpenerRateLimit(Clock clock) : clock_(std::move(clock)) {}

bool OpenerRateLimit::admit() {
    const auto now = clock_();
    if (last_ && now - *last_ < kOpenerInterval) {
        return false;
    }
    last_ = now;
    return true;
}

}  // namespace mentorvale
