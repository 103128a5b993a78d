/*
 * The application's answer: its web view never uses mock cameras.
 */
#include "capture_devices.hpp"

namespace mentorvale::shell {

bool mock_capture_devices_wanted() {
    return false;
}

}  // namespace mentorvale::shell
