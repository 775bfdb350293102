#include "db/location.h"

#include <SQLiteCpp/Database.h>

#include <system_error>

#include "db/online_backup.h"
#include "platform/paths.h"

namespace krestal {

namespace fs = std::filesystem;

namespace {

constexpr const char* DATABASE_FILE = "krestal.db";
constexpr int COPY_BUSY_TIMEOUT_MS = 20000;

// Online backup of the former database into the target, all pages in one step.
// A failed copy leaves no target file behind.
void copy_former_database(const fs::path& former_file, const fs::path& target_file) {
    try {
        SQLite::Database former(platform::utf8(former_file), SQLite::OPEN_READWRITE,
                                COPY_BUSY_TIMEOUT_MS);
        SQLite::Database target(platform::utf8(target_file),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, COPY_BUSY_TIMEOUT_MS);
        copy_whole_database(former, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(target_file, ignored);
        throw;
    }
}

// Copies a folder tree into another, overwriting files of the same name and
// keeping their modification times.
void merge_tree(const fs::path& source, const fs::path& destination) {
    fs::create_directories(destination);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        fs::path target = destination / fs::relative(entry.path(), source);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (entry.is_regular_file()) {
            fs::create_directories(target.parent_path());
            // Removed first: the Windows runtime takes any two files for the
            // same one and refuses to overwrite.
            fs::remove(target);
            fs::copy_file(entry.path(), target);
            fs::last_write_time(target, fs::last_write_time(entry.path()));
        }
    }
}

}  // namespace

fs::path application_directory() {
    return platform::application_folder();
}

fs::path default_database_path() {
    return resolve_database_path(application_directory(), platform::local_app_data());
}

fs::path resolve_database_path(const fs::path& app, const std::optional<fs::path>& local_app_data) {
    if (platform::is_portable(app)) return app / "Data" / DATABASE_FILE;

    const fs::path local = local_app_data.value_or(app / "Data");
    const fs::path target_folder = local / "Tavessa" / "Veltrano";
    const fs::path target_file = target_folder / DATABASE_FILE;
    const fs::path former_folder = local / "Tavessa" / "Krestal";
    const fs::path former_file = former_folder / DATABASE_FILE;

    if (!fs::exists(target_file) && fs::exists(former_file)) {
        fs::create_directories(target_folder);
        copy_former_database(former_file, target_file);
        if (fs::is_directory(former_folder / "Backups")) {
            merge_tree(former_folder / "Backups", target_folder / "Backups");
        }
    }
    return target_file;
}

}  // namespace krestal
