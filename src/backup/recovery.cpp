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

// A copy opened for reading. Read-write, though nothing is written: the last
// connection of that kind removes the log and index files that reading makes
// beside it. Where the folder cannot be written, as a file that no one else
// changes, which needs no such files.
SQLite::Database open_copy(const fs::path& file) {
    try {
        return SQLite::Database(platform::utf8(file), SQLite::OPEN_READWRITE);
    } catch (const SQLite::Exception&) {
        // A URI's path: forward slashes, a Windows drive after one of them,
        // and the characters that end a path escaped.
        std::string path = platform::utf8(file);
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path.size() > 1 && path[1] == ':') path.insert(0, "/");
        std::string uri = "file:";
        for (char c : path) {
            if (c == '%' || c == '?' || c == '#') {
                static constexpr char HEX[] = "0123456789ABCDEF";
                uri += '%';
                uri += HEX[(static_cast<unsigned char>(c) >> 4) & 0xF];
                uri += HEX[static_cast<unsigned char>(c) & 0xF];
            } else {
                uri += c;
            }
        }
        return SQLite::Database(uri + "?immutable=1", SQLite::OPEN_READONLY | SQLite::OPEN_URI);
    }
}

// The copy's counts when it is whole; absent when SQLite finds any fault.
std::optional<RecoveryCopy> checked(const fs::path& file, const char* kind) {
    try {
        SQLite::Database connection = open_copy(file);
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
    const fs::path folder = BackupService(database_).automatic_backup_directory();
    const std::string moment = platform::local_datetime_compact();
    const fs::path target = folder / platform::path_from_utf8(DAMAGED_PREFIX + moment + ".db");
    set_aside_damaged_database(database_.path, target);
    keep_todays_copy(folder, moment);
    return target;
}

// The data that takes the damaged file's place is older than the day's copy
// (an archive, a new database): the next start's copy of it must not take
// that copy's place, so the day's copy becomes a safety copy, which is never
// rotated and is offered by the way back like the daily ones.
void Recovery::keep_todays_copy(const fs::path& folder, const std::string& moment) const {
    const fs::path today =
        folder /
        platform::path_from_utf8(std::string("krestal-") + platform::local_date_compact() + ".db");
    std::error_code failed;
    if (!fs::is_regular_file(today, failed)) return;
    const fs::path kept = folder / platform::path_from_utf8(SAFETY_PREFIX + moment + ".db");
    platform::writing(kept, [&] {
        fs::rename(today, kept);
        return kept;
    });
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
