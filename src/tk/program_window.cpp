/*
 * Creates top-level windows under the program's class, and tests whether a widget is its own
 * toplevel.
 */
#include "tk/program_window.h"

namespace krestal::tk {

void make_program_window(Interp& interp, const std::string& path) {
    interp.call({"toplevel", path, "-class", PROGRAM_WINDOW_CLASS});
}

bool is_toplevel(Interp& interp, const std::string& widget) {
    return interp.text({"winfo", "toplevel", widget}) == widget;
}

}  // namespace krestal::tk
