/*
 * Builds the dialog for a failed start and waits on it. The constructor stacks a heading, the
 * message, an optional line about the log and one button inside a single padded frame. show() then
 * centres the finished dialog and blocks until it is destroyed, so it is called once, after
 * construction.
 */
#include "app/startup_error_window.h"

#include "platform/paths.h"
#include "tk/dialog_keys.h"
#include "tk/placement.h"

namespace krestal {

namespace {

using tk::Obj;

constexpr const char* TITLE = "Veltrano — грешка при стартиране";
// Both long labels wrap here: 640 less the frame's 28 of padding on each side is 584, so 560 fits.
constexpr int TEXT_WIDTH = 560;

}  // namespace

StartupErrorWindow::StartupErrorWindow(tk::Interp& interp, const std::string& parent,
                                       const std::string& message,
                                       const std::optional<std::filesystem::path>& log_folder)
    : ModalDialog(interp, parent, TITLE, 640, 300) {
    const std::string body = path() + ".body";
    interp.call({"ttk::frame", body, "-padding", 28});
    interp.call({"pack", body, "-fill", "both", "-expand", 1});
    interp.call({"ttk::label", body + ".title", "-text", "Програмата не можа да стартира", "-style",
                 "Title.TLabel"});
    interp.call({"pack", body + ".title", "-anchor", "w"});
    interp.call({"ttk::label", message_label(), "-text", message, "-wraplength", TEXT_WIDTH,
                 "-justify", "left"});
    interp.call({"pack", message_label(), "-anchor", "w", "-fill", "x", "-pady", tk::pad(14, 10)});
    if (log_folder) {
        interp.call({"ttk::label", body + ".log", "-style", "Subtitle.TLabel", "-wraplength",
                     TEXT_WIDTH, "-justify", "left", "-text",
                     "Подробностите са записани във файла „startup-error.log“ в папката " +
                         platform::quoted(*log_folder) + "."});
        interp.call({"pack", body + ".log", "-anchor", "w", "-fill", "x"});
    }
    const std::string buttons = body + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"pack", buttons, "-side", "bottom", "-fill", "x", "-pady", tk::pad(18, 0)});
    // The command captures this, so the object must outlive the button; a caller that waits in
    // show() keeps it alive long enough.
    interp.call({"ttk::button", close_button(), "-text", "Затвори", "-style", "Accent.TButton",
                 "-command", interp.command_for(path(), [this] { destroy(); })});
    interp.call({"pack", close_button(), "-side", "right"});
    tk::bind_dialog_keys(interp, path(), close_button(), close_button());
    focus_first(close_button());
}

void StartupErrorWindow::show() {
    tk::center_on_screen(interp, path());
    // tkwait handles events while it waits, so the button still responds; Tk reports an error if
    // the window has already gone.
    interp.call({"tkwait", "window", path()});
}

}  // namespace krestal
