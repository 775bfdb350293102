#include "db/online_backup.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace krestal {

void copy_whole_database(SQLite::Database& source, SQLite::Database& target) {
    SQLite::Backup backup(target, source);
    int result = backup.executeStep();
    // SQLiteCpp returns BUSY and LOCKED instead of throwing them.
    if (result != SQLITE_DONE) throw SQLite::Exception(sqlite3_errstr(result), result);
}

}  // namespace krestal
