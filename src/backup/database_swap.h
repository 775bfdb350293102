#pragma once

#include <filesystem>
#include <optional>

#include "db/database.h"

namespace krestal {

// Puts the contents of a prepared database file into the working database
// through SQLite's online backup, holding the working database's lock from the
// first step to the last. With `safety_copy`, the working data is first copied
// there under the same lock. Meanwhile other connections, in this process or
// another, wait for the lock and then see the new data, or fail with "database
// is locked" after their busy time-out: none commits in between or sees a
// half-replaced file. Failures are the engine's or file system's own.
void replace_database_contents(const Database& database, const std::filesystem::path& replacement,
                               const std::optional<std::filesystem::path>& safety_copy);

}  // namespace krestal
