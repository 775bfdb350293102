#pragma once

#include <SQLiteCpp/Database.h>

#include <filesystem>

namespace krestal {

// Copies the whole source database into the target through SQLite's online
// backup, all pages in one step; a copy that does not complete is a failure.
void copy_whole_database(SQLite::Database& source, SQLite::Database& target);

// The whole source database as a new file at `destination` (an existing file is
// replaced), written under a temporary name and renamed when complete. A file
// that cannot be written there is a StateError that names it.
void copy_database_to_file(SQLite::Database& source, const std::filesystem::path& destination);

}  // namespace krestal
