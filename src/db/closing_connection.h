#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <filesystem>

namespace krestal {

// A connection used as a scope: at its end it commits what is pending when the
// scope ended normally, rolls it back when it ended by an exception, and closes.
class ClosingConnection {
  public:
    ClosingConnection(const std::filesystem::path& path, std::chrono::milliseconds busy_timeout);
    ~ClosingConnection();
    ClosingConnection(ClosingConnection&& other) noexcept;
    ClosingConnection(const ClosingConnection&) = delete;
    ClosingConnection& operator=(const ClosingConnection&) = delete;
    ClosingConnection& operator=(ClosingConnection&&) = delete;

    SQLite::Database& handle() { return connection_; }
    SQLite::Database* operator->() { return &connection_; }

  private:
    SQLite::Database connection_;
    int exceptions_at_start_;
    bool moved_from_ = false;
};

}  // namespace krestal
