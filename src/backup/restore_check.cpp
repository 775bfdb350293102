#include "backup/restore_check.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <set>
#include <string>

#include "db/database.h"
#include "db/migrations.h"
#include "platform/paths.h"
#include "utils/errors.h"

namespace krestal {

namespace fs = std::filesystem;

namespace {

constexpr char SQLITE_HEADER[] = "SQLite format 3";  // with its final zero byte: 16 bytes
constexpr const char* DAMAGED = DAMAGED_DATABASE_IN_ARCHIVE;
constexpr const char* NEWER = "Базата е създадена от по-нова версия на приложението.";

struct Header {
    bool sqlite = false;        // begins with the SQLite header text
    std::uint32_t version = 0;  // the stored schema version (user_version)
};

Header read_header(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::array<unsigned char, 64> bytes{};
    input.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    if (input.gcount() < static_cast<std::streamsize>(bytes.size())) return {};
    Header header;
    header.sqlite = std::memcmp(bytes.data(), SQLITE_HEADER, sizeof SQLITE_HEADER) == 0;
    header.version = (std::uint32_t{bytes[60]} << 24) | (std::uint32_t{bytes[61]} << 16) |
                     (std::uint32_t{bytes[62]} << 8) | std::uint32_t{bytes[63]};
    return header;
}

void require_intact(const fs::path& file) {
    SQLite::Database connection(platform::utf8(file), SQLite::OPEN_READWRITE);
    SQLite::Statement check(connection, "PRAGMA integrity_check");
    if (!check.executeStep() || check.getColumn(0).getString() != "ok") {
        throw ValidationError(DAMAGED);
    }
}

// Every table with its columns, every index and every trigger, by name
// ("table.column"): the triggers keep the items' paid sums.
std::set<std::string> schema_names(SQLite::Database& connection) {
    std::set<std::string> names;
    SQLite::Statement objects(
        connection,
        "SELECT type, name FROM sqlite_master "
        "WHERE type IN ('table', 'index', 'trigger') AND name NOT LIKE 'sqlite_%'");
    SQLite::Statement columns(connection, "SELECT name FROM pragma_table_info(?)");
    while (objects.executeStep()) {
        const std::string name = objects.getColumn(1).getString();
        names.insert(name);
        if (objects.getColumn(0).getString() != "table") continue;
        columns.bind(1, name);
        while (columns.executeStep()) names.insert(name + "." + columns.getColumn(0).getString());
        columns.reset();
    }
    return names;
}

// A version-2 file can still lack what version 2 means: compare it with the
// schema that the migrations make in a fresh database.
void require_current_schema(const fs::path& file) {
    SQLite::Database fresh(":memory:", SQLite::OPEN_READWRITE);
    apply_every_migration(fresh);
    SQLite::Database restored(platform::utf8(file), SQLite::OPEN_READONLY);
    const std::set<std::string> present = schema_names(restored);
    for (const std::string& name : schema_names(fresh)) {
        if (!present.contains(name)) throw ValidationError(DAMAGED);
    }
}

}  // namespace

bool could_begin_database(const char* data, std::size_t size) {
    const std::size_t compared = std::min(size, sizeof SQLITE_HEADER);
    return std::memcmp(data, SQLITE_HEADER, compared) == 0;
}

void prepare_restored_database(const fs::path& file) {
    const bool empty = fs::file_size(file) == 0;
    const Header header = read_header(file);
    if (!empty && !header.sqlite) throw ValidationError(DAMAGED);
    if (header.version > static_cast<std::uint32_t>(SCHEMA_VERSION)) throw StateError(NEWER);
    try {
        if (!empty) require_intact(file);
        Database(file).initialize();
        require_current_schema(file);
    } catch (const std::exception&) {
        // Whatever the engine says of it: not a database, damaged pages,
        // tables missing that the reference data or the program need. The
        // store's own failures would speak of a working file; this is the archive's.
        throw ValidationError(DAMAGED);
    }
}

}  // namespace krestal
