/*
 * Prepares a database file for use and gives access to its settings and currencies.
 * Database::initialize refuses a file newer than the program, hands the version it read to
 * migrate, then seeds, all in one transaction callback. The other methods query the tables this
 * leaves, except stored_version_of, which looks at a file from outside through its own connection.
 * The chosen base currency is a settings row whose text is a currency id.
 */
#include <string>

#include "db/database_access.h"
#include "db/migrations.h"
#include "platform/paths.h"
#include "utils/errors.h"

namespace krestal {

namespace {

// Column positions are fixed here, so the select lists of list_currencies and base_currency must
// keep the order id, code, name, minor_units, is_active.
Currency currency_from(SQLite::Statement& row) {
    return Currency{
        .id = row.getColumn(0).getInt64(),
        .code = row.getColumn(1).getString(),
        .name = row.getColumn(2).getString(),
        .minor_units = row.getColumn(3).getInt64(),
        .is_active = row.getColumn(4).getInt64(),
    };
}

}  // namespace

// Opens read-only, so a missing file is not created by asking. A file that cannot be opened or
// read as a database gives nullopt, which differs from 0, the version of a database that never had
// one set.
std::optional<int> Database::stored_version_of(const std::filesystem::path& file) {
    try {
        SQLite::Database connection(platform::utf8(file), SQLite::OPEN_READONLY);
        return connection.execAndGet("PRAGMA user_version").getInt();
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

void Database::initialize() const {
    transaction([](SQLite::Database& connection) {
        int version = connection.execAndGet("PRAGMA user_version").getInt();
        // Must precede migrate, so that a newer file is left unchanged.
        if (version > SCHEMA_VERSION) {
            throw StateError("Базата е създадена от по-нова версия на приложението.");
        }
        // Seeding follows the migrations because it needs the tables they create.
        migrate(connection, version);
        _seed_reference_data(connection);
    });
}

std::optional<std::string> Database::get_setting(std::string_view key,
                                                 std::optional<std::string> default_value) const {
    return read([&](SQLite::Database& connection) -> std::optional<std::string> {
        SQLite::Statement query(connection, "SELECT value FROM settings WHERE key = ?");
        query.bind(1, std::string(key));
        // The value column decides, not its content: a key stored with empty text returns that
        // text, and only an absent key yields the default.
        if (query.executeStep()) return query.getColumn(0).getString();
        return default_value;
    });
}

void Database::set_setting(std::string_view key, std::string_view value) const {
    transaction([&](SQLite::Database& connection) {
        SQLite::Statement upsert(connection,
                                 "INSERT INTO settings (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        upsert.bind(1, std::string(key));
        upsert.bind(2, std::string(value));
        upsert.exec();
    });
}

std::vector<Currency> Database::list_currencies() const {
    return read([](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                "SELECT id, code, name, minor_units, is_active FROM currencies "
                                "WHERE is_active = 1 ORDER BY code");
        std::vector<Currency> currencies;
        while (query.executeStep()) currencies.push_back(currency_from(query));
        return currencies;
    });
}

void Database::set_base_currency(std::string_view code) const {
    transaction([&](SQLite::Database& connection) {
        // An inactive currency is treated like an unknown code, and the throw comes before the
        // setting is touched.
        SQLite::Statement find(connection,
                               "SELECT id FROM currencies WHERE code = ? COLLATE NOCASE "
                               "AND is_active = 1");
        find.bind(1, std::string(code));
        if (!find.executeStep()) throw ValidationError("Невалидна валута.");
        std::string id = std::to_string(find.getColumn(0).getInt64());
        SQLite::Statement upsert(connection,
                                 "INSERT INTO settings (key, value) VALUES ('base_currency_id', ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        upsert.bind(1, id);
        upsert.exec();
    });
}

// Does not filter on is_active, so a base currency deactivated after it was chosen is still found;
// an unset base gives nullopt.
std::optional<Currency> Database::base_currency() const {
    return read([](SQLite::Database& connection) -> std::optional<Currency> {
        // The id is compared as text, as it is stored.
        SQLite::Statement query(connection,
                                "SELECT c.id, c.code, c.name, c.minor_units, c.is_active "
                                "FROM currencies c JOIN settings s "
                                "ON s.key = 'base_currency_id' AND CAST(c.id AS TEXT) = s.value");
        if (query.executeStep()) return currency_from(query);
        return std::nullopt;
    });
}

// The strict counterpart of base_currency: it works on the caller's connection and throws when no
// base is set. The text is parsed back from the digits set_base_currency stored.
Id Database::_base_currency_id(SQLite::Database& connection) {
    SQLite::Statement query(connection,
                            "SELECT value FROM settings WHERE key = 'base_currency_id'");
    if (!query.executeStep()) throw StateError("Основната валута не е настроена.");
    return std::stoll(query.getColumn(0).getString());
}

}  // namespace krestal
