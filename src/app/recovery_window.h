#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "backup/recovery.h"
#include "dialogs/modal_dialog.h"

namespace krestal {

// The window a start on a damaged working file shows instead of ending: what
// happened, and the ways back (the newest good copy, an archive, a new empty
// database) or closing. `show` is true once the data was recovered and the
// program may start again on it.
class RecoveryWindow : public ModalDialog {
  public:
    RecoveryWindow(tk::Interp& interp, const std::string& parent, const Database& database);
    // Waits, in the middle of the screen, until the window has gone.
    bool show();

    std::string copy_button() const { return choices() + ".copy"; }
    std::string archive_button() const { return choices() + ".archive"; }
    std::string new_button() const { return choices() + ".new"; }
    std::string close_button() const { return path() + ".body.buttons.close"; }

    void _from_copy();
    void _from_archive();
    void _start_new();

  private:
    std::string body() const { return path() + ".body"; }
    std::string choices() const { return body() + ".choices"; }
    void build(const std::string& file);
    // One way back: a button and a line that says what it brings.
    void add_choice(const std::string& name, const std::string& button_text,
                    const std::string& description, bool enabled,
                    const std::function<void()>& action);
    // Runs a recovery; on success says what was done (`done`) and where the
    // damaged file went, and closes.
    void recover(const std::function<std::filesystem::path()>& action, const std::string& done);

    Recovery recovery_;
    std::optional<RecoveryCopy> copy_;
    std::size_t choice_count_ = 0;
};

}  // namespace krestal
