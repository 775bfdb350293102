/*
 * Settles where the data file lives, opens configured connections to it and copies the whole
 * database to another file.
 */
#include "db/database.h"

#include "db/closing_connection.h"
#include "db/location.h"
#include "db/online_backup.h"
#include "db/sqlite_errors.h"
#include "platform/file_failures.h"

namespace krestal {

Database::Database(std::optional<std::filesystem::path> given_path, DatabaseOptions options)
    : path((given_path && !given_path->empty()) ? *given_path : default_database_path()),
      options_(options) {
    std::filesystem::path folder = path.parent_path();
    // SQLite creates a missing file but not its folder, so the folder must exist before the first
    // connection.
    if (!folder.empty()) platform::create_folders(folder);
}

ClosingConnection Database::connect() const {
    return ClosingConnection(path, options_.busy_timeout);
}

std::filesystem::path Database::backup_to(const std::filesystem::path& destination) const {
    if (destination.has_parent_path()) platform::create_folders(destination.parent_path());
    // Failures are translated against this database's path, including those met while writing the
    // destination.
    with_translated_errors(path, [&] {
        ClosingConnection source = connect();
        copy_database_to_file(source.handle(), destination);
    });
    return destination;
}

}  // namespace krestal
