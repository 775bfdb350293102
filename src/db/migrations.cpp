/*
 * Builds the database schema in numbered steps, from the first tables to the paid amounts kept by
 * triggers. migrate runs the steps newer than the version stored in the file and records each one
 * once it is done, while apply_every_migration runs them all without touching that number. Later
 * steps alter tables and drop an index made by earlier ones, so they work only in ascending order.
 * The steps open no transaction themselves; whether a failed upgrade is undone as a whole depends
 * on the caller.
 */
#include "db/migrations.h"

#include <array>
#include <string>

namespace krestal {

namespace {

// The array size must match the number of statements: with too few, the remaining entries would be
// null pointers handed to exec. Each index follows the table it is built on. The unique document
// index covers only items that are not cancelled and have a non-blank number, so cancelling an
// item frees its number for reuse. SQLite treats NULLs in a unique index as different from one
// another, so items without a counterparty never clash there.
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

}  // namespace

// Runs the statements in array order; the first failure throws and leaves the rest unexecuted.
void Database::_migration_1(SQLite::Database& connection) {
    for (const char* statement : MIGRATION_1) connection.exec(statement);
}

void Database::_migration_2(SQLite::Database& connection) {
    // The currency is switched off rather than deleted, so rows that refer to it by id keep a
    // valid reference.
    connection.exec("UPDATE currencies SET is_active = 0 WHERE code = 'BGN'");
    // Changes existing rows only: a code that is not in the table is not added.
    connection.exec("UPDATE currencies SET is_active = 1 WHERE code IN ('EUR', 'USD', 'GBP')");
}

// Recurring obligations and what became of each of their occurrences: booked
// as an item or skipped, never both.
void Database::_migration_3(SQLite::Database& connection) {
    // Amounts follow the same limits as in cash_items: net may be 0, gross must be above 0. The
    // description is required here though optional for an item, and one made of spaces alone is
    // refused. The interval is limited to 1, 2, 3, 6 or 12 months.
    connection.exec(R"(CREATE TABLE recurring_items (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        item_type INTEGER NOT NULL CHECK (item_type IN (1, 2, 3)),
        counterparty_id INTEGER REFERENCES counterparties(id),
        description TEXT NOT NULL CHECK (trim(description) <> ''),
        category_id INTEGER REFERENCES categories(id),
        net_amount_minor INTEGER NOT NULL CHECK (net_amount_minor >= 0),
        vat_rate_id INTEGER REFERENCES vat_rates(id),
        gross_amount_minor INTEGER NOT NULL CHECK (gross_amount_minor > 0),
        first_date TEXT NOT NULL,
        every_months INTEGER NOT NULL CHECK (every_months IN (1, 2, 3, 6, 12)),
        due_days INTEGER NOT NULL DEFAULT 0 CHECK (due_days BETWEEN 0 AND 365),
        last_date TEXT,
        notes TEXT,
        is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
        created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
        updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP))");
    // The CHECK also refuses a row that is neither booked nor skipped: item 5 with is_skipped 0
    // and no item with is_skipped 1 pass, while item 5 with 1 and no item with 0 fail. The unique
    // pair allows one outcome per obligation and date.
    connection.exec(R"(CREATE TABLE recurring_occurrences (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        recurring_id INTEGER NOT NULL REFERENCES recurring_items(id),
        occurrence_date TEXT NOT NULL,
        item_id INTEGER REFERENCES cash_items(id),
        is_skipped INTEGER NOT NULL DEFAULT 0 CHECK (is_skipped IN (0, 1)),
        CHECK ((item_id IS NOT NULL AND is_skipped = 0) OR (item_id IS NULL AND is_skipped = 1)),
        UNIQUE (recurring_id, occurrence_date)))");
}

// Bank statements: the IBANs that recognise our accounts and the other
// parties, and every statement line booked, so that a line read again is
// known and never booked twice. A line is known by the bank's reference or,
// without one, by a digest of what the line says.
void Database::_migration_4(SQLite::Database& connection) {
    // Existing accounts get NULL. SQLite cannot add a column with a UNIQUE constraint this way, so
    // the rule of one account per IBAN is kept when an account is saved.
    connection.exec("ALTER TABLE accounts ADD COLUMN iban TEXT");
    connection.exec("ALTER TABLE counterparties ADD COLUMN iban TEXT");
    // The key is unique per account, so two accounts may hold lines with the same key, while a
    // second booking of one line on the same account fails. Every line needs its transaction, and
    // there is no cascade: with foreign keys enforced, a transaction cannot be deleted while a
    // line still refers to it.
    connection.exec(R"(CREATE TABLE statement_lines (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        account_id INTEGER NOT NULL REFERENCES accounts(id),
        line_key TEXT NOT NULL,
        booking_date TEXT NOT NULL,
        direction INTEGER NOT NULL CHECK (direction IN (1, 2)),
        amount_minor INTEGER NOT NULL CHECK (amount_minor > 0),
        text TEXT,
        cash_transaction_id INTEGER NOT NULL REFERENCES cash_transactions(id),
        imported_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
        UNIQUE (account_id, line_key)))");
    // Finds the line of a given transaction; SQLite also uses such an index for the foreign key
    // check on deleting a transaction, which would otherwise scan the whole table.
    connection.exec(
        "CREATE INDEX ix_statement_lines_transaction ON statement_lines(cash_transaction_id)");
}

