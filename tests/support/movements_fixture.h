/*
 * Provides the base class for tests of account movements, together with a filter builder and the
 * error texts they expect. The constructor opens two accounts in the test database and keeps their
 * ids. A test then inserts cash items, whose returned ids go in pairs with amounts into a
 * settlement request; the request is either booked at the bank in one call or handed back for the
 * test to book itself. Adjustments take their account and date from the caller.
 */
#pragma once

// A bank account, a cash desk and cash items written straight into the table,
// so that the tests of movements stand on the movements alone.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal::testing {

// Every argument defaults to absent, which leaves that field of the filter empty, so a test names
// just the conditions it cares about.
inline TransactionFilter filter_of(std::optional<Direction> direction = {},
                                   std::optional<Id> account_id = {},
                                   std::optional<std::string> date_from = {},
                                   std::optional<std::string> date_to = {}) {
    return TransactionFilter{.direction = direction,
                             .account_id = account_id,
                             .date_from = std::move(date_from),
                             .date_to = std::move(date_to)};
}

// A small business: a bank account, a cash desk and cash items written straight
// into the table, so these tests stand on the movements alone.
class MovementsTest : public ::testing::Test {
  protected:
    // The database member is already built when this body runs, so the accounts can be saved
    // through it.
    MovementsTest() {
        bank_ = db().save_account("Банка", ACCOUNT_BANK);
        cash_ = db().save_account("Каса", ACCOUNT_CASH);
    }

    Database& db() { return fixture_.db(); }

    // Writes one amount as net, gross, original and base alike, and today as both document date
    // and due date. The item therefore has no VAT part and is not yet overdue.
    Id add_item(ItemType item_type = ITEM_PURCHASE, Minor gross_minor = 10000,
                std::optional<std::string> counterparty = {},
                std::optional<std::string> description = {},
                std::optional<std::string> document_number = {}) {
        auto connection = db().connect();
        std::optional<Id> counterparty_id;
        if (counterparty) {
            // The update changes nothing on a name that exists, but it makes RETURNING yield the
            // row; with DO NOTHING SQLite would return none. A repeated counterparty thus gives
            // back its first id.
            SQLite::Statement upsert(connection.handle(),
                                     "INSERT INTO counterparties (name, roles) VALUES (?, 3) "
                                     "ON CONFLICT(name) DO UPDATE SET roles = roles "
                                     "RETURNING id");
            upsert.bind(1, *counterparty);
            upsert.executeStep();
            counterparty_id = upsert.getColumn(0).getInt64();
        }
        // Numbered parameters let one bound value fill several columns: ?6 is the amount, ?4 the
        // date.
        SQLite::Statement insert(connection.handle(),
                                 "INSERT INTO cash_items (item_type, counterparty_id, description, "
                                 "document_date, document_number, net_amount_minor, "
                                 "gross_amount_minor, due_date, currency_id, "
                                 "original_amount_minor, base_amount_minor) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?4, 1, ?6, ?6)");
        insert.bind(1, stored(item_type));
        // A parameter left unbound is NULL in SQLite, which is how the absent optional values are
        // stored.
        if (counterparty_id) insert.bind(2, *counterparty_id);
        if (description) insert.bind(3, *description);
        insert.bind(4, db().today());
        if (document_number) insert.bind(5, *document_number);
        insert.bind(6, gross_minor);
        insert.exec();
        // SQLite keeps the last row id per connection, so this must ask the connection that did
        // the insert.
        return connection->getLastInsertRowid();
    }

    // Builds the request without booking it, so a test can change a field or expect the booking to
    // fail.
    static SettlementRequest settlement(Id account, std::optional<Id> payment_method,
                                        std::vector<std::pair<Id, Minor>> allocations,
                                        bool incoming = false) {
        return SettlementRequest{.incoming = incoming,
                                 .transaction_date = TEST_TODAY,
                                 .account_id = account,
                                 .payment_method_id = payment_method,
                                 .allocations = std::move(allocations),
                                 .description = ""};
    }

    // Books at the bank account without a payment method. The default direction is outgoing, which
    // suits the purchase that add_item makes by default.
    Id pay(std::vector<std::pair<Id, Minor>> allocations, bool incoming = false) {
        return db().create_settlement(
            settlement(bank_, std::nullopt, std::move(allocations), incoming));
    }

    Id adjust(Id account, Minor amount, bool incoming, const std::string& date) {
        return db().create_adjustment(AdjustmentRequest{.transaction_date = date,
                                                        .account_id = account,
                                                        .amount_minor = amount,
                                                        .incoming = incoming,
                                                        .description = "",
                                                        .opening = false});
    }

    // Must stay the source of every db() call: the two ids below are valid in this database alone.
    TestDatabase fixture_;
    Id bank_ = 0;
    Id cash_ = 0;
};

// The expected texts of refused movements. expect_error compares whole messages, so a text passed
// to it has to match to the last character.
inline constexpr const char* NOTHING_SELECTED = "Изберете поне една позиция и сума.";
inline constexpr const char* NO_ACTIVE_ACCOUNT = "Изберете активна сметка или каса.";
inline constexpr const char* MISSING_ITEM = "Избрана позиция липсва или е анулирана.";
inline constexpr const char* WRONG_DIRECTION = "Избрана е позиция с неправилна посока на плащане.";
inline constexpr const char* ABOVE_REMAINING = "Платената сума не може да надвишава остатъка.";
inline constexpr const char* AMOUNT_NOT_POSITIVE = "Сумата трябва да бъде по-голяма от нула.";

}  // namespace krestal::testing
