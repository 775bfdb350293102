#pragma once

#include <functional>
#include <string>

#include "tk/interp.h"

namespace krestal::tk {

// Makes a new top-level window hold the application's input while it is open.
// The grab is taken once the window is viewable (a grab on a window not yet
// mapped fails), and the focus goes to the widget `first_focus` names then, or
// to the window's first field when it names none. When the window goes,
// whatever held the grab before takes it back, the keyboard focus returns to
// where it was (so a dialog opened on top of a dialog leaves the one below
// holding the input), and no button stays lit by a hover the window swallowed.
// The bindings belong to the window and go with it.
using FirstFocus = std::function<std::string()>;
void hold_input(Interp& interp, const std::string& window, FirstFocus first_focus = {});

// When the window manager gives `toplevel` the keyboard (the user clicked it)
// while another window holds the input, the keyboard goes on to the holder
// and the holder comes to the front: otherwise the keys would reach a window
// the grab shuts out, and nothing would answer them. Without a holder the
// toplevel's own last focused widget takes the keyboard, as the toolkit does.
// `hold_input` sets this up for the holding window itself.
void keep_keyboard_with_holder(Interp& interp, const std::string& toplevel);

}  // namespace krestal::tk
