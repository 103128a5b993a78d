#pragma once

#include <gdk/gdk.h>

namespace mentorvale::shell {

// Whether the GL that the display offers (the one the web view would composite with) draws in
// software: no GPU, or no driver for it. Unknown counts as no.
bool display_draws_in_software(GdkDisplay* display);

}  // namespace mentorvale::shell
