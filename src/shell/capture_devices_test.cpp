// Linked into the desktop tests' hosts only, never the application.

#include <cstdlib>
#include <string_view>

#include "capture_devices.hpp"

namespace mentorvale::shell {

bool mock_capture_devices_wanted() {
    const char* wanted = std::getenv("MENTORVALE_MOCK_CAPTURE_DEVICES");
    return wanted != nullptr && std::string_view(wanted) == "1";
}

}  // namespace mentorvale::shell
