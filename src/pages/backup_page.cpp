#include "pages/backup_page.h"

#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "backup/damaged_database.h"
#include "db/health_checks.h"
#include "dialogs/refusal.h"
#include "dialogs/reset_database_dialog.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tk/prompts.h"
#include "widgets/table.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using tk::Obj;

constexpr const char* ARCHIVE_EXTENSION = ".krestalbackup";
const tk::FileType ARCHIVE_FILES{"Архив Veltrano", "*.krestalbackup"};

// Runs one action of the page. Whatever fails is shown in the action's own
// error box, so the page stays usable after any failure; a library's text
// that reaches it untranslated still comes after a Bulgarian sentence.
template <class Action>
void reporting_failures(const std::string& parent, const std::string& title,
                        const std::string& lead, Action&& action) {
    try {
        action();
    } catch (const std::exception& failure) {
        tk::prompts().error(parent, title, lead + message_for_user(failure));
    }
}

// A manifest value as stored, or `missing` when the manifest lacks the key.
std::string manifest_text_of(const BackupManifest& manifest, const char* key,
                             const std::string& missing) {
    const auto found = manifest.find(key);
    if (found == manifest.end()) return missing;
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// When the archive was made, in local time to the minute; the manifest's own
// text when it is not a moment with its offset.
std::string creation_time_of(const BackupManifest& manifest) {
    const std::string stored = manifest_text_of(manifest, "created_at", "неизвестна дата");
    return platform::local_minute_of(stored).value_or(stored);
}

// A file dialog answers nothing, or an empty name, when it is cancelled.
bool chosen(const std::optional<std::string>& file) {
    return file && !file->empty();
}

}  // namespace

BackupPage::BackupPage(tk::Interp& interp, const std::string& parent, const Database& database,
                       PageHost& app)
    : BasePage(interp, parent, database, app), backups_(database) {
    title_block("Архивиране и възстановяване",
                "Защитете локалната база и създайте преносимо копие на приложението");
    build_information_card();
    build_actions();
    build_reset_card();
    build_checks_card();
}

void BackupPage::build_information_card() {
    const std::string card = path() + ".info";
    interp.call({"ttk::frame", card, "-style", "Card.TFrame", "-padding", 18});
    interp.call({"pack", card, "-fill", "x", "-pady", tk::pad(0, 14)});

    // The database's place does not change while the program runs: written once.
    interp.call({"ttk::label", card + ".database_caption", "-text", "Работна база", "-style",
                 "CardLabel.TLabel"});
    interp.call({"pack", card + ".database_caption", "-anchor", "w"});
    interp.call({"ttk::label", database_path_label(), "-text",
                 platform::utf8(fs::absolute(database.path)), "-style", "Surface.TLabel",
                 "-wraplength", 900});
    interp.call({"pack", database_path_label(), "-anchor", "w", "-pady", tk::pad(4, 10)});

    interp.call({"ttk::label", card + ".backups_caption", "-text", "Автоматични архиви", "-style",
                 "CardLabel.TLabel"});
    interp.call({"pack", card + ".backups_caption", "-anchor", "w"});
    interp.call({"ttk::label", backups_path_label(), "-text",
                 platform::utf8(fs::absolute(backups_.automatic_backup_directory())), "-style",
                 "Surface.TLabel", "-wraplength", 900});
    interp.call({"pack", backups_path_label(), "-anchor", "w", "-pady", tk::pad(4, 0)});
}

void BackupPage::build_actions() {
    const std::string row = path() + ".actions";
    interp.call({"ttk::frame", row});
    interp.call({"pack", row, "-fill", "x", "-pady", tk::pad(0, 14)});
    interp.call({"ttk::button", backup_button(), "-text", "Създай архив", "-style",
                 "Accent.TButton", "-command",
                 interp.command_for(backup_button(), [this] { _backup(); })});
    interp.call({"ttk::button", restore_button(), "-text", "Възстанови архив", "-style",
                 "Secondary.TButton", "-command",
                 interp.command_for(restore_button(), [this] { _restore(); })});
    interp.call({"ttk::button", portable_button(), "-text", "Създай преносим ZIP", "-style",
                 "Secondary.TButton", "-command",
                 interp.command_for(portable_button(), [this] { _portable(); })});
    interp.call({"pack", backup_button(), "-side", "left"});
    interp.call({"pack", restore_button(), "-side", "left", "-padx", tk::pad(8, 0)});
    interp.call({"pack", portable_button(), "-side", "left", "-padx", tk::pad(8, 0)});
}

