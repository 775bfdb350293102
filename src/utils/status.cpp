/*
 * Derives a direction and a status from an item's data; the first matching test decides the
 * status.
 */
#include "utils/status.h"

namespace krestal {

Direction item_direction(ItemType item_type) {
    return item_type == ITEM_SALE ? DIRECTION_IN : DIRECTION_OUT;
}

std::string_view status_for_item(const ItemStatusInput& item, std::string_view today) {
    if (item.is_cancelled) return STATUS_CANCELLED;
    if (item.remaining_minor <= 0) return STATUS_PAID;
    if (item.paid_minor > 0) return STATUS_PARTIAL;
    // A partly paid item never gets here, however late.
    if (item.due_date < today) return STATUS_OVERDUE;
    return STATUS_UNPAID;
}

}  // namespace krestal
