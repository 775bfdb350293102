/*
 * Gives dialogs a window of their own, the variables and date fields they use, and a common way to
 * save and close. A derived constructor fills the window; show then centres it and waits until it
 * is destroyed. Every way out ends in destroying the window, and result tells the caller whether
 * something was accepted, so it must be set before that.
 */
#include "dialogs/modal_dialog.h"

#include <utility>

#include "tk/input_grab.h"
#include "tk/placement.h"
#include "tk/program_window.h"
#include "tk/prompts.h"
#include "widgets/theme.h"

namespace krestal {
ModalDialog::ModalDialog(tk::Interp& interp, const std::string& parent, const std::string& title,
                         int width, int height)
    : interp(interp), parent(parent), path_(interp.unique_path(parent, "dialog")) {
    tk::make_program_window(interp, path_);
    interp.call({"wm", "title", path_, title});
    interp.call({"wm", "geometry", path_, std::to_string(width) + "x" + std::to_string(height)});
    interp.call({"wm", "minsize", path_, width, height});
    // At first start the owner is the still-hidden main window; a transient of
    // a hidden window would stay hidden too.
    const std::string owner = interp.text({"winfo", "toplevel", parent});
    if (interp.call({"winfo", "viewable", owner}).as_bool()) {
        interp.call({"wm", "transient", path_, owner});
    }
    // The grab waits until the window is whole on the screen.
    tk::hold_input(interp, path_, [this] { return first_focus_; });
    interp.call({path_, "configure", "-background", color("background")});
    interp.call({"wm", "protocol", path_, "WM_DELETE_WINDOW",
                 interp.command_for(path_, [this] { destroy(); })});
}

ModalDialog::~ModalDialog() {
    try {
        destroy();
    } catch (...) {
        // A destructor never throws; the window goes with the interpreter anyway.
    }
}

// Dialogs keep the returned reference as a member, so variables_ must not move its elements when
// more are added.
tk::Var& ModalDialog::var(std::string_view initial) {
    return variables_.emplace_back(interp, initial);
}

void ModalDialog::focus_first(const std::string& widget) {
    first_focus_ = widget;
}

DateEntry& ModalDialog::date_field(const std::string& path, const platform::Clock& clock,
                                   std::string initial) {
    return date_fields_.emplace_back(interp, path, std::move(initial), DateEntry::DEFAULT_WIDTH,
                                     std::vector<tk::Obj>{}, clock);
}

bool ModalDialog::exists() const {
    return interp.exists(path_);
}

void ModalDialog::destroy() {
    // The check allows repeated calls: the destructor calls this again after a button has already
    // closed the window.
    if (exists()) interp.call({"destroy", path_});
}

void ModalDialog::write_and_close(const std::function<void()>& write,
                                  const ConstraintBox& constraint_box) {
    write_and_close_unless_declined(
        [&] {
            write();
            return true;
        },
        constraint_box);
}

void ModalDialog::write_and_close_unless_declined(const std::function<bool()>& write,
                                                  const ConstraintBox& constraint_box) {
    // Stays false when the user declined or when a refused constraint was shown in its own box,
    // since then unless_refused sees no exception. Either way the dialog stays open.
    bool written = false;
    const bool accepted = unless_refused<KrestalError>(path(), CHECK_THE_DATA, [&] {
        try {
            written = write();
        } catch (const ConstraintError& failure) {
            // Without a text for the constraint the error goes on to unless_refused.
            if (!constraint_box) throw;
            const ErrorBox box = constraint_box(failure);
            tk::prompts().error(path(), box.title, box.message);
        }
    });
    if (!accepted || !written) return;
    result = true;
    destroy();
}

ModalDialog::ConstraintBox ModalDialog::refused_with(std::string message) {
    // The message is moved into the returned function, which may outlive this call.
    return [message = std::move(message)](const ConstraintError&) {
        return ErrorBox{CHECK_THE_DATA, message};
    };
}

void ModalDialog::center() {
    tk::center_over(interp, path_, interp.text({"winfo", "toplevel", parent}));
}

bool ModalDialog::show() {
    center();
    // Tk keeps handling events during this wait, so the dialog's handlers run inside it.
    interp.call({"tkwait", "window", path_});
    return result;
}

}  // namespace krestal
