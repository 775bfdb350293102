#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "db/database.h"

namespace krestal {

// A copy in "Backups" that a damaged working file can be recovered from.
struct RecoveryCopy {
    std::filesystem::path file;
    // "Дневно копие" or "Защитно копие" (taken before a restore).
    std::string kind;
    // When it was written, local time: 15.12.2026 18:40.
    std::string written;
    std::int64_t items = 0;
    std::int64_t movements = 0;
};

// The ways back from a working file that SQLite cannot read. Each first sets
// the damaged file and its companions aside in "Backups" as
// "повредена-YYYYMMDD-HHMMSS.db" (never deleted), and only once what takes
// its place is ready and checked; the day's copy then becomes a safety copy
// ("before-restore-…"), so that no copy of what takes the place replaces it.
// Each returns where the damaged file went.
class Recovery {
  public:
    explicit Recovery(const Database& database) : database_(database) {}

    // The newest daily or safety copy that passes SQLite's integrity check.
    std::optional<RecoveryCopy> newest_good_copy() const;

    std::filesystem::path from_copy(const RecoveryCopy& copy) const;
    // The archive is checked as a restore checks it.
    std::filesystem::path from_archive(const std::filesystem::path& archive) const;
    // The next start makes a new, empty database.
    std::filesystem::path start_new() const;

  private:
    std::filesystem::path set_aside() const;
    void keep_todays_copy(const std::filesystem::path& folder, const std::string& moment) const;
    std::filesystem::path prepared_path() const;

    const Database& database_;
};

}  // namespace krestal
