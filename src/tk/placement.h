#pragma once

#include <string>

#include "tk/interp.h"

namespace krestal::tk {

// Places the top-level `window` centred over the widget `reference`, at least
// 20 pixels in from the reference's left and top edges.
void center_over(Interp& interp, const std::string& window, const std::string& reference);

}  // namespace krestal::tk
