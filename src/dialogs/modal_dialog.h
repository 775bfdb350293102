#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/refusal.h"
#include "platform/clock.h"
#include "tk/interp.h"
#include "tk/var.h"
#include "utils/errors.h"
#include "widgets/date_entry.h"

namespace krestal {

// The base of every dialog: a top-level window that holds the application's
// input while it exists (from the moment it is on screen, with the focus in
// its first field) and carries a result flag. The object outlives its
// window, so the caller reads `result` after the window has gone. The form's
// variables and date fields belong to the base, which closes the window before
// they go: the widgets never outlive what they show.
class ModalDialog {
  public:
    ModalDialog(tk::Interp& interp, const std::string& parent, const std::string& title,
                int width = 560, int height = 500);
    // Destroys the window if it still exists, then the form's variables and fields.
    virtual ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    const std::string& path() const { return path_; }
    // Whether the window still exists.
    bool exists() const;

    // Places the dialog over its parent's top-level window, at least 20 pixels
    // in from the owner's left and top edges.
    void center();
    // Centres the dialog, waits until it has been destroyed and returns
    // `result`. A dialog that hands back a richer answer offers its own `show`.
    bool show();

    // True only when the dialog closed after a successful operation.
    bool result = false;

  protected:
    // How a refused constraint is shown, where the store's own text means
    // nothing to the user.
    using ConstraintBox = std::function<ErrorBox(const ConstraintError&)>;

    // A variable for a field of the form, kept as long as the dialog.
    tk::Var& var(std::string_view initial = "");
    // A date field at `path` that reads today from `clock` (empty initial
    // text: today), kept as long as the dialog.
    DateEntry& date_field(const std::string& path, const platform::Clock& clock,
                          std::string initial = "");

    // The widget that gets the keyboard focus when the window appears, instead
    // of the form's first field.
    void focus_first(const std::string& widget);
    // Closes the window; `result` keeps its value.
    void destroy();
    // Runs the dialog's write: on success the dialog closes with `result` true;
    // a refusal is shown under "Проверете данните", or as `constraint_box`
    // says for a refused constraint, and the input stays.
    void write_and_close(const std::function<void()>& write,
                         const ConstraintBox& constraint_box = {});
    // The same for a write that the user may stop halfway by declining a
    // question: `write` returns false then, and the dialog stays open silently.
    void write_and_close_unless_declined(const std::function<bool()>& write,
                                         const ConstraintBox& constraint_box = {});
    // A box that shows `message` under "Проверете данните" for any refused constraint.
    static ConstraintBox refused_with(std::string message);

    tk::Interp& interp;
    std::string parent;

  private:
    std::string path_;
    std::string first_focus_;
    std::deque<tk::Var> variables_;
    std::deque<DateEntry> date_fields_;
};

}  // namespace krestal
