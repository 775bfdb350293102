/*
 * Creates and upgrades the SQLite tables, fills them with reference rows, and reads and writes
 * settings and currencies. Database::initialize does the setup inside one transaction callback: it
 * compares the file's user_version with the program's, applies the migrations the file lacks in
 * rising order, then seeds. The query methods rely on the tables this leaves behind, so it has to
 * run on a file first. The base currency is an ordinary settings row holding a currency id as
 * text, which is what ties set_base_currency, base_currency and _base_currency_id together.
 */
#include <array>
#include <string>

#include "db/database.h"
#include "utils/errors.h"

namespace krestal {

namespace {

// A file at version 1 or later skips these statements, so an edit here reaches new files only;
// existing files need a further migration. The document index is partial: cancelled items and
// blank numbers stay out of it, so cancelling an item frees its number for reuse. SQLite treats
// NULLs as distinct in a unique index, so items without a counterparty may share a number. A net
// amount may be 0, but gross and movement amounts must be positive, the direction of a movement
// being kept in its own column.
constexpr std::array<const char*, 17> MIGRATION_1 = {
    R"(CREATE TABLE settings (
        key TEXT PRIMARY KEY,
        value TEXT NOT NULL))",
    R"(CREATE TABLE currencies (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        code TEXT NOT NULL COLLATE NOCASE UNIQUE,
        name TEXT NOT NULL,
        minor_units INTEGER NOT NULL DEFAULT 2,
        is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1))))",
    R"(CREATE TABLE exchange_rates (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        currency_id INTEGER NOT NULL REFERENCES currencies(id),
        rate_date TEXT NOT NULL,
        rate_to_base TEXT NOT NULL,
        source TEXT,
        UNIQUE(currency_id, rate_date)))",
    R"(CREATE TABLE counterparties (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL COLLATE NOCASE UNIQUE,
        roles INTEGER NOT NULL DEFAULT 0,
        notes TEXT,
        is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
        created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP))",
    R"(CREATE TABLE categories (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL COLLATE NOCASE,
        item_type INTEGER NOT NULL CHECK (item_type IN (1, 2, 3)),
        is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
        UNIQUE(name, item_type)))",
    R"(CREATE TABLE vat_rates (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        label TEXT NOT NULL COLLATE NOCASE UNIQUE,
        rate_basis_points INTEGER NOT NULL,
        tax_code TEXT NOT NULL UNIQUE,
        is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1))))",
    R"(CREATE TABLE payment_methods (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL COLLATE NOCASE UNIQUE,
        is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1))))",
    R"(CREATE TABLE accounts (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL COLLATE NOCASE UNIQUE,
        account_type INTEGER NOT NULL CHECK (account_type IN (1, 2)),
        currency_id INTEGER NOT NULL REFERENCES currencies(id),
        notes TEXT,
        is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
        created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP))",
    R"(CREATE TABLE cash_items (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        item_type INTEGER NOT NULL CHECK (item_type IN (1, 2, 3)),
        counterparty_id INTEGER REFERENCES counterparties(id),
        description TEXT,
        document_date TEXT NOT NULL,
        document_number TEXT,
        net_amount_minor INTEGER NOT NULL CHECK (net_amount_minor >= 0),
        vat_rate_id INTEGER REFERENCES vat_rates(id),
        gross_amount_minor INTEGER NOT NULL CHECK (gross_amount_minor > 0),
        due_date TEXT NOT NULL,
        category_id INTEGER REFERENCES categories(id),
        notes TEXT,
        currency_id INTEGER NOT NULL REFERENCES currencies(id),
        exchange_rate_to_base TEXT NOT NULL DEFAULT '1',
        original_amount_minor INTEGER NOT NULL,
        base_amount_minor INTEGER NOT NULL,
        is_cancelled INTEGER NOT NULL DEFAULT 0 CHECK (is_cancelled IN (0, 1)),
        created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
        updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP))",
    R"(CREATE UNIQUE INDEX ux_cash_items_document
        ON cash_items(item_type, counterparty_id, document_number)
        WHERE document_number IS NOT NULL AND trim(document_number) <> '' AND is_cancelled = 0)",
    "CREATE INDEX ix_cash_items_due_date ON cash_items(due_date)",
    "CREATE INDEX ix_cash_items_type ON cash_items(item_type)",
    R"(CREATE TABLE cash_transactions (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        transaction_date TEXT NOT NULL,
        account_id INTEGER NOT NULL REFERENCES accounts(id),
        direction INTEGER NOT NULL CHECK (direction IN (1, 2)),
        transaction_type INTEGER NOT NULL CHECK (transaction_type IN (1, 2, 3, 4, 5)),
        amount_minor INTEGER NOT NULL CHECK (amount_minor > 0),
        currency_id INTEGER NOT NULL REFERENCES currencies(id),
        exchange_rate_to_base TEXT NOT NULL DEFAULT '1',
        base_amount_minor INTEGER NOT NULL,
        payment_method_id INTEGER REFERENCES payment_methods(id),
        description TEXT,
        transfer_group TEXT,
        created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP))",
    "CREATE INDEX ix_cash_transactions_date ON cash_transactions(transaction_date)",
    "CREATE INDEX ix_cash_transactions_account ON cash_transactions(account_id)",
    R"(CREATE TABLE allocations (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        cash_transaction_id INTEGER NOT NULL REFERENCES cash_transactions(id) ON DELETE CASCADE,
        cash_item_id INTEGER NOT NULL REFERENCES cash_items(id),
        amount_minor INTEGER NOT NULL CHECK (amount_minor > 0),
        UNIQUE(cash_transaction_id, cash_item_id)))",
    "CREATE INDEX ix_allocations_item ON allocations(cash_item_id)",
};

