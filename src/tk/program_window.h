#pragma once

#include <string>

#include "tk/interp.h"

namespace krestal::tk {

// The class every window of the program carries, the main window's included:
// desktops group windows by it under the program's menu entry.
inline constexpr const char* PROGRAM_WINDOW_CLASS = "Veltrano";

// Makes a new top-level window of the program's class at `path`.
void make_program_window(Interp& interp, const std::string& path);

// Whether `widget` is a top-level window (of any class).
bool is_toplevel(Interp& interp, const std::string& widget);

}  // namespace krestal::tk
