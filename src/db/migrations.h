#pragma once

#include <SQLiteCpp/Database.h>

#include <array>

#include "db/database.h"

namespace krestal {

// One step of the schema: what brings a file of the version before it to `version`.
struct Migration {
    int version;
    void (*apply)(SQLite::Database& connection);
};

// Every migration, oldest first. A new schema version is one more entry here;
// the start-up and the check of a restored archive both follow this list.
inline constexpr std::array<Migration, 6> MIGRATIONS = {{
    {1, &Database::_migration_1},
    {2, &Database::_migration_2},
    {3, &Database::_migration_3},
    {4, &Database::_migration_4},
    {5, &Database::_migration_5},
    {6, &Database::_migration_6},
}};
static_assert(MIGRATIONS.back().version == SCHEMA_VERSION);

// Applies, on the caller's open transaction, every migration above the stored
// version and records each new version as it goes.
void migrate(SQLite::Database& connection, int stored_version);

// Every migration in order, on a new empty database: the schema the program expects.
void apply_every_migration(SQLite::Database& connection);

}  // namespace krestal
