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
// half-replaced file. A connection that holds the file when the replacement
// starts, a long reader included, makes it fail with DATABASE_IN_USE once the
// busy time-out has passed; the engine's other failures are translated as the
// store's own are.
void replace_database_contents(const Database& database, const std::filesystem::path& replacement,
                               const std::optional<std::filesystem::path>& safety_copy);

}  // namespace krestal