struct SeedCurrency {
    const char* code;
    const char* name;
};
constexpr std::array<SeedCurrency, 3> SEED_CURRENCIES = {{
    {"EUR", "Евро"},
    {"USD", "Щатски долар"},
    {"GBP", "Британска лира"},
}};

// The rate is in hundredths of a percent, which keeps it an integer: 9% is 900, and 2000 / 10000
// gives 0.20 for 20%.
struct SeedVatRate {
    const char* label;
    int basis_points;
    const char* tax_code;
};
// The first two rows share the rate 0 and differ only in label and tax_code, so a rate cannot be
// identified by its basis points.
constexpr std::array<SeedVatRate, 4> SEED_VAT_RATES = {{
    {"Без ДДС", 0, "NO_VAT"},
    {"0%", 0, "VAT_0"},
    {"9%", 900, "VAT_9"},
    {"20%", 2000, "VAT_20"},
}};

constexpr std::array<const char*, 3> SEED_PAYMENT_METHODS = {"Банков път", "В брой", "С карта"};

struct SeedCategory {
    int item_type;
    const char* name;
};
// The item_type must be one the CHECK of categories admits (1, 2 or 3). INSERT OR IGNORE also
// skips rows that break a CHECK, so a seed with type 4 would vanish without an error.
constexpr std::array<SeedCategory, 15> SEED_CATEGORIES = {{
    {1, "Материали"},
    {1, "Куриерски услуги"},
    {1, "Стоки"},
    {1, "Външни услуги"},
    {1, "Софтуер и абонаменти"},
    {2, "Продажба на стоки"},
    {2, "Продажба на услуги"},
    {2, "Други приходи"},
    {3, "Данъци и ДДС"},
    {3, "Осигурителни вноски"},
    {3, "Вноски по заеми"},
    {3, "Заплати"},
    {3, "Банкови такси"},
    {3, "Дарения"},
    {3, "Други разходи"},
}};

// Reads by position, so a query passed here must select id, code, name, minor_units, is_active in
// that order; list_currencies and base_currency both do. The statement must stand on a row.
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

// Runs the statements in array order, because an index can be created only after its table. They
// have no IF NOT EXISTS, so a second run on the same file fails; the version test in initialize
// prevents that.
void Database::_migration_1(SQLite::Database& connection) {
    for (const char* statement : MIGRATION_1) connection.exec(statement);
}

// Changes only rows that already exist. In a new file currencies is still empty at this point, so
// both updates touch nothing and the seeds arrive active by the column's default.
void Database::_migration_2(SQLite::Database& connection) {
    connection.exec("UPDATE currencies SET is_active = 0 WHERE code = 'BGN'");
    connection.exec("UPDATE currencies SET is_active = 1 WHERE code IN ('EUR', 'USD', 'GBP')");
}

// Runs at every initialize, not only for a new file, so it must be repeatable. OR IGNORE leaves a
// row that clashes with a seed exactly as it is: a currency the user has switched off stays off,
// and a changed name for EUR is kept.
void Database::_seed_reference_data(SQLite::Database& connection) {
    SQLite::Statement currency(connection,
                               "INSERT OR IGNORE INTO currencies (code, name, minor_units) "
                               "VALUES (?, ?, 2)");
    for (const SeedCurrency& seed : SEED_CURRENCIES) {
        currency.bind(1, seed.code);
        currency.bind(2, seed.name);
        currency.exec();
        // A statement that has run must be reset before new values can be bound to it; this lets
        // one prepared statement serve the whole loop.
        currency.reset();
    }
    // Both label and tax_code are unique, so a clash on either one skips the seed. A rate
    // relabelled by the user but still carrying VAT_20 is therefore not added a second time.
    SQLite::Statement vat(connection,
                          "INSERT OR IGNORE INTO vat_rates (label, rate_basis_points, tax_code) "
                          "VALUES (?, ?, ?)");
    for (const SeedVatRate& seed : SEED_VAT_RATES) {
        vat.bind(1, seed.label);
        vat.bind(2, seed.basis_points);
        vat.bind(3, seed.tax_code);
        vat.exec();
        vat.reset();
    }
    SQLite::Statement method(connection, "INSERT OR IGNORE INTO payment_methods (name) VALUES (?)");
    for (const char* name : SEED_PAYMENT_METHODS) {
        method.bind(1, name);
        method.exec();
        method.reset();
    }
    // Uniqueness covers name and item_type together, so the same name may be seeded once under
    // each type.
    SQLite::Statement category(connection,
                               "INSERT OR IGNORE INTO categories (name, item_type) VALUES (?, ?)");
    for (const SeedCategory& seed : SEED_CATEGORIES) {
        category.bind(1, seed.name);
        category.bind(2, seed.item_type);
        category.exec();
        category.reset();
    }
}

