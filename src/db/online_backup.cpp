#include "db/online_backup.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include "platform/file_failures.h"
#include "platform/partial_file.h"
#include "platform/paths.h"
#include "utils/errors.h"

namespace krestal {

void copy_whole_database(SQLite::Database& source, SQLite::Database& target) {
    SQLite::Backup backup(target, source);
    int result = backup.executeStep();
    // SQLiteCpp returns BUSY and LOCKED instead of throwing them.
    if (result != SQLITE_DONE) throw SQLite::Exception(sqlite3_errstr(result), result);
}

namespace {

// The file a copy is written into. One that cannot be made is the copy's
// folder's fault, never the working file's: it is named so.
SQLite::Database copy_file_named(const std::filesystem::path& file,
                                 const std::filesystem::path& destination) {
    try {
        return SQLite::Database(platform::utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    } catch (const SQLite::Exception& error) {
        throw StateError(with_cause("Копието " + platform::quoted(destination) +
                                        " не може да бъде записано. Проверете дали имате права "
                                        "за запис в папката му и дали на диска има място.",
                                    error.what()));
    }
}

}  // namespace

void copy_database_to_file(SQLite::Database& source, const std::filesystem::path& destination) {
    platform::writing(destination, [&] {
        platform::PartialFile file(destination);
        {
            // Closed before the rename, so the file is complete on disk.
            SQLite::Database target = copy_file_named(file.path(), destination);
            copy_whole_database(source, target);
        }
        file.commit();
    });
}

}  // namespace krestal
