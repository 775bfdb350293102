#pragma once

#include <functional>
#include <string>

#include "tk/interp.h"

namespace krestal {

// The base of every dialog: a top-level window that holds the application's
// input while it exists and carries a result flag. The object outlives its
// window, so the caller reads `result` after the window has gone.
class ModalDialog {
  public:
    ModalDialog(tk::Interp& interp, const std::string& parent, const std::string& title,
                int width = 560, int height = 500);
    // Destroys the window if it still exists, since its handlers refer to this object.
    virtual ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    const std::string& path() const { return path_; }
    // Whether the window still exists.
    bool exists() const;

    // Places the dialog over its parent's top-level window, at least 20 pixels
    // in from the owner's left and top edges.
    void center();
    // Centres the dialog, waits until it has been destroyed and returns `result`.
    virtual bool show();

    // True only when the dialog closed after a successful operation.
    bool result = false;

  protected:
    // Closes the window; `result` keeps its value.
    void destroy();
    // Runs the dialog's write: on success the dialog closes with `result` true;
    // a refusal is shown under "Проверете данните" and the input stays. A
    // refused constraint shows `constraint_text` when one is given, since the
    // store's own text means nothing to the user there.
    void write_and_close(const std::function<void()>& write, const char* constraint_text = nullptr);

    tk::Interp& interp;
    std::string parent;

  private:
    std::string path_;
};

}  // namespace krestal
