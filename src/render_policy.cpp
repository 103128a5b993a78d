#include "render_policy.hpp"

namespace mentorvale {

bool egl_device_is_software(std::string_view device_extensions) {
    constexpr std::string_view kSoftware = "EGL_MESA_device_software";
    std::string_view rest = device_extensions;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        const std::string_view name = rest.substr(0, space);
        if (name == kSoftware) {
            return true;
        }
        if (space == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(space + 1);
    }
    return false;
}

}  // namespace mentorvale
