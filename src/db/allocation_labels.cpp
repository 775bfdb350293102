#include "db/allocation_labels.h"

#include "db/allocation_scan.h"

namespace krestal {

namespace {

constexpr const char* LABEL_COLUMNS =
    "SELECT al.cash_transaction_id, COALESCE(cp.name, i.description, i.document_number) "
    "FROM allocations al "
    "JOIN cash_items i ON i.id = al.cash_item_id "
    "LEFT JOIN counterparties cp ON cp.id = i.counterparty_id ";

}  // namespace

void AllocationLabels::add(Id transaction_id, const SQLite::Column& label) {
    // An item without any of the three names adds nothing.
    if (label.isNull()) return;
    auto [entry, added] = texts_.try_emplace(transaction_id);
    if (!added) entry->second += ", ";
    entry->second.append(label.getText(), static_cast<std::size_t>(label.getBytes()));
}

AllocationLabels AllocationLabels::of_every_transaction(SQLite::Database& connection) {
    AllocationLabels labels;
    SQLite::Statement scan(connection, std::string(LABEL_COLUMNS) + "ORDER BY al.id");
    while (scan.executeStep()) labels.add(scan.getColumn(0).getInt64(), scan.getColumn(1));
    return labels;
}

AllocationLabels AllocationLabels::of_transactions(SQLite::Database& connection,
                                                   const std::vector<Id>& transaction_ids) {
    AllocationLabels labels;
    SQLite::Statement lookup(
        connection, std::string(LABEL_COLUMNS) + "WHERE al.cash_transaction_id = ? ORDER BY al.id");
    for (Id transaction_id : transaction_ids) {
        lookup.bind(1, transaction_id);
        while (lookup.executeStep()) labels.add(transaction_id, lookup.getColumn(1));
        lookup.reset();
    }
    return labels;
}

AllocationLabels AllocationLabels::for_transactions(SQLite::Database& connection,
                                                    const std::vector<Id>& transaction_ids) {
    if (lookups_beat_allocation_scan(connection, transaction_ids.size())) {
        return of_transactions(connection, transaction_ids);
    }
    return of_every_transaction(connection);
}

std::optional<std::string> AllocationLabels::of(Id transaction_id) const {
    auto found = texts_.find(transaction_id);
    if (found == texts_.end()) return std::nullopt;
    return found->second;
}

}  // namespace krestal
