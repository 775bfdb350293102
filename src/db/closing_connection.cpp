#include "db/closing_connection.h"

#include <sqlite3.h>

#include <exception>

#include "db/sql_functions.h"
#include "platform/paths.h"

namespace krestal {

ClosingConnection::ClosingConnection(const std::filesystem::path& path,
                                     std::chrono::milliseconds busy_timeout)
    // One connection never serves two threads, so SQLite's per-call locking
    // of the connection is pure cost (it shows on reads of large lists). The
    // busy time-out is set as the connection opens, as its pragma would.
    : connection_(platform::utf8(path),
                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
                  static_cast<int>(busy_timeout.count())),
      exceptions_at_start_(std::uncaught_exceptions()) {
    add_sql_functions(connection_);
    connection_.exec("PRAGMA foreign_keys = ON");
    // The answer (the journal mode in force) is not needed.
    SQLite::Statement journal(connection_, "PRAGMA journal_mode = WAL");
    while (journal.executeStep()) {
    }
    connection_.exec("PRAGMA synchronous = NORMAL");
}

ClosingConnection::ClosingConnection(ClosingConnection&& other) noexcept
    : connection_(std::move(other.connection_)), exceptions_at_start_(other.exceptions_at_start_) {
    other.moved_from_ = true;
}

ClosingConnection::~ClosingConnection() {
    if (moved_from_) return;
    sqlite3* raw = connection_.getHandle();
    if (raw == nullptr || sqlite3_get_autocommit(raw) != 0) return;
    const bool failing = std::uncaught_exceptions() > exceptions_at_start_;
    // A destructor must not throw; the connection closes right after either way.
    sqlite3_exec(raw, failing ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace krestal
