#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <string_view>

#include "db/records.h"
#include "utils/codes.h"

namespace krestal {

// The SQL of an amount column of cash_transactions with the sign of its row's
// direction: money in counts up, money out down. Every balance sums this.
inline std::string signed_amount(std::string_view amount_column) {
    const std::string column(amount_column);
    return "CASE WHEN direction = " + std::to_string(stored(DIRECTION_IN)) + " THEN " + column +
           " ELSE -" + column + " END";
}

// An account's balance read on the caller's connection: everything booked on
// it, or only up to and including `as_of` (absent or empty: no bound). A sum
// that leaves 64 bits fails with SQLite's integer overflow.
Minor account_balance_on(SQLite::Database& connection, Id account_id,
                         const std::optional<std::string>& as_of = std::nullopt);

}  // namespace krestal
