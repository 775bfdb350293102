#include "dialogs/modal_dialog.h"

#include <algorithm>
#include <utility>

#include "tk/geometry.h"
#include "tk/prompts.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

int window_metric(tk::Interp& interp, const char* metric, const std::string& window) {
    return static_cast<int>(interp.call({"winfo", metric, window}).as_int());
}

}  // namespace

ModalDialog::ModalDialog(tk::Interp& interp, const std::string& parent, const std::string& title,
                         int width, int height)
    : interp(interp), parent(parent), path_(interp.unique_path(parent, "dialog")) {
    interp.call({"toplevel", path_});
    interp.call({"wm", "title", path_, title});
    interp.call({"wm", "geometry", path_, std::to_string(width) + "x" + std::to_string(height)});
    interp.call({"wm", "minsize", path_, width, height});
    // At first start the owner is the still-hidden main window; a transient of
    // a hidden window would stay hidden too.
    const std::string owner = interp.text({"winfo", "toplevel", parent});
    if (interp.call({"winfo", "viewable", owner}).as_bool()) {
        interp.call({"wm", "transient", path_, owner});
    }
    interp.call({"grab", "set", path_});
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

tk::Var& ModalDialog::var(std::string_view initial) {
    return variables_.emplace_back(interp, initial);
}

DateEntry& ModalDialog::date_field(const std::string& path, std::string initial) {
    return date_fields_.emplace_back(interp, path, std::move(initial));
}

bool ModalDialog::exists() const {
    return interp.exists(path_);
}

void ModalDialog::destroy() {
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
    bool written = false;
    const bool accepted = unless_refused<KrestalError>(path(), CHECK_THE_DATA, [&] {
        try {
            written = write();
        } catch (const ConstraintError& failure) {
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
    return [message = std::move(message)](const ConstraintError&) {
        return ErrorBox{CHECK_THE_DATA, message};
    };
}

void ModalDialog::center() {
    interp.update_idletasks();
    // A negative half-difference rounds toward zero here, not down; either way
    // it stays below the 20-pixel minimum that replaces it.
    const std::string reference = interp.text({"winfo", "toplevel", parent});
    const int x = window_metric(interp, "rootx", reference) +
                  std::max(20, (window_metric(interp, "width", reference) -
                                window_metric(interp, "width", path_)) /
                                   2);
    const int y = window_metric(interp, "rooty", reference) +
                  std::max(20, (window_metric(interp, "height", reference) -
                                window_metric(interp, "height", path_)) /
                                   2);
    interp.call({"wm", "geometry", path_, tk::position_text(x, y)});
}

bool ModalDialog::show() {
    center();
    interp.call({"tkwait", "window", path_});
    return result;
}

}  // namespace krestal
