/*
 * Recognises SQLite files that cannot be read and moves, copies or replaces database files
 * together with the side files SQLite keeps beside them. The checks open a connection of their
 * own, while the copying and replacing work on plain files. A side file belongs to one database by
 * its name, so it has to follow that database or be removed before another takes the name.
 */
#include "backup/damaged_database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <array>
#include <string>
#include <system_error>
#include <utility>

#include "platform/file_failures.h"
#include "platform/paths.h"

namespace krestal {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 3> COMPANIONS = {"-wal", "-shm", "-journal"};

fs::path with_suffix(const fs::path& file, const char* suffix) {
    return fs::path(file) += suffix;
}

bool is_damage(const SQLite::Exception& error) {
    // Extended codes carry the primary one in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = error.getErrorCode() & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

void copy_bytes(const fs::path& from, const fs::path& to) {
    platform::writing(to, [&] {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    });
}

}  // namespace

bool is_damaged_database(const fs::path& file) {
    std::error_code failed;
    if (!fs::is_regular_file(file, failed)) return false;
    // SQLite opens a zero-byte file as a valid empty database, so the check below would answer
    // "ok" for it.
    if (fs::file_size(file, failed) == 0 && !failed) return true;
    try {
        SQLite::Database connection(platform::utf8(file), SQLite::OPEN_READONLY);
        SQLite::Statement check(connection, "PRAGMA quick_check(1)");
        return !check.executeStep() || check.getColumn(0).getString() != "ok";
    } catch (const SQLite::Exception& error) {
        // Other errors, such as a locked file, say nothing about the contents and do not count as
        // damage.
        return is_damage(error);
    }
}

bool passes_quick_check(const fs::path& file) {
    try {
        SQLite::Database connection(platform::utf8(file), SQLite::OPEN_READWRITE);
        SQLite::Statement check(connection, "PRAGMA quick_check(1)");
        return check.executeStep() && check.getColumn(0).getString() == "ok";
    } catch (const SQLite::Exception&) {
        // Stricter than is_damaged_database: here a missing or locked file fails too, since a copy
        // must prove itself whole.
        return false;
    }
}

void copy_damaged_database(const fs::path& file, const fs::path& copy) {
    if (copy.has_parent_path()) platform::create_folders(copy.parent_path());
    copy_bytes(file, copy);
    const fs::path log = with_suffix(file, "-wal");
    // An empty log holds nothing; reading the file may have left one.
    std::error_code failed;
    if (fs::exists(log, failed) && fs::file_size(log, failed) > 0 && !failed) {
        // The log may hold commits not yet in the main file; SQLite finds it only under the copy's
        // own name.
        copy_bytes(log, with_suffix(copy, "-wal"));
    }
}

void set_aside_damaged_database(const fs::path& file, const fs::path& target) {
    if (target.has_parent_path()) platform::create_folders(target.parent_path());
    platform::writing(target, [&] {
        // A rename cannot cross volumes, so the target must be on the same one as the file.
        fs::rename(file, target);
        return target;
    });
    for (const char* suffix : COMPANIONS) {
        const fs::path companion = with_suffix(file, suffix);
        std::error_code failed;
        if (!fs::exists(companion, failed)) continue;
        const fs::path moved = with_suffix(target, suffix);
        platform::writing(moved, [&] {
            fs::rename(companion, moved);
            return moved;
        });
    }
}

void put_database_in_place(const fs::path& prepared, const fs::path& file) {
    // Side files go first: SQLite could otherwise apply the old database's log or journal to the
    // new file. Removing one that does not exist is no error.
    for (const char* suffix : COMPANIONS) {
        const fs::path companion = with_suffix(file, suffix);
        platform::writing(companion, [&] {
            fs::remove(companion);
            return companion;
        });
    }
    platform::writing(file, [&] {
        // Only the main file moves, so the prepared database must be closed, with nothing left in
        // a log of its own.
        fs::rename(prepared, file);
        return file;
    });
}

TemporaryDatabaseFile::TemporaryDatabaseFile(fs::path file) : file_(std::move(file)) {
    // Clears what an interrupted run may have left under the same name.
    remove_all();
}

TemporaryDatabaseFile::~TemporaryDatabaseFile() {
    remove_all();
}

void TemporaryDatabaseFile::remove_all() {
    // The destructor runs this too, so failures are swallowed; after put_database_in_place the
    // main file has already moved away.
    std::error_code ignored;
    fs::remove(file_, ignored);
    for (const char* suffix : COMPANIONS) fs::remove(with_suffix(file_, suffix), ignored);
}

}  // namespace krestal
