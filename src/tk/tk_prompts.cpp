/*
 * Asks the user things through Tk windows and turns the replies into C++ values. Message boxes and
 * file dialogs run as Tcl commands through a shared helper that treats the closing of the whole
 * application as an empty answer. The one-line prompt builds its own window and waits for it to be
 * destroyed. Each call blocks in Tk's event loop until the user is done, so other events are
 * handled in the meantime.
 */
#include "tk/tk_prompts.h"

#include "tk/dialog_keys.h"
#include "tk/dialog_texts.h"
#include "tk/input_grab.h"
#include "tk/message_box.h"
#include "tk/placement.h"
#include "tk/program_window.h"
#include "tk/var.h"

namespace krestal::tk {

// Replaces `tk_messageBox` in this interpreter before a prompt can be shown, so the calls below
// reach the program's own box.
TkPrompts::TkPrompts(Interp& interp) : interp_(interp) {
    use_bulgarian_dialog_texts(interp_);
    use_program_message_boxes(interp_);
}

// No `-default` is passed, so the first button of the type starts focused: "yes" for both question
// types.
std::string TkPrompts::message_box(const std::string& parent, const std::string& title,
                                   const std::string& message, const char* icon, const char* type) {
    return answer_unless_closed({"tk_messageBox", "-parent", parent, "-title", title, "-message",
                                 message, "-icon", icon, "-type", type});
}

// The box's answer; none when the user closed the program's window while the
// box waited, which takes the box with it.
std::string TkPrompts::answer_unless_closed(const std::vector<Obj>& words) {
    try {
        return interp_.text(words);
    } catch (const TclError&) {
        // An error is swallowed only if the application is gone; a real failure, such as a bad
        // option, still reaches the caller.
        if (interp_.application_destroyed()) return "";
        throw;
    }
}

void TkPrompts::information(const std::string& parent, const std::string& title,
                            const std::string& message) {
    message_box(parent, title, message, "info", "ok");
}

void TkPrompts::error(const std::string& parent, const std::string& title,
                      const std::string& message) {
    message_box(parent, title, message, "error", "ok");
}

bool TkPrompts::ask_yes_no(const std::string& parent, const std::string& title,
                           const std::string& message) {
    // An empty answer from a closing application counts as no.
    return message_box(parent, title, message, "question", "yesno") == "yes";
}

std::optional<bool> TkPrompts::ask_yes_no_cancel(const std::string& parent,
                                                 const std::string& title,
                                                 const std::string& message) {
    const std::string answer = message_box(parent, title, message, "question", "yesnocancel");
    if (answer == "yes") return true;
    if (answer == "no") return false;
    // Reached by "cancel" and by the empty answer of a closing application.
    return std::nullopt;
}

std::optional<std::string> TkPrompts::file_dialog(const char* command, const std::string& parent,
                                                  const FileDialogOptions& options) {
    std::vector<Obj> types;
    for (const FileType& type : options.file_types) {
        // Each type is a list of label and pattern, the form `-filetypes` takes.
        types.push_back(Obj::list({type.label, type.pattern}));
    }
    std::vector<Obj> words = {command, "-title", options.title};
    // Options without a value are left out instead of being passed empty, and so is a parent that
    // no longer exists.
    if (!parent.empty() && interp_.exists(parent)) {
        words.push_back("-parent");
        words.push_back(parent);
    }
    if (!options.default_extension.empty()) {
        words.push_back("-defaultextension");
        words.push_back(options.default_extension);
    }
    if (!types.empty()) {
        words.push_back("-filetypes");
        words.push_back(Obj::list(types));
    }
    if (!options.initial_file.empty()) {
        words.push_back("-initialfile");
        words.push_back(options.initial_file);
    }
    std::string chosen = answer_unless_closed(words);
    // Tk's file dialogs return an empty string on cancel, the same value a closing application
    // gives, so both come back as absent.
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

std::optional<std::string> TkPrompts::save_file(const std::string& parent,
                                                const FileDialogOptions& options) {
    return file_dialog("tk_getSaveFile", parent, options);
}

std::optional<std::string> TkPrompts::open_file(const std::string& parent,
                                                const FileDialogOptions& options) {
    return file_dialog("tk_getOpenFile", parent, options);
}

std::optional<std::string> TkPrompts::ask_string(const std::string& parent,
                                                 const std::string& title,
                                                 const std::string& prompt,
                                                 const std::string& initial) {
    const std::string owner = parent.empty() ? "." : parent;
    const std::string window = interp_.unique_path(owner, "prompt");
    // Bound to the entry below. It lives in this function and not in the window, so the text can
    // still be read after the window is destroyed.
    Var text(interp_, initial);
    // Set by the accept command alone; the other ways of closing leave it false.
    bool confirmed = false;

    make_program_window(interp_, window);
    interp_.call({"wm", "title", window, title});
    interp_.call({"wm", "resizable", window, 0, 0});
    // Tied to the owner's window only while that is on screen, because a transient window follows
    // its master into hiding.
    if (interp_.call({"winfo", "viewable", interp_.text({"winfo", "toplevel", owner})})
            .as_bool(interp_.raw())) {
        interp_.call({"wm", "transient", window, interp_.text({"winfo", "toplevel", owner})});
    }
    const std::string body = window + ".body";
    interp_.call({"ttk::frame", body, "-padding", 16});
    interp_.call({"pack", body, "-fill", "both", "-expand", 1});
    interp_.call({"ttk::label", body + ".prompt", "-text", prompt});
    interp_.call({"pack", body + ".prompt", "-anchor", "w"});
    interp_.call({"ttk::entry", body + ".entry", "-textvariable", text.name(), "-width", 36});
    interp_.call({"pack", body + ".entry", "-fill", "x", "-pady", pad(6, 12)});
    const std::string buttons = body + ".buttons";
    interp_.call({"ttk::frame", buttons});
    interp_.call({"pack", buttons, "-fill", "x"});
    // Captures locals by reference, which holds because the wait below keeps this function running
    // as long as the buttons exist.
    std::string accept = interp_.command_for(window, [&] {
        confirmed = true;
        interp_.call({"destroy", window});
    });
    std::string cancel = interp_.command_for(window, [&] { interp_.call({"destroy", window}); });
    interp_.call({"ttk::button", buttons + ".cancel", "-text", "Отказ", "-command", cancel});
    // Packing from the right puts the first one packed outermost: cancel stands at the edge and
    // the accept button to its left, with 8 pixels between them.
    interp_.call({"pack", buttons + ".cancel", "-side", "right"});
    interp_.call({"ttk::button", buttons + ".ok", "-text", "Добре", "-style", "Accent.TButton",
                  "-command", accept});
    interp_.call({"pack", buttons + ".ok", "-side", "right", "-padx", pad(0, 8)});
    bind_dialog_keys(interp_, window, buttons + ".ok", buttons + ".cancel");
    // The title bar's close button runs the cancel command, so the text is dropped.
    interp_.call({"wm", "protocol", window, "WM_DELETE_WINDOW", cancel});
    // Selects the initial text whole, so typing replaces it.
    interp_.call({body + ".entry", "selection", "range", 0, "end"});
    // Done once the widgets are in place, since a window not yet on screen is centred by the size
    // its contents ask for.
    center_over(interp_, window, owner);
    hold_input(interp_, window, [entry = body + ".entry"] { return entry; });
    // Returns once either command, or something else, has destroyed the window.
    interp_.call({"tkwait", "window", window});
    // An accepted empty line comes back as an empty string, distinct from the absent value of a
    // cancel.
    if (!confirmed) return std::nullopt;
    return text.get();
}

}  // namespace krestal::tk
