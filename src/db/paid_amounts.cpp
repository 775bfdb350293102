/*
 * Adds up allocations per cash item into a map held in memory, by one scan of the table or by one
 * lookup per requested item, whichever for_items finds cheaper. Later questions are answered from
 * the map alone, so allocations booked after the read do not show.
 */
#include "db/paid_amounts.h"

#include "db/allocation_scan.h"
#include "utils/money.h"

namespace krestal {

PaidAmounts PaidAmounts::of_every_item(SQLite::Database& connection) {
    PaidAmounts paid;
    // The index on cash_item_id does not hold the amount: a plain scan reads
    // every allocation once, where walking the index reads each one twice.
    SQLite::Statement scan(connection, "SELECT cash_item_id, amount_minor FROM allocations");
    while (scan.executeStep()) {
        // An item met for the first time starts at 0, because the map creates its entry on access.
        add_to(paid.sums_[scan.getColumn(0).getInt64()], scan.getColumn(1).getInt64());
    }
    return paid;
}

PaidAmounts PaidAmounts::of_items(SQLite::Database& connection, const std::vector<Id>& item_ids) {
    PaidAmounts paid;
    SQLite::Statement lookup(
        connection,
        "SELECT COALESCE(SUM(amount_minor), 0) FROM allocations WHERE cash_item_id = ?");
    for (Id item_id : item_ids) {
        lookup.bind(1, item_id);
        if (lookup.executeStep()) {
            const Minor sum = lookup.getColumn(0).getInt64();
            // Zero sums are not stored, since a missing entry already reads as 0.
            if (sum != 0) paid.sums_[item_id] = sum;
        }
        lookup.reset();
    }
    return paid;
}

// When the scan wins, the map also holds items that were not asked for.
PaidAmounts PaidAmounts::for_items(SQLite::Database& connection, const std::vector<Id>& item_ids) {
    if (lookups_beat_allocation_scan(connection, item_ids.size())) {
        return of_items(connection, item_ids);
    }
    return of_every_item(connection);
}

Minor PaidAmounts::of(Id item_id) const {
    auto found = sums_.find(item_id);
    return found == sums_.end() ? 0 : found->second;
}

}  // namespace krestal
