#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "utils/codes.h"

namespace krestal {

// DIRECTION_IN for sales, DIRECTION_OUT for every other item type.
Direction item_direction(ItemType item_type);

struct ItemStatusInput {
    std::int64_t remaining_minor = 0;
    std::int64_t paid_minor = 0;
    std::string due_date;
    bool is_cancelled = false;
};

// One of the five status texts on the day `today` (YYYY-MM-DD): an open item
// is overdue from the day after its due date.
std::string_view status_for_item(const ItemStatusInput& item, std::string_view today);

}  // namespace krestal
