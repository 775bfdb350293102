#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.h"

namespace krestal {

// The manifest of a backup archive, keys in their written order.
using BackupManifest = nlohmann::ordered_json;

// Backup archives, their inspection and restore, the daily copies and the
// portable package of one database. Holds only a reference to the database.
class BackupService {
  public:
    explicit BackupService(const Database& database) : database_(database) {}

    std::filesystem::path create_backup(const std::filesystem::path& destination) const;
    BackupManifest inspect_backup(const std::filesystem::path& source) const;
    // Replaces the working data with the archive's, after a safety copy of the
    // working file in "Backups" (a byte copy when SQLite cannot read it).
    void restore_backup(const std::filesystem::path& source) const;
    // Extracts the archive's database into `target`, checked and brought to
    // the current schema, as a restore does before it replaces anything.
    void extract_restorable_database(const std::filesystem::path& source,
                                     const std::filesystem::path& target) const;

    // The reset of a working file that SQLite cannot read: its bytes are kept
    // in "Backups" as `stem` + "-повредена.db", then a new database with the
    // chosen base currency takes its place. Returns the kept copy.
    std::filesystem::path reset_damaged_database(const std::string& stem,
                                                 const ResetOptions& options) const;

    // Today's copy in "Backups", made at the day's first call and made again
    // when the data was written since, keeping the newest `keep` daily copies;
    // absent when the database file does not exist or has no base currency yet.
    // A new copy replaces the day's only once SQLite's quick check passes on
    // it; one that fails is kept as "krestal-YYYYMMDD-повредена.db" (never
    // counted among the daily copies) and a StateError says the working file
    // is damaged.
    std::optional<std::filesystem::path> create_automatic_backup(int keep = 14) const;
    std::filesystem::path create_portable_archive(const std::filesystem::path& destination) const;
    std::filesystem::path automatic_backup_directory() const;
    static std::filesystem::path executable_directory();

    static std::string _sha256(const std::filesystem::path& file);
    BackupManifest _manifest(const std::filesystem::path& snapshot) const;

  private:
    void refresh_daily_copy(const std::filesystem::path& today,
                            const std::filesystem::path& damaged) const;

    const Database& database_;
};

// Whether a file name in "Backups" is a daily copy's: "krestal-YYYYMMDD.db".
bool is_daily_copy_name(std::string_view name);

// The manifest's text: two-space layout, non-ASCII kept as itself, no final line end.
std::string manifest_text(const BackupManifest& manifest);

// A path whose last extension is replaced by `extension` unless it already has
// it (compared without regard to ASCII case).
std::filesystem::path with_extension_ignoring_case(const std::filesystem::path& path,
                                                   const std::string& extension);

}  // namespace krestal
