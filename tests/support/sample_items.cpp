/*
 * Builds cash items, settlements and a whole small business through the database's own operations,
 * apart from one helper that writes rows directly. Items are described by a small struct and
 * return their ids, which the settlements then refer to. The known business has fixed dates and
 * amounts, so tests can state its figures in advance; changing any of them shifts those figures.
 */
#include "support/sample_items.h"

#include <utility>

#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal::testing {

Id add_item(const Database& database, const NewItem& item) {
    CashItemInput input;
    input.item_type = item.type;
    input.document_date = item.document_date;
    input.document_number = item.number;
    input.net_amount_minor = item.net;
    input.due_date = item.due;
    input.category_id = item.category;
    // The one name lands in a different field by type. An expense also gets no VAT rate, so the
    // rate in the struct has no effect on it.
    if (item.type == ITEM_EXPENSE) {
        input.description = item.name;
    } else {
        input.counterparty_name = item.name;
        input.vat_rate_id = item.vat;
    }
    return database.add_cash_item(input);
}

void settle(const Database& database, bool incoming, const std::string& date, Id account,
            std::optional<Id> method, Id item_id, Minor amount, const std::string& description) {
    database.create_settlement({.incoming = incoming,
                                .transaction_date = date,
                                .account_id = account,
                                .payment_method_id = method,
                                .allocations = {{item_id, amount}},
                                .description = description});
}

// Each amount fits a signed 64-bit integer, whose limit is about 9.22e18, but the two together
// make 12e18. The rows go in by SQL, past the checks of the regular operations.
void book_beyond_sixty_four_bits(TestDatabase& data, Id account) {
    for (int leg = 0; leg < 2; ++leg) {
        data.exec(
            "INSERT INTO cash_transactions (transaction_date, account_id, direction, "
            "transaction_type, amount_minor, currency_id, base_amount_minor) "
            "VALUES (?1, ?2, 1, 4, ?3, 1, ?3)",
            data.db().today(), account, std::int64_t{6'000'000'000'000'000'000});
    }
}

namespace {

// Fixes the document date before March, so the items differ in due date and not in the period they
// were issued.
Id february_item(const Database& database, ItemType type, const std::string& name, Minor net,
                 const std::string& due, std::optional<std::string> number = {},
                 std::optional<Id> category = {}) {
    return add_item(database, {.type = type,
                               .name = name,
                               .net = net,
                               .document_date = "2024-02-01",
                               .due = due,
                               .number = std::move(number),
                               .category = category});
}

}  // namespace

// With the movements below the bank ends at 100000 - 10000 - 5000 + 12000 = 97000 and the cash
// desk at 5000 - 500 = 4500.
void build_known_business(const Database& database) {
    const Id bank = database.save_account("Банка", ACCOUNT_BANK);
    const Id till = database.save_account("Каса", ACCOUNT_CASH);
    const Id materials = database.save_category("Материали за обекта", ITEM_PURCHASE);
    database.create_adjustment({"2024-02-20", bank, 100000, true, "", true});
    // Kept for the payment of 10000 below, which leaves 20000 of its 30000 open.
    const Id supplier = february_item(database, ITEM_PURCHASE, "Доставчик А", 30000, "2024-03-05",
                                      "Ф-1", materials);
    february_item(database, ITEM_SALE, "Клиент Б", 50000, "2024-03-05", "П-7");
    february_item(database, ITEM_EXPENSE, "Наем", 20000, "2024-03-10");
    // Settled in full below: without VAT the receipt of 12000 equals its gross amount.
    const Id paid = february_item(database, ITEM_SALE, "Клиент В", 12000, "2024-03-31");
    database.cancel_cash_item(
        february_item(database, ITEM_EXPENSE, "Анулиран разход", 9900, "2024-03-15"));
    // Due after the end of March, so a March period and an April one tell it apart from the other
    // items.
    february_item(database, ITEM_EXPENSE, "Данък", 200000, "2024-04-15");
    settle(database, false, "2024-03-06", bank, BANK_TRANSFER, supplier, 10000, "по фактура");
    database.create_transfer({"2024-03-07", bank, till, 5000, "Захранване"});
    settle(database, true, "2024-03-08", bank, IN_CASH, paid, 12000);
    database.create_adjustment({"2024-03-09", till, 500, false, "Липса", false});
}

}  // namespace krestal::testing