void Database::initialize() const {
    transaction([](SQLite::Database& connection) {
        // SQLite keeps user_version in the file header and reports 0 for a new database, which
        // makes 0 mean that no migration has run.
        int version = connection.execAndGet("PRAGMA user_version").getInt();
        // Tested before anything is written, so a file from a newer program is refused untouched.
        if (version > SCHEMA_VERSION) {
            throw StateError("Базата е създадена от по-нова версия на приложението.");
        }
        // The local version keeps the value first read, and each step tests it separately. A file
        // at 0 passes both tests and ends at 2; a file at 1 skips the table creation and runs only
        // the second step.
        if (version < 1) {
            _migration_1(connection);
            // Both table creation and user_version obey SQLite transactions, so a rollback undoes
            // them together and the number cannot run ahead of the tables.
            connection.exec("PRAGMA user_version = 1");
        }
        if (version < 2) {
            _migration_2(connection);
            connection.exec("PRAGMA user_version = 2");
        }
        // Comes last because the inserts need the tables of the first migration.
        _seed_reference_data(connection);
    });
}

// The default stands in only for a missing key; a stored empty string is returned as it is.
std::optional<std::string> Database::get_setting(std::string_view key,
                                                 std::optional<std::string> default_value) const {
    // The return type is spelled out because the two returns differ, a string and an optional, and
    // a lambda cannot deduce one type from both.
    return read([&](SQLite::Database& connection) -> std::optional<std::string> {
        SQLite::Statement query(connection, "SELECT value FROM settings WHERE key = ?");
        query.bind(1, std::string(key));
        if (query.executeStep()) return query.getColumn(0).getString();
        return default_value;
    });
}

void Database::set_setting(std::string_view key, std::string_view value) const {
    transaction([&](SQLite::Database& connection) {
        // One statement covers both cases: a new key is inserted, a known key keeps its row and
        // takes the new value, which SQL calls excluded.value.
        SQLite::Statement upsert(connection,
                                 "INSERT INTO settings (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        upsert.bind(1, std::string(key));
        upsert.bind(2, std::string(value));
        upsert.exec();
    });
}

// Leaves out inactive currencies, so the result can lack the current base currency if that was
// switched off later.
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
        // Only an active currency can become the base. The comparison ignores ASCII case, so "eur"
        // finds EUR.
        SQLite::Statement find(connection,
                               "SELECT id FROM currencies WHERE code = ? COLLATE NOCASE "
                               "AND is_active = 1");
        find.bind(1, std::string(code));
        // Thrown before the upsert, so an unknown or inactive code leaves the earlier base
        // currency in place.
        if (!find.executeStep()) throw ValidationError("Невалидна валута.");
        // settings.value is TEXT, so the id is written as plain decimal digits, the form
        // base_currency compares and _base_currency_id parses.
        std::string id = std::to_string(find.getColumn(0).getInt64());
        SQLite::Statement upsert(connection,
                                 "INSERT INTO settings (key, value) VALUES ('base_currency_id', ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        upsert.bind(1, id);
        upsert.exec();
    });
}

// Gives nothing when no base is set or when the stored id matches no currency. It does not test
// is_active, so a base switched off later is still returned. The match is on exact text: id 3
// matches "3" but not "03".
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

// For callers that already hold a connection and cannot go on without a base currency: a missing
// setting throws here, where base_currency returns an empty optional.
Id Database::_base_currency_id(SQLite::Database& connection) {
    SQLite::Statement query(connection,
                            "SELECT value FROM settings WHERE key = 'base_currency_id'");
    if (!query.executeStep()) throw StateError("Основната валута не е настроена.");
    // Expects the digits set_base_currency wrote; text that does not start with a number makes
    // stoll throw std::invalid_argument.
    return std::stoll(query.getColumn(0).getString());
}

}  // namespace krestal
