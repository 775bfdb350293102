#pragma once

#include <optional>
#include <string>

#include "db/database.h"

namespace krestal::testing {

inline constexpr Id VAT_NONE = 1;       // the seeded "Без ДДС": gross equals net
inline constexpr Id BANK_TRANSFER = 1;  // the seeded "Банков път"
inline constexpr Id IN_CASH = 2;        // the seeded "В брой"

// A cash item of the given type filed on 2024-02-01 without VAT: an other
// expense under `name` as its description, the others with `name` as their
// counterparty.
Id add_item(const Database& database, ItemType type, const std::string& name, Minor net,
            const std::string& due, std::optional<std::string> number = {},
            std::optional<Id> category = {});

// One settlement of one item.
void settle(const Database& database, bool incoming, const std::string& date, Id account,
            Id method, Id item_id, Minor amount, const std::string& description);

// One business over March and April 2024: a bank account "Банка" and a cash
// desk "Каса", items of every kind (one partly paid, one paid, one cancelled,
// one due in April), a payment, a receipt, a transfer and a correction in
// March, and an opening balance of 1 000,00 in February.
void build_known_business(const Database& database);

}  // namespace krestal::testing
