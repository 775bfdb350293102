#pragma once

#include <SQLiteCpp/Database.h>

namespace krestal {

// Copies the whole source database into the target through SQLite's online
// backup, all pages in one step; a copy that does not complete is a failure.
void copy_whole_database(SQLite::Database& source, SQLite::Database& target);

}  // namespace krestal
