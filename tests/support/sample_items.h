#pragma once

// Cash items and businesses that tests build through the store's own operations.

#include <optional>
#include <string>

#include "db/database.h"

namespace krestal::testing {

inline constexpr Id VAT_NONE = 1;       // the seeded "Без ДДС": gross equals net
inline constexpr Id VAT_20 = 4;         // the seeded "20%"
inline constexpr Id BANK_TRANSFER = 1;  // the seeded "Банков път"
inline constexpr Id IN_CASH = 2;        // the seeded "В брой"

// A cash item as a test enters it: an other expense under `name` as its
// description, a purchase or a sale with `name` as its counterparty.
struct NewItem {
    ItemType type = ITEM_PURCHASE;
    std::string name;
    Minor net = 0;
    std::string document_date;
    std::string due;
    std::optional<std::string> number{};
    std::optional<Id> category{};
    Id vat = VAT_NONE;  // purchases and sales only
};

Id add_item(const Database& database, const NewItem& item);

// One settlement of one item, without description when `description` is empty.
void settle(const Database& database, bool incoming, const std::string& date, Id account,
            std::optional<Id> method, Id item_id, Minor amount,
            const std::string& description = "");

class TestDatabase;

// Two opening balances on today that only a file written by other means can
// hold: together they leave 64 bits, so every sum of the balances fails.
void book_beyond_sixty_four_bits(TestDatabase& data, Id account);

// One business over March and April 2024: a bank account "Банка" and a cash
// desk "Каса", items of every kind (one partly paid, one paid, one cancelled,
// one due in April), a payment, a receipt, a transfer and a correction in
// March, and an opening balance of 1 000,00 in February.
void build_known_business(const Database& database);

}  // namespace krestal::testing
