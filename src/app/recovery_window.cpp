/*
 * Shows the ways back from a damaged data file and runs the one the user picks. The constructor
 * looks for the newest good copy before it builds anything, because the answer decides a
 * description, the state of the copy button and the first focus. Each handler settles its source
 * or a confirmation and passes the work to `recover`, which reports the outcome and closes the
 * window on success. `show` waits for the window to go and returns `result`, which `recover` sets
 * to true.
 */
#include "app/recovery_window.h"

#include <algorithm>
#include <cstdint>

#include "platform/paths.h"
#include "tk/dialog_keys.h"
#include "tk/placement.h"
#include "tk/prompts.h"
#include "widgets/theme.h"

namespace krestal {

namespace {

using tk::Obj;

constexpr int TEXT_WIDTH = 600;
constexpr const char* ARCHIVE_EXTENSION = ".krestalbackup";
constexpr const char* DATA_BACK = "Данните са възстановени.";

// Without a copy the text explains why the button beside it is disabled.
std::string copy_description(const std::optional<RecoveryCopy>& copy) {
    if (!copy) return "В папка „Backups“ няма запазено копие, което да е здраво.";
    return copy->kind + " от " + copy->written + " — документи: " + std::to_string(copy->items) +
           ", движения: " + std::to_string(copy->movements) + ".";
}

}  // namespace

// `copy_` is initialised through `recovery_`, so `recovery_` must stay declared before it in the
// class.
RecoveryWindow::RecoveryWindow(tk::Interp& interp, const std::string& parent,
                               const Database& database)
    : ModalDialog(interp, parent, "Veltrano — възстановяване на данните", 680, 480),
      recovery_(database),
      copy_(recovery_.newest_good_copy()) {
    build(platform::utf8(database.path));
    // The buttons must exist by now. Without a copy the copy button is disabled, so the focus
    // starts on the archive button.
    focus_first(copy_ ? copy_button() : archive_button());
}

void RecoveryWindow::build(const std::string& file) {
    interp.call({"ttk::frame", body(), "-padding", 28});
    interp.call({"pack", body(), "-fill", "both", "-expand", 1});
    interp.call({"ttk::label", body() + ".title", "-text", "Данните не могат да бъдат отворени",
                 "-style", "Title.TLabel"});
    interp.call({"pack", body() + ".title", "-anchor", "w"});
    interp.call({"ttk::label", body() + ".intro", "-style", "Subtitle.TLabel", "-wraplength",
                 TEXT_WIDTH, "-justify", "left", "-text",
                 "Файлът с данните е повреден и програмата не може да работи с него:\n" + file +
                     "\n\nИзберете откъде да се върнат данните. Повреденият файл ще бъде "
                     "преместен в папка „Backups“ и няма да бъде изтрит."});
    interp.call({"pack", body() + ".intro", "-anchor", "w", "-fill", "x", "-pady", tk::pad(8, 18)});

    interp.call({"ttk::frame", choices(), "-style", "Surface.TFrame", "-padding", 14});
    interp.call({"pack", choices(), "-fill", "x", "-pady", tk::pad(0, 18)});
    interp.call({"grid", "columnconfigure", choices(), 1, "-weight", 1});
    // The names "copy", "archive" and "new" become the last part of the button paths, so they must
    // match `copy_button`, `archive_button` and `new_button`.
    add_choice("copy", "Възстанови последното копие", copy_description(copy_), copy_.has_value(),
               [this] { _from_copy(); });
    add_choice("archive", "Възстанови от архив…",
               "Архив, създаден с „Създай архив“ (" + std::string(ARCHIVE_EXTENSION) + ").", true,
               [this] { _from_archive(); });
    add_choice("new", "Започни с нова база",
               "Празна база; повреденият файл остава в папка „Backups“.", true,
               [this] { _start_new(); });

    const std::string buttons = body() + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"pack", buttons, "-side", "bottom", "-fill", "x"});
    interp.call({"ttk::button", close_button(), "-text", "Затвори", "-command",
                 interp.command_for(path(), [this] { destroy(); })});
    interp.call({"pack", close_button(), "-side", "right"});
    tk::bind_dialog_keys(interp, path(), "", close_button());
}

