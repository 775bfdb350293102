#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/VariadicBind.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "db/database_access.h"
#include "platform/temporary_folder.h"

namespace krestal::testing {

// The day a test database takes as today, so that what depends on today
// (statuses, due lists, the forecast, a form's dates) comes out the same on
// whatever day the tests run. The thirty days after it cross a year's end.
inline constexpr const char* TEST_TODAY = "2026-12-18";

// A fresh, initialized database file in its own temporary folder, its clock
// set to TEST_TODAY; the folder and everything in it go when the object goes.
class TestDatabase {
  public:
    // With a currency code, that currency is stored as the base currency.
    explicit TestDatabase(const std::string& base_currency = "EUR", DatabaseOptions options = {});

    Database& db() { return *database_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

    // Runs one SQL statement directly on the file (to shape a fixture); the
    // values are bound to its ? parameters in order.
    template <class... Values>
    void exec(const std::string& sql, const Values&... values) {
        auto connection = database_->connect();
        SQLite::Statement statement(connection.handle(), sql);
        SQLite::bind(statement, values...);
        statement.exec();
    }

    // The single integer that a query yields, its ? parameters bound to the values.
    template <class... Values>
    long long scalar(const std::string& sql, const Values&... values) {
        auto connection = database_->connect();
        SQLite::Statement query(connection.handle(), sql);
        SQLite::bind(query, values...);
        query.executeStep();
        return query.getColumn(0).getInt64();
    }

    // The number of rows of one of the program's tables.
    long long row_count(std::string_view table);

  private:
    platform::TemporaryFolder folder_;
    std::unique_ptr<Database> database_;
};

// Takes back what version 6 changed (the items' kept paid sums, their
// triggers, the index of open items, the accounts' balance index), as a file
// of an older version is.
inline void undo_version_6(SQLite::Database& connection) {
    for (const char* step :
         {"DROP TRIGGER tr_allocations_paid_added", "DROP TRIGGER tr_allocations_paid_removed",
          "DROP TRIGGER tr_allocations_paid_changed", "DROP INDEX ix_cash_items_open",
          "ALTER TABLE cash_items DROP COLUMN paid_minor",
          "DROP INDEX ix_cash_transactions_balance",
          "CREATE INDEX ix_cash_transactions_account ON cash_transactions(account_id)"}) {
        connection.exec(step);
    }
}

}  // namespace krestal::testing
