#include "tk/dialog_keys.h"

#include <vector>

namespace krestal::tk {

namespace {

bool is_button(const std::string& window_class) {
    return window_class == "TButton" || window_class == "Button";
}

void press(Interp& interp, const std::string& button) {
    if (button.empty() || !interp.exists(button)) return;
    const bool disabled = interp.text({"winfo", "class", button}) == "Button"
                              ? interp.text({button, "cget", "-state"}) == "disabled"
                              : interp.call({button, "instate", "disabled"}).as_bool(interp.raw());
    if (disabled) return;
    interp.call({button, "invoke"});
}

}  // namespace

void bind_dialog_keys(Interp& interp, const std::string& window, const std::string& confirm,
                      const std::string& cancel) {
    // Tk puts the widget the key was pressed in in place of %W: the focus
    // may have moved meanwhile (a table's Enter opens a dialog first).
    const std::string enter = interp.command_for(
        window, Handler([&interp, confirm](const std::vector<Obj>& arguments) {
            const std::string pressed_in = arguments.empty() ? "" : arguments.front().str();
            if (pressed_in.empty() || !interp.exists(pressed_in)) {
                press(interp, confirm);
                return Obj();
            }
            const std::string pressed_class = interp.text({"winfo", "class", pressed_in});
            // A new line in a text; in a table, what the table's own Enter opens.
            if (pressed_class == "Text" || pressed_class == "Treeview") return Obj();
            press(interp, is_button(pressed_class) ? pressed_in : confirm);
            return Obj();
        }));
    const std::string escape =
        interp.command_for(window, [&interp, cancel] { press(interp, cancel); });
    for (const char* key : {"<Return>", "<KP_Enter>"}) {
        interp.call({"bind", window, key, Obj::list({enter, "%W"})});
    }
    interp.call({"bind", window, "<Escape>", escape});
}

void enter_presses_buttons(Interp& interp) {
    // Fixed scripts: the only substitution is the button's own path. A
    // disabled button does nothing when invoked; "break" keeps a dialog's
    // own Enter from pressing it a second time.
    for (const char* button_class : {"TButton", "Button"}) {
        for (const char* key : {"<Return>", "<KP_Enter>"}) {
            interp.call({"bind", button_class, key, "%W invoke; break"});
        }
    }
}

void tab_leaves_text(Interp& interp, const std::string& text) {
    // Fixed scripts: the only substitution is the widget's own path.
    interp.call({"bind", text, "<Tab>", "focus [tk_focusNext %W]; break"});
    interp.call({"bind", text, "<<PrevWindow>>", "focus [tk_focusPrev %W]; break"});
}

}  // namespace krestal::tk
