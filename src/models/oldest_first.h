#pragma once

#include <string>
#include <utility>
#include <vector>

#include "db/records.h"

namespace krestal {

// What is still open of an item, for spreading a sum over several items.
struct OpenAmount {
    Id id = 0;
    std::string due_date;
    Minor remaining_minor = 0;
};

struct Distribution {
    std::vector<std::pair<Id, Minor>> allocations;  // (item id, amount), oldest due first
    Minor left_minor = 0;                           // what the items could not take
};

// Spreads `sum` over the items in the order given, each up to its remaining
// amount, the last one partly.
Distribution spread_in_order(const std::vector<OpenAmount>& items, Minor sum);

// Spreads `sum` over the items from the oldest due date on (of one date, the
// lowest id first), each up to its remaining amount, the last one partly.
Distribution oldest_first(std::vector<OpenAmount> items, Minor sum);

}  // namespace krestal
