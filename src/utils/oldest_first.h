#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "utils/basic_types.h"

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

// Orders items by due date, oldest first, and of one date by id: the order in
// which a sum pays them. Items are anything with `due_date` and `id`.
template <typename Item>
void sort_oldest_first(std::vector<Item>& items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& left, const Item& right) {
        if (left.due_date != right.due_date) return left.due_date < right.due_date;
        return left.id < right.id;
    });
}

// Spreads `sum` over the items in the order given, each up to its remaining
// amount, the last one partly.
Distribution spread_in_order(const std::vector<OpenAmount>& items, Minor sum);

// Spreads `sum` over the items from the oldest due date on (of one date, the
// lowest id first), each up to its remaining amount, the last one partly.
Distribution oldest_first(std::vector<OpenAmount> items, Minor sum);

}  // namespace krestal
