#include "db/online_backup.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include "platform/file_failures.h"
#include "platform/partial_file.h"
#include "platform/paths.h"

namespace krestal {

void copy_whole_database(SQLite::Database& source, SQLite::Database& target) {
    SQLite::Backup backup(target, source);
    int result = backup.executeStep();
    // SQLiteCpp returns BUSY and LOCKED instead of throwing them.
    if (result != SQLITE_DONE) throw SQLite::Exception(sqlite3_errstr(result), result);
}

void copy_database_to_file(SQLite::Database& source, const std::filesystem::path& destination) {
    platform::writing(destination, [&] {
        platform::PartialFile file(destination);
        {
            // Closed before the rename, so the file is complete on disk.
            SQLite::Database target(platform::utf8(file.path()),
                                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            copy_whole_database(source, target);
        }
        file.commit();
    });
}

}  // namespace krestal
