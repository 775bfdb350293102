#include "app/startup.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/krestal_app.h"
#include "app/startup_log.h"
#include "app/startup_timing.h"
#include "backup/backup_service.h"
#include "db/database.h"
#include "dialogs/refusal.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "selftest/self_test.h"
#include "tk/interp.h"
#include "tk/tk_prompts.h"

namespace krestal {

namespace {

constexpr const char* STARTUP_ERROR_TITLE = "Veltrano — грешка при стартиране";

bool wants_self_test(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--self-test") return true;
    }
    return false;
}

// A fresh, hidden root window owns the box. Without a display this throws,
// and that failure ends the program.
void show_startup_error(const std::exception& failure) {
    tk::Interp interp;
    interp.call({"wm", "withdraw", "."});
    tk::TkPrompts(interp).error(".", STARTUP_ERROR_TITLE, message_for_user(failure));
    interp.call({"destroy", "."});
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

}  // namespace

int run(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    // A refused locale changes nothing that matters here.
    std::setlocale(LC_ALL, "");
    platform::keep_freed_memory_for_reuse();

    if (wants_self_test(argc, argv)) {
        run_self_test();
        return 0;
    }

    Database database;
    if (const auto destination =
            platform::environment_variable("VELTRANO_WRITE_PORTABLE_PACKAGE")) {
        return write_portable_package(database, *destination);
    }
    try {
        database.initialize();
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
    } catch (const std::exception& failure) {
        write_startup_log(database.path.parent_path(), failure);
        show_startup_error(failure);
        return 1;
    }
    return 0;
}

}  // namespace krestal