// Why the program, rather than the user, skipped an occurrence: paid before
// the program, or passed over when the schedule changed.
void Database::_migration_5(SQLite::Database& connection) {
    // Existing rows get NULL, and no constraint ties the note to is_skipped.
    connection.exec("ALTER TABLE recurring_occurrences ADD COLUMN note TEXT");
}

// What has been paid of each item, kept beside it by the allocations'
// triggers, and an index of the items still open: lists of open items and the
// figures read only those, however many settled items the file holds. The
// accounts' balances are summed from an index that holds what they need.
void Database::_migration_6(SQLite::Database& connection) {
    // SQLite accepts a NOT NULL column on an existing table only with a default that is not NULL;
    // every item holds 0 until the next statement fills in the true sum.
    connection.exec("ALTER TABLE cash_items ADD COLUMN paid_minor INTEGER NOT NULL DEFAULT 0");
    // Counts the allocations made before the triggers exist: two of 3000 and 2000 give paid_minor
    // 5000. COALESCE is needed because SUM over no rows is NULL, which the column refuses.
    connection.exec(
        "UPDATE cash_items SET paid_minor = (SELECT COALESCE(SUM(amount_minor), 0) "
        "FROM allocations WHERE cash_item_id = cash_items.id)");
    // From here on paid_minor moves by differences and is not summed again, so code that writes
    // allocations must not adjust it as well, or the amount would count twice.
    connection.exec(R"(CREATE TRIGGER tr_allocations_paid_added AFTER INSERT ON allocations
        BEGIN
            UPDATE cash_items SET paid_minor = paid_minor + NEW.amount_minor
            WHERE id = NEW.cash_item_id;
        END)");
    // Also fires for allocations removed by the cascade when their cash transaction is deleted, so
    // the items concerned become open again without further code.
    connection.exec(R"(CREATE TRIGGER tr_allocations_paid_removed AFTER DELETE ON allocations
        BEGIN
            UPDATE cash_items SET paid_minor = paid_minor - OLD.amount_minor
            WHERE id = OLD.cash_item_id;
        END)");
    // Two updates, because the allocation may move to another item: the old one loses the old
    // amount, the new one gains the new amount. On the same item a change from 3000 to 2500 lowers
    // paid_minor by 500 in total. Changing only the transaction of an allocation does not fire it.
    connection.exec(R"(CREATE TRIGGER tr_allocations_paid_changed
        AFTER UPDATE OF cash_item_id, amount_minor ON allocations
        BEGIN
            UPDATE cash_items SET paid_minor = paid_minor - OLD.amount_minor
            WHERE id = OLD.cash_item_id;
            UPDATE cash_items SET paid_minor = paid_minor + NEW.amount_minor
            WHERE id = NEW.cash_item_id;
        END)");
    // SQLite uses a partial index only for queries whose conditions imply its WHERE clause, so a
    // query over open items has to repeat these terms. An item of gross 12000 leaves the index
    // when a trigger brings paid_minor to 12000 and returns when an allocation is removed.
    connection.exec(
        "CREATE INDEX ix_cash_items_open ON cash_items(due_date) "
        "WHERE is_cancelled = 0 AND gross_amount_minor > paid_minor");
    connection.exec(
        "CREATE INDEX ix_cash_transactions_balance "
        "ON cash_transactions(account_id, direction, amount_minor)");
    // The new index also starts with account_id and so serves the lookups of the dropped one,
    // which would only add work to every write.
    connection.exec("DROP INDEX ix_cash_transactions_account");
}

// With stored version 4 the entries up to 4 are skipped and the first newer one runs; a file
// already at the newest version is left unchanged. The loop relies on MIGRATIONS being listed in
// ascending order.
void migrate(SQLite::Database& connection, int stored_version) {
    for (const Migration& migration : MIGRATIONS) {
        if (migration.version <= stored_version) continue;
        // The version is written after the step, so a step that throws is not recorded as done. It
        // is written for each step because most cannot run twice: CREATE TABLE fails on a table
        // that exists.
        migration.apply(connection);
        // A pragma takes no bound value; the version is one of our own numbers.
        connection.exec("PRAGMA user_version = " + std::to_string(migration.version));
    }
}

// Needs a database without these tables. It leaves user_version alone, so a caller that keeps the
// file has to set it, or migrate would later start again from the first step.
void apply_every_migration(SQLite::Database& connection) {
    for (const Migration& migration : MIGRATIONS) migration.apply(connection);
}

}  // namespace krestal
