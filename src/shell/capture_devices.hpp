#pragma once

namespace mentorvale::shell {

// Whether the web view puts its mock cameras in place of the computer's own. Each host program
// links one answer: the application's is always no (capture_devices_off.cpp); the desktop tests'
// hosts say yes when the tests ask for it (capture_devices_test.cpp).
bool mock_capture_devices_wanted();

}  // namespace mentorvale::shell
