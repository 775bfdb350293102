/*
 * Builds inputs for purchases, sales and expenses dated from the fixed TEST_TODAY, and gives tests
 * a fixture to store, read and pay them. Payments are written as SQL rows, so a test can set an
 * item's paid state without going through the Database methods.
 */
#pragma once

// Cash items of every kind on a fresh database with one account, and the
// means to pay them directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal::testing {

// The seeded "9%".
inline constexpr Id VAT_9 = 3;
// A seeded purchase category ("Материали").
inline constexpr Id CATEGORY_MATERIALS = 1;

inline std::string due_in(int days) {
    return add_days(TEST_TODAY, days);
}

// Passing nullopt as the rate gives an item without a VAT rate, while leaving the argument out
// gives VAT_20.
inline CashItemInput purchase(const std::string& counterparty, Minor net,
                              std::optional<Id> vat_rate = VAT_20) {
    CashItemInput input;
    input.item_type = ITEM_PURCHASE;
    input.counterparty_name = counterparty;
    input.document_date = TEST_TODAY;
    input.net_amount_minor = net;
    input.vat_rate_id = vat_rate;
    input.due_date = due_in(10);
    return input;
}

// Differs from a purchase only in its type, so a change to the dates there applies here too.
inline CashItemInput sale(const std::string& counterparty, Minor net,
                          std::optional<Id> vat_rate = VAT_20) {
    CashItemInput input = purchase(counterparty, net, vat_rate);
    input.item_type = ITEM_SALE;
    return input;
}

// Sets neither a counterparty nor a VAT rate.
inline CashItemInput expense(std::optional<std::string> description, Minor amount) {
    CashItemInput input;
    input.item_type = ITEM_EXPENSE;
    input.description = std::move(description);
    input.document_date = TEST_TODAY;
    input.net_amount_minor = amount;
    input.due_date = due_in(10);
    return input;
}

// Keeps the order of the views, so it can be used to check sorting.
inline std::vector<Id> ids_of(const std::vector<CashItemView>& items) {
    std::vector<Id> ids;
    for (const CashItemView& item : items) ids.push_back(item.id);
    return ids;
}

class CashItems : public ::testing::Test {
  protected:
    // The first account in a fresh database gets id 1, which allocate() relies on.
    CashItems() {
        fixture.exec(
            "INSERT INTO accounts (name, account_type, currency_id) VALUES ('Банка', 1, 1)");
    }

    Database& db() { return fixture.db(); }

    // Throws for an unknown id, so a test fails with the id in the message rather than reading an
    // empty optional.
    CashItemView view(Id item_id) {
        std::optional<CashItemView> item = db().get_cash_item(item_id);
        if (!item) throw std::runtime_error("no item " + std::to_string(item_id));
        return *item;
    }

    // Books a payment of `amount` on the account and allocates all of it to the item.
    void allocate(Id item_id, Minor amount) {
        fixture.exec(
            "INSERT INTO cash_transactions (transaction_date, account_id, direction, "
            "transaction_type, amount_minor, currency_id, base_amount_minor) "
            "VALUES (?1, 1, 2, 2, ?2, 1, ?2)",
            TEST_TODAY, amount);
        // max(id) finds the payment inserted just above, so no other transaction may be inserted
        // between the two statements.
        fixture.exec(
            "INSERT INTO allocations (cash_transaction_id, cash_item_id, amount_minor) "
            "VALUES ((SELECT max(id) FROM cash_transactions), ?, ?)",
            item_id, amount);
    }

    long long counterparty_count() { return fixture.scalar("SELECT count(*) FROM counterparties"); }

    TestDatabase fixture;
};

}  // namespace krestal::testing
