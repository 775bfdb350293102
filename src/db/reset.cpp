#include <string>
#include <vector>

#include "db/database.h"
#include "utils/errors.h"

namespace krestal {

namespace {

Id active_currency_id(SQLite::Database& connection, const std::string& code) {
    SQLite::Statement find(connection,
                           "SELECT id FROM currencies WHERE code = ? COLLATE NOCASE "
                           "AND is_active = 1");
    find.bind(1, code);
    if (!find.executeStep()) throw ValidationError("Изберете валидна основна валута.");
    return find.getColumn(0).getInt64();
}

// Tables to empty, referring rows before the rows they refer to, since foreign
// keys are enforced.
std::vector<std::string> tables_to_empty(const ResetOptions& options) {
    std::vector<std::string> tables = {"allocations", "cash_transactions", "cash_items", "accounts",
                                       "exchange_rates"};
    if (!options.keep_counterparties) tables.push_back("counterparties");
    if (!options.keep_categories) tables.push_back("categories");
    tables.insert(tables.end(), {"vat_rates", "payment_methods", "settings"});
    return tables;
}

void empty_table(SQLite::Database& connection, const std::string& table) {
    // Table names cannot be bound; these come from the fixed list above only.
    connection.exec("DELETE FROM " + table);
}

void restart_numbering(SQLite::Database& connection, const std::vector<std::string>& tables) {
    SQLite::Statement forget(connection, "DELETE FROM sqlite_sequence WHERE name = ?");
    for (const std::string& table : tables) {
        forget.bind(1, table);
        forget.exec();
        forget.reset();
    }
}

void store_base_currency(SQLite::Database& connection, Id currency_id) {
    SQLite::Statement insert(connection,
                             "INSERT INTO settings (key, value) VALUES ('base_currency_id', ?)");
    insert.bind(1, std::to_string(currency_id));
    insert.exec();
}

}  // namespace

void Database::reset_database(const ResetOptions& options) const {
    transaction([&](SQLite::Database& connection) {
        Id currency_id = active_currency_id(connection, options.base_currency_code);
        const std::vector<std::string> tables = tables_to_empty(options);
        for (const std::string& table : tables) empty_table(connection, table);
        // settings has no numbering; every other emptied table starts again at 1.
        restart_numbering(connection, tables);
        _seed_reference_data(connection);
        connection.exec("UPDATE currencies SET is_active = 0 WHERE code = 'BGN'");
        store_base_currency(connection, currency_id);
    });
}

}  // namespace krestal
