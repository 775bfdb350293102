#include "app/startup.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/brand_images.h"
#include "app/krestal_app.h"
#include "app/recovery_window.h"
#include "app/startup_error_window.h"
#include "app/startup_log.h"
#include "app/startup_timing.h"
#include "backup/backup_service.h"
#include "backup/damaged_database.h"
#include "db/database.h"
#include "db/sqlite_errors.h"
#include "dialogs/refusal.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/temporary_folder.h"
#include "selftest/self_test.h"
#include "tk/interp.h"
#include "tk/tk_prompts.h"
#include "utils/errors.h"
#include "widgets/theme.h"

namespace krestal {

namespace {

constexpr const char* EMPTY_FILE = "Файлът с данните е празен (0 байта).";
constexpr std::chrono::milliseconds START_BUSY_TIMEOUT{2000};

bool is_empty_file(const std::filesystem::path& file) {
    std::error_code failed;
    return std::filesystem::is_regular_file(file, failed) &&
           std::filesystem::file_size(file, failed) == 0 && !failed;
}

// A file a migration is about to change is checked first: nothing is ever
// written into a damaged one.
void refuse_damage_before_a_migration(const std::filesystem::path& file) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(file, failed)) return;
    // What cannot even be read is found damaged below.
    const int stored = Database::stored_version_of(file).value_or(0);
    if (stored < SCHEMA_VERSION && is_damaged_database(file)) {
        throw StateError(damaged_file_message(file));
    }
}

bool wants_self_test(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--self-test") return true;
    }
    return false;
}

// A fresh, hidden root window owns the window that says so, in the
// program's look. Without a display this throws, and that failure ends the
// program.
void show_startup_error(const std::exception& failure,
                        const std::optional<std::filesystem::path>& log_folder) {
    tk::Interp interp;
    interp.call({"wm", "withdraw", "."});
    configure_styles(interp);
    // The program's icon, as on every window of the program.
    load_brand_images(interp, std::nullopt);
    {
        StartupErrorWindow window(interp, ".", message_for_user(failure), log_folder);
        window.show();
    }
    if (!interp.application_destroyed()) interp.call({"destroy", "."});
}

// The release and check scripts have the program write its own portable
// package of the data it finds, with no window (so no box waits for a click).
int write_portable_package(Database& database, const std::string& destination) {
    try {
        database.initialize();
        const std::filesystem::path written =
            BackupService(database).create_portable_archive(platform::path_from_utf8(destination));
        std::printf("%s\n", platform::utf8(written).c_str());
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}

// The program's window on the data, once the data opens; true when the data
// was recovered over the window and the program starts again.
bool start(Database& database, std::chrono::steady_clock::time_point started) {
    // SQLite would take an empty file for a new database; the program always
    // writes its schema, so an empty working file is a damaged one.
    if (is_empty_file(database.path)) throw StateError(EMPTY_FILE);
    refuse_damage_before_a_migration(database.path);
    // Another program that holds the file is told of within seconds, not
    // after the time-out an operation of the open window waits out.
    Database(database.path, DatabaseOptions{.busy_timeout = START_BUSY_TIMEOUT}).initialize();
    BackupService(database).create_automatic_backup();
    // A window half built when a failure comes goes with its interpreter:
    // its handlers refer to objects that no longer exist, and the error
    // box's event loop would otherwise still deliver its events.
    tk::Interp interp;
    tk::PromptsScope prompts(std::make_unique<tk::TkPrompts>(interp));
    KrestalApp app(interp, database);
    if (app.exists() && platform::environment_variable("VELTRANO_EXIT_AFTER_DRAW")) {
        report_timings_and_close(interp, app, database, started);
    }
    if (app.exists()) interp.main_loop();
    return app.restart_requested();
}

// The recovery window on a fresh, hidden root window; true once the data is back.
bool offer_recovery(const Database& database) {
    tk::Interp interp;
    interp.call({"wm", "withdraw", "."});
    configure_styles(interp);
    load_brand_images(interp, std::nullopt);
    tk::PromptsScope prompts(std::make_unique<tk::TkPrompts>(interp));
    bool recovered = false;
    {
        RecoveryWindow window(interp, ".", database);
        recovered = window.show();
    }
    interp.call({"destroy", "."});
    return recovered;
}

}  // namespace

int run(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    // A refused locale changes nothing that matters here.
    std::setlocale(LC_ALL, "");
    platform::keep_freed_memory_for_reuse();
    // What a backup killed halfway left behind.
    for (const char* prefix : {"krestal-backup-", "krestal-portable-"}) {
        platform::remove_leftover_folders(prefix, std::chrono::minutes(1));
    }

    if (wants_self_test(argc, argv)) {
        run_self_test();
        return 0;
    }

    // A data folder that cannot be made is said in a box too; no log can be
    // written where there is no folder.
    std::optional<Database> opened;
    try {
        opened.emplace();
    } catch (const std::exception& failure) {
        show_startup_error(failure, std::nullopt);
        return 1;
    }
    Database& database = *opened;
    if (const auto destination =
            platform::environment_variable("VELTRANO_WRITE_PORTABLE_PACKAGE")) {
        return write_portable_package(database, *destination);
    }
    // Once the data is recovered from a damaged file, the start begins again.
    while (true) {
        try {
            if (start(database, started)) continue;
            return 0;
        } catch (const std::exception& failure) {
            write_startup_log(database.path.parent_path(), failure);
            if (is_damaged_database(database.path)) {
                if (offer_recovery(database)) continue;
                return 1;
            }
            show_startup_error(failure, database.path.parent_path());
            return 1;
        }
    }
}

}  // namespace krestal
