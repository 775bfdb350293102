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

// One of the five status texts; "today" is the local date.
std::string_view status_for_item(const ItemStatusInput& item);

// The same rule against a given today (YYYY-MM-DD), for callers that decorate
// many items at once and read the clock only once.
std::string_view status_for_item_on(const ItemStatusInput& item, std::string_view today);

}  // namespace krestal
