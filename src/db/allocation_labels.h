#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/records.h"

namespace krestal {

// What each cash transaction paid, as one text: for each of its allocations in
// their order, the paid item's counterparty name, else its description, else
// its document number, joined with ", ".
class AllocationLabels {
  public:
    // Every transaction's text, from one pass over the allocations.
    static AllocationLabels of_every_transaction(SQLite::Database& connection);
    // The texts of these transactions only, one index lookup each.
    static AllocationLabels of_transactions(SQLite::Database& connection,
                                            const std::vector<Id>& transaction_ids);
    // Whichever of the two reads less.
    static AllocationLabels for_transactions(SQLite::Database& connection,
                                             const std::vector<Id>& transaction_ids);

    // Absent for a transaction without allocations, or when none of its
    // allocations names anything.
    std::optional<std::string> of(Id transaction_id) const;

  private:
    void add(Id transaction_id, std::string_view label);

    std::unordered_map<Id, std::string> texts_;
};

}  // namespace krestal
