#include "backup/database_swap.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <utility>

#include "db/closing_connection.h"
#include "db/online_backup.h"
#include "db/sqlite_errors.h"
#include "platform/paths.h"

namespace krestal {

namespace fs = std::filesystem;

namespace {

// The page sizes SQLite allows, each with its fixed statement.
constexpr std::array<std::pair<int, const char*>, 8> PAGE_SIZES = {{
    {512, "PRAGMA page_size = 512"},
    {1024, "PRAGMA page_size = 1024"},
    {2048, "PRAGMA page_size = 2048"},
    {4096, "PRAGMA page_size = 4096"},
    {8192, "PRAGMA page_size = 8192"},
    {16384, "PRAGMA page_size = 16384"},
    {32768, "PRAGMA page_size = 32768"},
    {65536, "PRAGMA page_size = 65536"},
}};

// A database in write-ahead-log mode cannot take pages of another size through
// the online backup, so the replacement is rebuilt with the working file's size.
void match_page_size(const fs::path& file, int page_size) {
    SQLite::Database connection(platform::utf8(file), SQLite::OPEN_READWRITE);
    if (connection.execAndGet("PRAGMA page_size").getInt() == page_size) return;
    for (const auto& [size, statement] : PAGE_SIZES) {
        if (size != page_size) continue;
        // The page size changes only with a rebuild outside write-ahead logging.
        SQLite::Statement journal(connection, "PRAGMA journal_mode = DELETE");
        while (journal.executeStep()) {
        }
        connection.exec(statement);
        connection.exec("VACUUM");
    }
}

}  // namespace

void replace_database_contents(const Database& database, const fs::path& replacement,
                               const std::optional<fs::path>& safety_copy) {
    // A connection that holds the file beyond the busy time-out, a reader
    // included, fails the first step, before anything is written.
    with_translated_errors(database.path, [&] {
        ClosingConnection working = database.connect();
        SQLite::Database& connection = working.handle();
        // In exclusive locking mode the lock that a write transaction takes
        // stays with the connection until it closes: from here on no other
        // connection reads or writes the file.
        connection.exec("PRAGMA locking_mode = EXCLUSIVE");
        connection.exec("BEGIN IMMEDIATE");
        connection.exec("COMMIT");

        if (safety_copy) copy_database_to_file(connection, *safety_copy);
        match_page_size(replacement, connection.execAndGet("PRAGMA page_size").getInt());
        {
            SQLite::Database source(platform::utf8(replacement), SQLite::OPEN_READWRITE);
            copy_whole_database(source, connection);
        }
        // Everything into the main file, so that no journal of the old data remains.
        connection.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    });
}

}  // namespace krestal
