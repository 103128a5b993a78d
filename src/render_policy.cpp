/*
 * Matches EGL extension names whole, splitting on single blanks, so a longer name that shares a
 * prefix never counts. A device is software when its list holds Mesa's software-device name.
 */
#include "render_policy.hpp"

namespace mentorvale {

bool has_egl_extension(std::string_view list, std::string_view name) {
    std::string_view rest = list;
    while (!rest.empty()) {
        // On the last name find gives npos, and substr then takes all the rest.
        const std::size_t space = rest.find(' ');
        if (rest.substr(0, space) == name) {
            return true;
        }
        if (space == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(space + 1);
    }
    return false;
}

bool egl_device_is_software(std::string_view device_extensions) {
    return has_egl_extension(device_extensions, "EGL_MESA_device_software");
}

}  // namespace mentorvale
