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
    const std::string enter = interp.command_for(window, [&interp, confirm] {
        const std::string focused = interp.text({"focus"});
        if (focused.empty()) {
            press(interp, confirm);
            return;
        }
        const std::string focused_class = interp.text({"winfo", "class", focused});
        if (focused_class == "Text") return;
        press(interp, is_button(focused_class) ? focused : confirm);
    });
    const std::string escape =
        interp.command_for(window, [&interp, cancel] { press(interp, cancel); });
    for (const char* key : {"<Return>", "<KP_Enter>"}) interp.call({"bind", window, key, enter});
    interp.call({"bind", window, "<Escape>", escape});
}

void tab_leaves_text(Interp& interp, const std::string& text) {
    // Fixed scripts: the only substitution is the widget's own path.
    interp.call({"bind", text, "<Tab>", "focus [tk_focusNext %W]; break"});
    interp.call({"bind", text, "<<PrevWindow>>", "focus [tk_focusPrev %W]; break"});
}

}  // namespace krestal::tk
