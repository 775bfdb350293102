/*
 * Spreads a sum over open items, either in the order given or after sorting its own copy by due
 * date.
 */
#include "utils/oldest_first.h"

#include <algorithm>

namespace krestal {

Distribution spread_in_order(const std::vector<OpenAmount>& items, Minor sum) {
    Distribution distribution{.allocations = {}, .left_minor = sum};
    for (const OpenAmount& item : items) {
        if (distribution.left_minor <= 0) break;
        // Skipped so that no allocation is zero or negative; a negative one would raise what is
        // left.
        if (item.remaining_minor <= 0) continue;
        const Minor taken = std::min(distribution.left_minor, item.remaining_minor);
        distribution.allocations.emplace_back(item.id, taken);
        distribution.left_minor -= taken;
    }
    return distribution;
}

Distribution oldest_first(std::vector<OpenAmount> items, Minor sum) {
    sort_oldest_first(items);
    return spread_in_order(items, sum);
}

}  // namespace krestal