// Each call takes the next even grid row: the three choices land in rows 0, 2 and 4, and the
// separators in rows 1 and 3. The first choice gets no separator above it.
void RecoveryWindow::add_choice(const std::string& name, const std::string& button_text,
                                const std::string& description, bool enabled,
                                const std::function<void()>& action) {
    // One grid for the three: the buttons share the widest one's width and
    // the texts start on one line.
    const int row = static_cast<int>(choice_count_++) * 2;
    if (row > 0) {
        const std::string rule = choices() + ".rule" + std::to_string(row);
        interp.call({"ttk::separator", rule});
        interp.call({"grid", rule, "-row", row - 1, "-column", 0, "-columnspan", 2, "-sticky", "ew",
                     "-pady", 12});
    }
    const std::string button = choices() + "." + name;
    interp.call({"ttk::button", button, "-text", button_text, "-style",
                 name == "copy" ? "Accent.TButton" : "Outline.TButton", "-command",
                 interp.command_for(path(), action)});
    if (!enabled) interp.call({button, "state", "disabled"});
    interp.call({"grid", button, "-row", row, "-column", 0, "-sticky", "ew"});
    const std::string text = button + "_text";
    // The text shares its row with the button, so it wraps at 600 - 300 = 300 pixels instead of
    // the full text width.
    interp.call({"ttk::label", text, "-text", description, "-style", "Surface.TLabel",
                 "-wraplength", TEXT_WIDTH - 300, "-justify", "left"});
    interp.call({"grid", text, "-row", row, "-column", 1, "-sticky", "w", "-padx", tk::pad(16, 0)});
}

bool RecoveryWindow::show() {
    tk::center_on_screen(interp, path());
    // `tkwait` keeps handling events until the window is destroyed, so the button handlers run
    // inside this call. The object must therefore outlive it, and `result` is read only
    // afterwards.
    interp.call({"tkwait", "window", path()});
    return result;
}

// `action` does the recovery and returns the path where the damaged file now lies. It runs before
// this method returns, so it may refer to the caller's local variables.
void RecoveryWindow::recover(const std::function<std::filesystem::path()>& action,
                             const std::string& done) {
    std::filesystem::path damaged;
    try {
        damaged = action();
    } catch (const std::exception& failure) {
        // The window stays open after a failure and `result` is left alone, so the user can try
        // another way back.
        tk::prompts().error(path(), "Данните не бяха възстановени",
                            message_for_user(failure) +
                                "\n\nПовреденият файл е непокътнат. Изберете друг източник.");
        return;
    }
    // The message comes before `destroy`, as its box needs this window as its parent.
    tk::prompts().information(path(), "Готово",
                              done + " Повреденият файл е запазен в:\n" + platform::utf8(damaged));
    // Set before `destroy`, which ends the wait in `show`.
    result = true;
    destroy();
}

void RecoveryWindow::_from_copy() {
    // The button is disabled without a copy, but the method is public and can be called directly;
    // dereferencing an empty optional would be undefined behaviour.
    if (!copy_) return;
    recover([this] { return recovery_.from_copy(*copy_); }, DATA_BACK);
}

void RecoveryWindow::_from_archive() {
    const std::optional<std::string> file = tk::prompts().open_file(
        path(), {.title = "Избери архив",
                 .default_extension = "",
                 .file_types = {{"Архив Veltrano", std::string("*") + ARCHIVE_EXTENSION},
                                {"Всички файлове", "*.*"}},
                 .initial_file = ""});
    // No file chosen, whether reported as no value or as an empty name, leaves the window open and
    // the data as it was.
    if (!file || file->empty()) return;
    recover([this, &file] { return recovery_.from_archive(platform::path_from_utf8(*file)); },
            DATA_BACK);
}

void RecoveryWindow::_start_new() {
    // This is the one choice that brings no earlier data back, so it is confirmed first; a "no"
    // returns to the open window.
    if (!tk::prompts().ask_yes_no(path(), "Нова база",
                                  "Програмата ще започне с празна база. Повреденият файл ще "
                                  "бъде запазен в папка „Backups“. Продължаваме ли?")) {
        return;
    }
    recover([this] { return recovery_.start_new(); },
            "Създадена е нова, празна база: програмата ще попита за основната валута.");
}

}  // namespace krestal
