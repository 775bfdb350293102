#include "tk/message_box.h"

#include "tk/dialog_keys.h"
#include "tk/input_grab.h"
#include "tk/placement.h"
#include "tk/program_window.h"

namespace krestal::tk {

namespace {

// Wide enough for a sentence or two on a line, narrow enough to read.
constexpr int MESSAGE_WRAP_PIXELS = 440;

const char* icon_image(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::information:
            return "::tk::icons::information";
        case MessageIcon::error:
            return "::tk::icons::error";
        case MessageIcon::question:
            return "::tk::icons::question";
    }
    return "";
}

bool image_exists(Interp& interp, const std::string& image) {
    for (const Obj& name : interp.call({"image", "names"}).elements(interp.raw())) {
        if (name.str() == image) return true;
    }
    return false;
}

// The toolkit's own message icons; loaded with the toolkit on some systems
// only. Without them the box shows its text alone.
std::string available_icon(Interp& interp, MessageIcon icon) {
    const std::string image = icon_image(icon);
    if (!image_exists(interp, image)) {
        try {
            interp.call({"::tk::SourceLibFile", "icons"});
        } catch (const TclError&) {
            return "";
        }
    }
    return image_exists(interp, image) ? image : "";
}

std::string owner_of(Interp& interp, const std::string& parent) {
    const std::string widget = !parent.empty() && interp.exists(parent) ? parent : ".";
    return interp.text({"winfo", "toplevel", widget});
}

}  // namespace

std::string show_message_box(Interp& interp, const MessageBoxContent& content) {
    const std::string owner = owner_of(interp, content.parent);
    const std::string window = interp.unique_path(owner, "message");
    make_program_window(interp, window);
    interp.call({"wm", "title", window, content.title});
    interp.call({"wm", "resizable", window, 0, 0});
    const bool owner_shown = interp.call({"winfo", "viewable", owner}).as_bool(interp.raw());
    if (owner_shown) interp.call({"wm", "transient", window, owner});

    const std::string body = window + ".body";
    interp.call({"ttk::frame", body, "-padding", 18});
    interp.call({"pack", body, "-fill", "both", "-expand", 1});
    const std::string icon = available_icon(interp, content.icon);
    if (!icon.empty()) {
        interp.call({"ttk::label", body + ".icon", "-image", icon});
        interp.call({"grid", body + ".icon", "-row", 0, "-column", 0, "-sticky", "n", "-padx",
                     Obj::list({0, 14})});
    }
    interp.call({"ttk::label", body + ".message", "-text", content.message, "-wraplength",
                 MESSAGE_WRAP_PIXELS, "-justify", "left"});
    interp.call({"grid", body + ".message", "-row", 0, "-column", 1, "-sticky", "w"});

    const std::string buttons = body + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"grid", buttons, "-row", 1, "-column", 0, "-columnspan", 2, "-sticky", "e",
                 "-pady", Obj::list({18, 0})});
    std::string answer;
    std::string first_button;
    std::string dismiss_button;
    for (std::size_t index = 0; index < content.buttons.size(); ++index) {
        const MessageBoxButton& button = content.buttons[index];
        const std::string path = buttons + ".b" + std::to_string(index);
        const std::string command = interp.command_for(window, [&interp, &answer, window, button] {
            answer = button.answer;
            interp.call({"destroy", window});
        });
        interp.call({"ttk::button", path, "-text", button.text, "-command", command});
        if (index == 0) {
            interp.call({path, "configure", "-style", "Accent.TButton"});
            first_button = path;
        }
        if (button.answer == content.dismissed) dismiss_button = path;
        interp.call({"pack", path, "-side", "left", "-padx", Obj::list({index == 0 ? 0 : 8, 0})});
        // Arrow keys step between the buttons, as in the system's own boxes.
        interp.call({"bind", path, "<Left>", "focus [tk_focusPrev %W]; break"});
        interp.call({"bind", path, "<Right>", "focus [tk_focusNext %W]; break"});
    }
    bind_dialog_keys(interp, window, first_button, dismiss_button);
    interp.call({"wm", "protocol", window, "WM_DELETE_WINDOW",
                 dismiss_button.empty() ? Obj("") : Obj::list({dismiss_button, "invoke"})});

    if (owner_shown) {
        center_over(interp, window, owner);
    } else {
        center_on_screen(interp, window);
    }
    hold_input(interp, window, [first_button] { return first_button; });
    interp.call({"tkwait", "window", window});
    return answer;
}

}  // namespace krestal::tk
