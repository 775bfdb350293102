/*
 * Sets up a database file for a test and counts the rows of its tables. The constructor opens the
 * file in the temporary folder, fixes the clock and initializes, in that order; row_count picks a
 * ready statement and leaves the running to scalar, which asks for a connection on each call.
 */
#include "support/test_database.h"

#include <map>

namespace krestal::testing {

TestDatabase::TestDatabase(const std::string& base_currency, DatabaseOptions options)
    : folder_("krestal-test-") {
    database_ = std::make_unique<Database>(folder_.path() / "test.db", options);
    // Set before initialize, so that whatever takes today's date from this clock, from there on,
    // gets TEST_TODAY.
    database_->set_clock(platform::Clock::fixed_at(TEST_TODAY));
    database_->initialize();
    if (!base_currency.empty()) database_->set_base_currency(base_currency);
}

long long TestDatabase::row_count(std::string_view table) {
    // Table names cannot be bound, so each has its fixed statement.
    static const std::map<std::string_view, std::string> COUNTS = {
        {"settings", "SELECT count(*) FROM settings"},
        {"currencies", "SELECT count(*) FROM currencies"},
        {"exchange_rates", "SELECT count(*) FROM exchange_rates"},
        {"counterparties", "SELECT count(*) FROM counterparties"},
        {"categories", "SELECT count(*) FROM categories"},
        {"vat_rates", "SELECT count(*) FROM vat_rates"},
        {"payment_methods", "SELECT count(*) FROM payment_methods"},
        {"accounts", "SELECT count(*) FROM accounts"},
        {"cash_items", "SELECT count(*) FROM cash_items"},
        {"cash_transactions", "SELECT count(*) FROM cash_transactions"},
        {"recurring_items", "SELECT count(*) FROM recurring_items"},
        {"recurring_occurrences", "SELECT count(*) FROM recurring_occurrences"},
        {"statement_lines", "SELECT count(*) FROM statement_lines"},
        {"allocations", "SELECT count(*) FROM allocations"},
    };
    // at() throws for a name that isn't in the map, so a new table needs its entry above before a
    // test can count it.
    return scalar(COUNTS.at(table));
}

}  // namespace krestal::testing
