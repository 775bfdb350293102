#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <unordered_map>
#include <vector>

#include "db/records.h"

namespace krestal {

// What has been paid of each cash item: the sum of its allocations.
class PaidAmounts {
  public:
    // Every item's sum, from one scan of the allocations.
    static PaidAmounts of_every_item(SQLite::Database& connection);
    // The sums of these items only, one index lookup each.
    static PaidAmounts of_items(SQLite::Database& connection, const std::vector<Id>& item_ids);
    // Whichever of the two reads less.
    static PaidAmounts for_items(SQLite::Database& connection, const std::vector<Id>& item_ids);

    // 0 for an item without allocations.
    Minor of(Id item_id) const;

  private:
    std::unordered_map<Id, Minor> sums_;
};

}  // namespace krestal