void BackupPage::build_reset_card() {
    const std::string card = path() + ".reset";
    interp.call({"ttk::frame", card, "-style", "DangerCard.TFrame", "-padding", 14});
    interp.call({"pack", card, "-fill", "x", "-pady", tk::pad(0, 14)});

    // Packed before the text, so the text's expansion cannot push it out.
    interp.call({"ttk::button", reset_button(), "-text", "Нулирай базата", "-style",
                 "Danger.TButton", "-command",
                 interp.command_for(reset_button(), [this] { _reset(); })});
    interp.call({"pack", reset_button(), "-side", "right", "-padx", tk::pad(14, 0)});

    const std::string text = card + ".text";
    interp.call({"ttk::frame", text, "-style", "DangerCard.TFrame"});
    interp.call({"pack", text, "-side", "left", "-fill", "x", "-expand", 1});
    interp.call(
        {"ttk::label", text + ".title", "-text", "Нова база", "-style", "DangerCardTitle.TLabel"});
    interp.call({"pack", text + ".title", "-anchor", "w"});
    interp.call({"ttk::label", text + ".detail", "-text",
                 "Изчиства оперативните данни след автоматичен защитен архив.", "-style",
                 "DangerCard.TLabel"});
    interp.call({"pack", text + ".detail", "-anchor", "w", "-pady", tk::pad(3, 0)});
}

void BackupPage::build_checks_card() {
    const std::string card = path() + ".checks";
    interp.call({"ttk::frame", card, "-style", "Card.TFrame", "-padding", 16});
    interp.call({"pack", card, "-fill", "both", "-expand", 1});
    interp.call({"ttk::label", card + ".caption", "-text", "Проверки на данните", "-style",
                 "Surface.TLabel", "-font", arial_bold(11)});
    interp.call({"pack", card + ".caption", "-anchor", "w", "-pady", tk::pad(0, 8)});
    tree_ = make_tree(interp, card,
                      {
                          {"check", "Проверка", 260, "w"},
                          {"status", "Статус", 100, "center"},
                          {"detail", "Детайл", 260, "w"},
                      },
                      7);
    rows_ = std::make_unique<TreeRows>(interp, tree_);
    // A check's detail may run to several lines (the integrity check lists
    // what it found): the whole of it stands below the table, wrapped.
    interp.call({"ttk::label", details_label(), "-style", "Surface.TLabel", "-foreground",
                 color("danger"), "-justify", "left"});
    interp.call({"bind", card, "<Configure>", interp.command_for(card, [this, card] {
                     const std::int64_t width = interp.call({"winfo", "width", card}).as_int();
                     interp.call({details_label(), "configure", "-wraplength",
                                  std::max<std::int64_t>(width - 40, 200)});
                 })});
}

namespace {

// What a check's row says until its finding is in.
constexpr const char* CHECKING = "Проверява се…";

// The first line of a detail, marked when more follows.
std::string first_line(const std::string& detail) {
    const std::size_t end = detail.find('\n');
    return end == std::string::npos ? detail : detail.substr(0, end) + " …";
}

}  // namespace

// A check that still runs looks at what this refresh is for (data changed, or
// the page shown again): it is stopped and its findings dropped, so no two
// checks run at once and the table shows the data as it is now.
void BackupPage::refresh() {
    stop_checks();
    show_checking();
    const HealthCheckRun run{
        .file = database.path, .busy_timeout = database.options().busy_timeout, .on_open = hold_};
    checks_ = std::make_unique<ChecksTask>(
        interp, [run](std::stop_token stop) { return read_only_health_checks(run, stop); },
        [this](std::optional<std::vector<HealthCheck>> checks) {
            if (checks) show_checks(*checks);
        });
}

bool BackupPage::stop_checks() {
    checks_.reset();
    return std::exchange(checking_, false);
}

void BackupPage::show_checking() {
    checking_ = true;
    std::vector<TableRow> rows;
    const std::vector<std::string> names = health_check_names();
    for (std::size_t index = 0; index < names.size(); ++index) {
        rows.push_back({std::to_string(index), {names[index], "", CHECKING}, ""});
    }
    rows_->show(rows);
    show_details("");
}

void BackupPage::show_checks(const std::vector<HealthCheck>& checks) {
    checking_ = false;
    std::vector<TableRow> rows;
    rows.reserve(checks.size());
    std::string details;
    for (std::size_t index = 0; index < checks.size(); ++index) {
        const HealthCheck& check = checks[index];
        rows.push_back({std::to_string(index),
                        {check.name, check.ok ? "OK" : "ПРОБЛЕМ", first_line(check.detail)},
                        check.ok ? "paid" : "overdue"});
        if (!check.ok && check.detail.find('\n') != std::string::npos) {
            if (!details.empty()) details += "\n\n";
            details += check.name + ":\n" + check.detail;
        }
    }
    rows_->show(rows);
    show_details(details);
    // The integrity check comes first; when it fails the file may be damaged.
    if (!checks.empty() && !checks.front().ok) app.handle_damaged_database();
}

