#include "tk/input_grab.h"

#include <vector>

#include "tk/program_window.h"

namespace krestal::tk {

namespace {

// What held the input before a window took it.
struct Previous {
    std::string grab;  // empty when nothing held the grab
    bool global = false;
    std::string focus;  // the widget with the keyboard focus; may be empty
};

Previous previous_holder(Interp& interp) {
    Previous previous;
    const std::vector<Obj> holders = interp.call({"grab", "current"}).elements(interp.raw());
    if (!holders.empty()) {
        previous.grab = holders.front().str();
        previous.global = interp.text({"grab", "status", previous.grab}) == "global";
    }
    previous.focus = interp.text({"focus"});
    return previous;
}

// Moves the keyboard focus between the program's own windows. On Windows it
// is forced, as the system's own dialogs take it: otherwise a window that
// opens while the system has not yet made it active would get no keys.
void focus_in_program(Interp& interp, const std::string& widget) {
    if (interp.text({"tk", "windowingsystem"}) == "win32") {
        interp.call({"focus", "-force", widget});
    } else {
        interp.call({"focus", widget});
    }
}

void take(Interp& interp, const std::string& window, const FirstFocus& first_focus) {
    if (!interp.call({"winfo", "viewable", window}).as_bool(interp.raw())) return;
    if (interp.text({"grab", "status", window}) != "none") return;
    interp.call({"grab", "set", window});
    // The fields are placed by idle work that may still be pending when the
    // window appears; a field not yet placed cannot take the focus.
    interp.update_idletasks();
    std::string focus = first_focus ? first_focus() : std::string();
    if (focus.empty()) focus = interp.text({"tk_focusNext", window});
    if (!focus.empty() && interp.exists(focus)) focus_in_program(interp, focus);
}

bool is_themed_button(const std::string& widget_class) {
    return widget_class == "TButton" || widget_class == "TCheckbutton" ||
           widget_class == "TRadiobutton" || widget_class == "TMenubutton";
}

// Hover highlights come and go with the pointer's crossings, and a window that
// held the input swallowed some of them: whatever is still lit, apart from the
// widget under the pointer, goes back to its plain look.
void clear_hover(Interp& interp, const std::string& window, const std::string& under_pointer) {
    for (const Obj& child : interp.call({"winfo", "children", window}).elements(interp.raw())) {
        const std::string widget = child.str();
        if (is_toplevel(interp, widget)) continue;
        const std::string widget_class = interp.text({"winfo", "class", widget});
        clear_hover(interp, widget, under_pointer);
        if (widget == under_pointer) continue;
        if (widget_class == "Button") {
            if (interp.text({widget, "cget", "-state"}) == "active") {
                interp.call({widget, "configure", "-state", "normal"});
            }
        } else if (is_themed_button(widget_class) &&
                   interp.call({widget, "instate", "active"}).as_bool(interp.raw())) {
            interp.call({widget, "state", "!active"});
        }
    }
}

void give_back(Interp& interp, const Previous& previous) {
    try {
        const std::vector<Obj> pointer =
            interp.call({"winfo", "pointerxy", "."}).elements(interp.raw());
        clear_hover(interp, ".",
                    pointer.size() == 2
                        ? interp.text({"winfo", "containing", pointer[0], pointer[1]})
                        : std::string());
        if (!previous.grab.empty() && interp.exists(previous.grab) &&
            interp.call({"winfo", "viewable", previous.grab}).as_bool(interp.raw())) {
            if (previous.global) {
                interp.call({"grab", "set", "-global", previous.grab});
            } else {
                interp.call({"grab", "set", previous.grab});
            }
        }
        if (!previous.focus.empty() && interp.exists(previous.focus)) {
            focus_in_program(interp, previous.focus);
        }
    } catch (const TclError&) {
        // A window on its way out simply does not get the input back.
    }
}

void take_keyboard(Interp& interp, const std::string& toplevel) {
    if (!interp.exists(toplevel)) return;
    std::string receiver = toplevel;
    const std::vector<Obj> holders = interp.call({"grab", "current"}).elements(interp.raw());
    if (!holders.empty()) {
        const std::string holder_window = interp.text({"winfo", "toplevel", holders.front()});
        if (holder_window != toplevel) {
            interp.call({"raise", holder_window});
            receiver = holders.front().str();
        }
    }
    const std::string last = interp.text({"focus", "-lastfor", receiver});
    // Forced: the window manager has just handed this program the keyboard.
    interp.call({"focus", "-force", last.empty() ? receiver : last});
}

}  // namespace

void keep_keyboard_with_holder(Interp& interp, const std::string& toplevel) {
    interp.call({"wm", "protocol", toplevel, "WM_TAKE_FOCUS",
                 interp.command_for(toplevel, [&interp, toplevel] {
                     try {
                         take_keyboard(interp, toplevel);
                     } catch (const TclError&) {
                         // A window on its way out takes no keyboard.
                     }
                 })});
}

void hold_input(Interp& interp, const std::string& window, FirstFocus first_focus) {
    const Previous previous = previous_holder(interp);
    // Both events reach the window's children too (the window's name is in
    // their binding tags): only the window's own count.
    const std::string mapped = interp.command_for(
        window, Handler([&interp, window, first_focus](const std::vector<Obj>& args) {
            if (!args.empty() && args[0].str() == window) {
                take(interp, window, first_focus);
            }
            return Obj();
        }));
    const std::string gone = interp.command_for(
        window, Handler([&interp, window, previous](const std::vector<Obj>& args) {
            if (!args.empty() && args[0].str() == window) {
                give_back(interp, previous);
            }
            return Obj();
        }));
    // Added to what the window binds already; the scripts are fixed text.
    interp.call({"bind", window, "<Map>", "+" + mapped + " %W"});
    interp.call({"bind", window, "<Destroy>", "+" + gone + " %W"});
    keep_keyboard_with_holder(interp, window);
    take(interp, window, first_focus);
}

}  // namespace krestal::tk
