/*
 * Empties the user's data and returns the database to its seeded state with a chosen base
 * currency. The order matters: the currency is looked up first, then tables are emptied, numbering
 * restarts, reference rows are seeded and the base currency is stored. It all runs in one
 * transaction.
 */
#include <string>
#include <vector>

#include "db/database_access.h"
#include "utils/errors.h"

namespace krestal {

namespace {

// The code matches in any letter case, so "eur" finds EUR. An unknown or inactive currency throws.
Id active_currency_id(SQLite::Database& connection, const std::string& code) {
    SQLite::Statement find(connection,
                           "SELECT id FROM currencies WHERE code = ? COLLATE NOCASE "
                           "AND is_active = 1");
    find.bind(1, code);
    if (!find.executeStep()) throw ValidationError("Изберете валидна основна валута.");
    return find.getColumn(0).getInt64();
}

// A table the reset empties, with its fixed statement (names cannot be bound).
struct ResetTable {
    const char* name;
    const char* delete_all;
};

// The name and the statement must mean the same table: the name selects whose numbering restarts,
// the statement what is emptied.
constexpr ResetTable RECURRING_OCCURRENCES{"recurring_occurrences",
                                           "DELETE FROM recurring_occurrences"};
constexpr ResetTable RECURRING_ITEMS{"recurring_items", "DELETE FROM recurring_items"};
constexpr ResetTable STATEMENT_LINES{"statement_lines", "DELETE FROM statement_lines"};
constexpr ResetTable ALLOCATIONS{"allocations", "DELETE FROM allocations"};
constexpr ResetTable CASH_TRANSACTIONS{"cash_transactions", "DELETE FROM cash_transactions"};
constexpr ResetTable CASH_ITEMS{"cash_items", "DELETE FROM cash_items"};
constexpr ResetTable ACCOUNTS{"accounts", "DELETE FROM accounts"};
constexpr ResetTable EXCHANGE_RATES{"exchange_rates", "DELETE FROM exchange_rates"};
constexpr ResetTable COUNTERPARTIES{"counterparties", "DELETE FROM counterparties"};
constexpr ResetTable CATEGORIES{"categories", "DELETE FROM categories"};
constexpr ResetTable VAT_RATES{"vat_rates", "DELETE FROM vat_rates"};
constexpr ResetTable PAYMENT_METHODS{"payment_methods", "DELETE FROM payment_methods"};
constexpr ResetTable SETTINGS{"settings", "DELETE FROM settings"};

// Tables to empty, referring rows before the rows they refer to, since foreign
// keys are enforced.
std::vector<ResetTable> tables_to_empty(const ResetOptions& options) {
    // The currencies table is not in the list, so the currency id looked up before the deletion
    // still holds afterwards.
    std::vector<ResetTable> tables = {
        RECURRING_OCCURRENCES, RECURRING_ITEMS, STATEMENT_LINES, ALLOCATIONS,
        CASH_TRANSACTIONS,     CASH_ITEMS,      ACCOUNTS,        EXCHANGE_RATES};
    // These come after the items and obligations that refer to them. A table that is kept is
    // absent from the list, so its numbering goes on as well.
    if (!options.keep_counterparties) tables.push_back(COUNTERPARTIES);
    if (!options.keep_categories) tables.push_back(CATEGORIES);
    tables.insert(tables.end(), {VAT_RATES, PAYMENT_METHODS, SETTINGS});
    return tables;
}

// SQLite keeps the highest id used by each AUTOINCREMENT table in sqlite_sequence; without that
// row, numbering begins at 1. A name that has no row there deletes nothing.
void restart_numbering(SQLite::Database& connection, const std::vector<ResetTable>& tables) {
    SQLite::Statement forget(connection, "DELETE FROM sqlite_sequence WHERE name = ?");
    for (const ResetTable& table : tables) {
        forget.bind(1, table.name);
        forget.exec();
        forget.reset();
    }
}

// The id is stored as text. A plain insert is enough because settings has just been emptied.
void store_base_currency(SQLite::Database& connection, Id currency_id) {
    SQLite::Statement insert(connection,
                             "INSERT INTO settings (key, value) VALUES ('base_currency_id', ?)");
    insert.bind(1, std::to_string(currency_id));
    insert.exec();
}

}  // namespace

void Database::reset_database(const ResetOptions& options) const {
    transaction([&](SQLite::Database& connection) {
        // Looked up before anything is deleted, so a wrong code stops the reset with the data
        // untouched.
        Id currency_id = active_currency_id(connection, options.base_currency_code);
        const std::vector<ResetTable> tables = tables_to_empty(options);
        for (const ResetTable& table : tables) connection.exec(table.delete_all);
        // settings has no numbering; every other emptied table starts again at 1.
        restart_numbering(connection, tables);
        // Must follow the emptying, since seeding adds what is missing. Categories that were kept
        // are found and not doubled.
        _seed_reference_data(connection);
        connection.exec("UPDATE currencies SET is_active = 0 WHERE code = 'BGN'");
        store_base_currency(connection, currency_id);
    });
}

}  // namespace krestal
