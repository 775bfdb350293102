#pragma once

#include <string>
#include <string_view>

#include "utils/codes.h"

namespace krestal {

// The SQL of an amount column of cash_transactions with the sign of its row's
// direction: money in counts up, money out down. Every balance sums this.
inline std::string signed_amount(std::string_view amount_column) {
    const std::string column(amount_column);
    return "CASE WHEN direction = " + std::to_string(stored(DIRECTION_IN)) + " THEN " + column +
           " ELSE -" + column + " END";
}

}  // namespace krestal
