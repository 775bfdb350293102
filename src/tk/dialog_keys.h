#pragma once

#include <string>

#include "tk/interp.h"

namespace krestal::tk {

// Enter and Escape for a dialog window. Enter presses the button that has the
// keyboard focus, or else `confirm` (a disabled button is not pressed); in a
// multi-line text field it stays a new line, and in a table it is left to
// the table (it opens the row). Escape presses `cancel`; a
// window that must be answered passes none. The bindings belong to the window.
void bind_dialog_keys(Interp& interp, const std::string& window, const std::string& confirm,
                      const std::string& cancel);

// Enter presses a button that has the keyboard focus, wherever it stands (a
// page's as a dialog's), as Space does; for every button of the program.
void enter_presses_buttons(Interp& interp);

// Tab and Shift+Tab leave a multi-line text field for the next or previous
// field instead of typing a tab.
void tab_leaves_text(Interp& interp, const std::string& text);

}  // namespace krestal::tk
