#pragma once

#include <filesystem>

namespace krestal {

// Whether SQLite cannot read `file` as a database: the file exists and is
// empty, is not a database, or fails SQLite's quick check. An absent file, or
// one that another program holds locked, is not damaged.
bool is_damaged_database(const std::filesystem::path& file);

// Whether SQLite's quick check of `file` finds it whole. The file is opened
// for writing (nothing is written), so that the log and index files reading
// a write-ahead database makes beside it go with the connection.
bool passes_quick_check(const std::filesystem::path& file);

// Copies a damaged database file, and its write-ahead log when there is one,
// byte for byte to `copy` (the log to `copy` + "-wal"): the online backup
// cannot read such a file, and its bytes may still hold the user's data.
void copy_damaged_database(const std::filesystem::path& file, const std::filesystem::path& copy);

// Moves a damaged database file and its companions (the write-ahead log, its
// index and a rollback journal) to `target`, the companions with their own
// suffixes, so that a new file can take its place. Nothing is deleted.
void set_aside_damaged_database(const std::filesystem::path& file,
                                const std::filesystem::path& target);

// Puts a prepared, closed database file in the place of `file`: the companions
// of the file there go first (a log of other data must not be applied to the
// new file), then the prepared file is renamed over it.
void put_database_in_place(const std::filesystem::path& prepared,
                           const std::filesystem::path& file);

// A database file made ready beside the working one (a restore's, a
// recovery's), removed with its companions however the work ends; once put in
// place there is nothing left to remove.
class TemporaryDatabaseFile {
  public:
    explicit TemporaryDatabaseFile(std::filesystem::path file);
    ~TemporaryDatabaseFile();
    TemporaryDatabaseFile(const TemporaryDatabaseFile&) = delete;
    TemporaryDatabaseFile& operator=(const TemporaryDatabaseFile&) = delete;
    const std::filesystem::path& path() const { return file_; }

  private:
    void remove_all();

    std::filesystem::path file_;
};

}  // namespace krestal