// A check that reads the file holds its replacement up until the busy
// time-out, and its findings would be of the data on their way out: it is
// stopped first. A replacement that fails leaves the file as it was, which is
// then checked again rather than left saying that it is being checked.
void BackupPage::replacing_the_file(const std::function<void()>& replace) {
    const bool stopped = stop_checks();
    try {
        replace();
    } catch (...) {
        if (stopped) refresh();
        throw;
    }
}

void BackupPage::show_details(const std::string& details) {
    interp.call({details_label(), "configure", "-text", details});
    if (details.empty()) {
        interp.call({"pack", "forget", details_label()});
    } else {
        // Below the table, and packed before it so a low window takes rows
        // from the table rather than lines from the details.
        interp.call({"pack", details_label(), "-side", "bottom", "-anchor", "w", "-fill", "x",
                     "-pady", tk::pad(10, 0), "-before", interp.text({"winfo", "parent", tree_})});
    }
}

void BackupPage::_backup() {
    const std::optional<std::string> file = tk::prompts().save_file(
        path(), {.title = "Създай архив",
                 .default_extension = ARCHIVE_EXTENSION,
                 .file_types = {ARCHIVE_FILES},
                 .initial_file = "Veltrano-" + platform::local_date_compact() + ARCHIVE_EXTENSION});
    if (!chosen(file)) return;
    reporting_failures(path(), "Грешка при архивиране", "", [&] {
        const fs::path written = backups_.create_backup(platform::path_from_utf8(*file));
        tk::prompts().information(path(), "Архивът е създаден",
                                  "Архивът е записан в:\n" + platform::utf8(written));
    });
}

std::string BackupPage::restore_question(const BackupManifest& manifest) {
    return "Архив от " + creation_time_of(manifest) +
           "\nВалута: " + manifest_text_of(manifest, "base_currency", "—") +
           "\n\nТекущите данни ще бъдат заменени след автоматично резервно копие. "
           "Продължаваме ли?";
}

void BackupPage::_restore() {
    const std::optional<std::string> file =
        tk::prompts().open_file(path(), {.title = "Избери архив",
                                         .default_extension = "",
                                         .file_types = {ARCHIVE_FILES, {"Всички файлове", "*.*"}},
                                         .initial_file = ""});
    if (!chosen(file)) return;
    const fs::path archive = platform::path_from_utf8(*file);
    reporting_failures(path(), "Архивът не може да бъде възстановен", "", [&] {
        const BackupManifest manifest = backups_.inspect_backup(archive);
        if (!tk::prompts().ask_yes_no(path(), "Възстановяване", restore_question(manifest))) {
            return;
        }
        replacing_the_file([&] { backups_.restore_backup(archive); });
        // The restored data may carry another base currency than the pages show.
        app.handle_database_restore();
        tk::prompts().information(path(), "Готово", "Данните са възстановени успешно.");
    });
}

void BackupPage::_portable() {
    const std::optional<std::string> file = tk::prompts().save_file(
        path(), {.title = "Преносим пакет",
                 .default_extension = ".zip",
                 .file_types = {{"ZIP архив", "*.zip"}},
                 .initial_file = "Veltrano-преносим-" + platform::local_date_compact() + ".zip"});
    if (!chosen(file)) return;
    reporting_failures(path(), "Грешка", "", [&] {
        const fs::path written = backups_.create_portable_archive(platform::path_from_utf8(*file));
        tk::prompts().information(
            path(), "Преносимият пакет е създаден",
            "Разархивирайте целия ZIP преди стартиране.\n\n" + platform::utf8(written));
    });
}

void BackupPage::_reset() {
    std::optional<ResetOptions> options;
    {
        ResetDatabaseDialog dialog(interp, path(), database);
        options = dialog.show();
    }
    if (!options) return;
    // The page is no longer shown once the reset is done: the message goes to
    // the main window.
    const std::string main_window = interp.text({"winfo", "toplevel", path()});
    reporting_failures(path(), "Базата не беше нулирана", "Операцията е прекратена.\n\n", [&] {
        // The old data is archived first and outside the reset's transaction:
        // a failed archive stops the reset before anything is deleted.
        const std::string stem = "преди-нова-база-" + platform::local_datetime_compact();
        fs::path safety;
        replacing_the_file([&] {
            if (is_damaged_database(database.path)) {
                // No archive can be made of a file SQLite cannot read: its bytes are kept.
                safety = backups_.reset_damaged_database(stem, *options);
            } else {
                safety = backups_.create_backup(backups_.automatic_backup_directory() /
                                                platform::path_from_utf8(stem + ARCHIVE_EXTENSION));
                database.reset_database(*options);
            }
        });
        app.handle_database_reset();
        tk::prompts().information(main_window, "Новата база е готова",
                                  "Оперативните данни са нулирани.\n\nЗащитният архив на старата "
                                  "база е записан в:\n" +
                                      platform::utf8(safety));
    });
}

}  // namespace krestal
