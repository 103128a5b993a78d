#pragma once

namespace mentorvale {

// Builds and runs the application; returns only when the shell's run returns without error.
void run_app();

}  // namespace mentorvale
