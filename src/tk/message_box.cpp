/*
 * Shows a modal message box built from Tk widgets and puts it behind Tk's `tk_messageBox` command.
 * A call of that command has its options parsed into a MessageBoxContent, which show_message_box
 * turns into a window with an icon, a wrapped text and a row of buttons. That function then waits
 * in a nested event loop until the window is gone. The pressed button leaves its answer in a local
 * string, which becomes the command's result. C++ callers can also fill in the content themselves
 * and skip the option parsing.
 */
#include "tk/message_box.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tk/dialog_keys.h"
#include "tk/input_grab.h"
#include "tk/placement.h"
#include "tk/program_window.h"

namespace krestal::tk {

namespace {

// Wide enough for a sentence or two on a line, narrow enough to read.
constexpr int MESSAGE_WRAP_PIXELS = 440;
// A word longer than a line (a file's path) gets a line of its own up to this.
constexpr int WIDEST_WRAP_PIXELS = 760;
// What a title bar takes beside its title: the icon and the window's buttons.
constexpr int TITLE_BAR_EXTRA_PIXELS = 150;

// Names the Tk image for an icon. The return after the switch covers a value outside the four
// enumerators.
const char* icon_image(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::information:
            return "::tk::icons::information";
        case MessageIcon::error:
            return "::tk::icons::error";
        case MessageIcon::question:
            return "::tk::icons::question";
        case MessageIcon::warning:
            return "::tk::icons::warning";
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
    // Looks for the image first, so the library's icon script is sourced only when the image is
    // missing. The second look is needed because the script may run without creating this image.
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

// Width in pixels of the text on one line in the given font, as Tk measures it.
std::int64_t text_width(Interp& interp, const std::string& font, const std::string& text) {
    return interp.call({"font", "measure", font, text}).as_int(interp.raw());
}

// Lines as wide as the longest word needs, so that a path is never broken
// inside a name, within reason.
std::int64_t wrap_width(Interp& interp, const std::string& font, const std::string& message) {
    // Starts at the usual width, so short words never narrow the lines. With a longest word of 300
    // pixels the result is 440, with 520 it is 520, and with 900 it is cut to 760.
    std::int64_t widest = MESSAGE_WRAP_PIXELS;
    std::size_t start = 0;
    while (start < message.size()) {
        const std::size_t end = message.find_first_of(" \n", start);
        const std::size_t stop = end == std::string::npos ? message.size() : end;
        // Two separators in a row give an empty word, which is skipped without asking Tk to
        // measure it.
        if (stop > start) {
            widest =
                std::max(widest, text_width(interp, font, message.substr(start, stop - start)));
        }
        // Steps past the separator. After the last word this gives size + 1, which ends the loop.
        start = stop + 1;
    }
    return std::min<std::int64_t>(widest, WIDEST_WRAP_PIXELS);
}

// The font the message label draws with. Measuring in another font would give a wrap width that
// does not fit the words. A style without a font of its own yields an empty lookup, hence the
// fallback.
std::string label_font(Interp& interp) {
    const std::string font = interp.text({"ttk::style", "lookup", "TLabel", "-font"});
    return font.empty() ? "TkDefaultFont" : font;
}

// The top-level window that holds the parent widget. A parent that is empty or already destroyed
// falls back to the main window, so the box still opens.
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
    // The title shows whole in the title bar however short the message.
    interp.call({"wm", "minsize", window,
                 text_width(interp, "TkCaptionFont", content.title) + TITLE_BAR_EXTRA_PIXELS, 1});
    const bool owner_shown = interp.call({"winfo", "viewable", owner}).as_bool(interp.raw());
    // Tk gives a transient window the state of its master, so tying the box to a hidden owner
    // would hide the box too, and the wait below would have nothing the user could answer.
    if (owner_shown) interp.call({"wm", "transient", window, owner});

    const std::string body = window + ".body";
    interp.call({"ttk::frame", body, "-padding", 18});
    interp.call({"pack", body, "-fill", "both", "-expand", 1});
    const std::string icon = available_icon(interp, content.icon);
    // Without an icon column 0 stays empty and takes no width, so the message in column 1 needs no
    // other layout.
    if (!icon.empty()) {
        interp.call({"ttk::label", body + ".icon", "-image", icon});
        interp.call(
            {"grid", body + ".icon", "-row", 0, "-column", 0, "-sticky", "n", "-padx", pad(0, 14)});
    }
    const std::string font = label_font(interp);
    interp.call({"ttk::label", body + ".message", "-text", content.message, "-wraplength",
                 wrap_width(interp, font, content.message), "-justify", "left"});
    interp.call({"grid", body + ".message", "-row", 0, "-column", 1, "-sticky", "w"});

    const std::string buttons = body + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"grid", buttons, "-row", 1, "-column", 0, "-columnspan", 2, "-sticky", "e",
                 "-pady", pad(18, 0)});
    std::string answer;
    std::string focus_button;
    std::string dismiss_button;
    for (std::size_t index = 0; index < content.buttons.size(); ++index) {
        const MessageBoxButton& button = content.buttons[index];
        const std::string path = buttons + ".b" + std::to_string(index);
        // The command writes to `answer` by reference, which holds because this function does not
        // return before the window is gone. The window path and the button are copied into the
        // command.
        const std::string command = interp.command_for(window, [&interp, &answer, window, button] {
            // Stored before the window is destroyed, since destroying it is what ends the wait
            // below.
            answer = button.answer;
            interp.call({"destroy", window});
        });
        interp.call({"ttk::button", path, "-text", button.text, "-command", command});
        // With no answer asked for, the button at index 0 is the focused one; otherwise the button
        // whose answer matches.
        const bool focused =
            content.focused.empty() ? index == 0 : button.answer == content.focused;
        if (focused) {
            interp.call({path, "configure", "-style", "Accent.TButton"});
            focus_button = path;
        }
        if (button.answer == content.dismissed) dismiss_button = path;
        // An 8-pixel gap before each button but the first, so the row starts flush with its frame.
        interp.call({"pack", path, "-side", "left", "-padx", Obj::list({index == 0 ? 0 : 8, 0})});
        // Arrow keys step between the buttons, as in the system's own boxes.
        interp.call({"bind", path, "<Left>", "focus [tk_focusPrev %W]; break"});
        interp.call({"bind", path, "<Right>", "focus [tk_focusNext %W]; break"});
    }
    bind_dialog_keys(interp, window, focus_button, dismiss_button);
    // Closing from the title bar presses the dismiss button, so it takes the same path and gives
    // the same answer as a click on it.
    interp.call({"wm", "protocol", window, "WM_DELETE_WINDOW",
                 dismiss_button.empty() ? Obj("") : Obj::list({dismiss_button, "invoke"})});

