#include "backup/recovery.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "backup/backup_service.h"
#include "backup/damaged_database.h"
#include "backup/restore_check.h"
#include "platform/clock.h"
#include "platform/file_failures.h"
#include "platform/paths.h"

namespace krestal {

namespace fs = std::filesystem;

namespace {

constexpr const char* PREPARED_NAME = "krestal.recover.tmp";
constexpr const char* DAMAGED_PREFIX = "повредена-";

constexpr const char* DAILY_COPY = "Дневно копие";
constexpr const char* SAFETY_COPY = "Защитно копие";
constexpr const char* SAFETY_PREFIX = "before-restore-";

std::optional<const char*> kind_of(const fs::path& file) {
    const std::string name = platform::utf8(file.filename());
    if (is_daily_copy_name(name)) return DAILY_COPY;
    if (name.starts_with(SAFETY_PREFIX) && name.ends_with(".db")) return SAFETY_COPY;
    return std::nullopt;
}

// The copy's counts when it is whole; absent when SQLite finds any fault.
std::optional<RecoveryCopy> checked(const fs::path& file, const char* kind) {
    try {
        // Read-write, though nothing is written: the last connection of that
        // kind removes the log and index files that reading makes beside it.
        SQLite::Database connection(platform::utf8(file), SQLite::OPEN_READWRITE);
        if (connection.execAndGet("PRAGMA integrity_check").getString() != "ok") {
            return std::nullopt;
        }
        RecoveryCopy copy{
            .file = file,
            .kind = kind,
            .written = platform::local_minute_of_file(file).value_or(""),
            .items = connection.execAndGet("SELECT count(*) FROM cash_items").getInt64(),
            .movements =
                connection.execAndGet("SELECT count(*) FROM cash_transactions").getInt64()};
        return copy;
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<RecoveryCopy> Recovery::newest_good_copy() const {
    const fs::path folder = BackupService(database_).automatic_backup_directory();
    std::error_code failed;
    if (!fs::is_directory(folder, failed)) return std::nullopt;
    std::vector<std::pair<fs::file_time_type, fs::path>> candidates;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
        if (entry.is_regular_file(failed) && kind_of(entry.path())) {
            candidates.emplace_back(entry.last_write_time(failed), entry.path());
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a > b; });
    for (const auto& [written, file] : candidates) {
        if (std::optional<RecoveryCopy> copy = checked(file, *kind_of(file))) return copy;
    }
    return std::nullopt;
}

fs::path Recovery::prepared_path() const {
    return database_.path.parent_path() / PREPARED_NAME;
}

fs::path Recovery::set_aside() const {
    const fs::path target =
        BackupService(database_).automatic_backup_directory() /
        platform::path_from_utf8(DAMAGED_PREFIX + platform::local_datetime_compact() + ".db");
    set_aside_damaged_database(database_.path, target);
    return target;
}

fs::path Recovery::from_copy(const RecoveryCopy& copy) const {
    TemporaryDatabaseFile prepared(prepared_path());
    platform::writing(prepared.path(), [&] {
        fs::copy_file(copy.file, prepared.path());
        return prepared.path();
    });
    prepare_restored_database(prepared.path());
    const fs::path damaged = set_aside();
    put_database_in_place(prepared.path(), database_.path);
    return damaged;
}

fs::path Recovery::from_archive(const fs::path& archive) const {
    TemporaryDatabaseFile prepared(prepared_path());
    BackupService(database_).extract_restorable_database(archive, prepared.path());
    const fs::path damaged = set_aside();
    put_database_in_place(prepared.path(), database_.path);
    return damaged;
}

fs::path Recovery::start_new() const {
    return set_aside();
}

}  // namespace krestal
