#pragma once

#include <string>

#include "tk/interp.h"

namespace krestal::tk {

// Places the top-level `window` centred over the widget `reference`, at least
// 20 pixels in from the reference's left and top edges; a step further down
// and right when another of the program's windows already stands there.
void center_over(Interp& interp, const std::string& window, const std::string& reference);

// Places the top-level `window` in the middle of the screen: for a window
// shown when nothing else of the program is.
void center_on_screen(Interp& interp, const std::string& window);

}  // namespace krestal::tk