    // Centring over the owner reads its place on screen, which means something only while the
    // owner is shown.
    if (owner_shown) {
        center_over(interp, window, owner);
    } else {
        center_on_screen(interp, window);
    }
    hold_input(interp, window, [focus_button] { return focus_button; });
    // Runs the event loop until the window is destroyed; the button commands run inside this call.
    // If the window goes without a button being pressed, `answer` is still empty.
    interp.call({"tkwait", "window", window});
    return answer;
}

namespace {

const MessageBoxButton OK = {"ok", "Добре"};
const MessageBoxButton CANCEL = {"cancel", "Отказ"};
const MessageBoxButton YES = {"yes", "Да"};
const MessageBoxButton NO = {"no", "Не"};
const MessageBoxButton RETRY = {"retry", "Повторен опит"};
const MessageBoxButton ABORT = {"abort", "Прекъсни"};
const MessageBoxButton IGNORE = {"ignore", "Пропусни"};

// The buttons of each box type of `tk_messageBox`, and the answer Escape gives.
struct BoxType {
    // The value of `-type` that selects this row.
    const char* name;
    std::vector<MessageBoxButton> buttons;
    // Must equal the answer of one of `buttons`, or show_message_box finds no button to dismiss
    // with.
    const char* dismissed;
};

const std::vector<BoxType>& box_types() {
    // Built on the first call and kept, with each row holding its own copies of the buttons above.
    static const std::vector<BoxType> types = {
        {"ok", {OK}, "ok"},
        {"okcancel", {OK, CANCEL}, "cancel"},
        {"yesno", {YES, NO}, "no"},
        {"yesnocancel", {YES, NO, CANCEL}, "cancel"},
        {"retrycancel", {RETRY, CANCEL}, "cancel"},
        {"abortretryignore", {ABORT, RETRY, IGNORE}, "abort"},
    };
    return types;
}

// Sets the buttons and the dismissing answer together, so that the two match. An unknown type
// throws and leaves the content as it was.
void set_buttons(MessageBoxContent& content, const std::string& type) {
    for (const BoxType& known : box_types()) {
        if (type != known.name) continue;
        content.buttons = known.buttons;
        content.dismissed = known.dismissed;
        return;
    }
    throw TclError("bad -type value \"" + type + "\"");
}

// Turns the option's word into an icon; note that the word is "info", not "information". Other
// words throw.
MessageIcon icon_named(const std::string& name) {
    if (name == "error") return MessageIcon::error;
    if (name == "info") return MessageIcon::information;
    if (name == "question") return MessageIcon::question;
    if (name == "warning") return MessageIcon::warning;
    throw TclError("bad -icon value \"" + name + "\"");
}

MessageBoxContent content_of_options(const std::vector<Obj>& arguments) {
    MessageBoxContent content;
    content.title = "Veltrano";
    // The box type when no `-type` is given; a later `-type` replaces both the buttons and the
    // dismissing answer.
    set_buttons(content, "ok");
    std::string detail;
    // Options come in name and value pairs. The check comes before the loop, which reads the value
    // at index + 1.
    if (arguments.size() % 2 != 0) throw TclError("value for option missing");
    for (std::size_t index = 0; index < arguments.size(); index += 2) {
        const std::string option = arguments[index].str();
        const std::string value = arguments[index + 1].str();
        if (option == "-title") {
            // An empty or one-space title counts as none and keeps the default.
            if (!value.empty() && value != " ") content.title = value;
        } else if (option == "-message") {
            content.message = value;
        } else if (option == "-detail") {
            detail = value;
        } else if (option == "-icon") {
            content.icon = icon_named(value);
        } else if (option == "-type") {
            set_buttons(content, value);
        } else if (option == "-default") {
            // Kept as plain text and matched with the buttons only when the box is built, so
            // `-default` may come before `-type`.
            content.focused = value;
        } else if (option == "-parent") {
            content.parent = value;
        } else {
            throw TclError("bad option \"" + option + "\"");
        }
    }
    // Joined after the loop, so the order of `-message` and `-detail` does not matter: "a" and "b"
    // give "a", an empty line, then "b".
    if (!detail.empty()) content.message += "\n\n" + detail;
    return content;
}

}  // namespace

void use_program_message_boxes(Interp& interp) {
    // The handler keeps a reference to the interpreter, which must therefore outlive the command.
    // It is created under a name of its own and moved into place below.
    const std::string command =
        interp.command(Handler([&interp](const std::vector<Obj>& arguments) {
                           return Obj(show_message_box(interp, content_of_options(arguments)));
                       }),
                       "krestal_message_box");
    // The toolkit's own may not be loaded yet (it loads on first use).
    try {
        // Renaming to an empty name deletes the command. This must come first, because Tcl refuses
        // to rename a command onto an existing one.
        interp.call({"rename", "::tk_messageBox", ""});
    } catch (const TclError&) {
    }
    // Once a command of this name exists, calling it no longer sets off Tcl's automatic loading of
    // the toolkit's own.
    interp.call({"rename", command, "::tk_messageBox"});
}

}  // namespace krestal::tk
