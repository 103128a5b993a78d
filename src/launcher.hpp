#pragma once

#include <string>
#include <vector>

namespace mentorvale {

// Starts `program` (looked up on PATH) with `args` as its arguments, each passed as one
// argument with no shell in between, and does not wait for it. The child is reaped in the
// background so it never lingers as a zombie. Returns 0, or the errno of the failure.
int spawn_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace mentorvale
