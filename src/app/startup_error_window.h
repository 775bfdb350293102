#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "dialogs/modal_dialog.h"

namespace krestal {

// "Veltrano — грешка при стартиране": a start that failed, in the program's
// own look: what failed and what to do, where the details were written, and
// "Затвори" (Enter and Escape close it too).
class StartupErrorWindow : public ModalDialog {
  public:
    // `log_folder`: where "startup-error.log" was written; absent when none was.
    StartupErrorWindow(tk::Interp& interp, const std::string& parent, const std::string& message,
                       const std::optional<std::filesystem::path>& log_folder);
    // Waits, in the middle of the screen, until the window has gone.
    void show();

    std::string message_label() const { return path() + ".body.message"; }
    std::string close_button() const { return path() + ".body.buttons.close"; }
};

}  // namespace krestal
