/*
 * Builds one text per cash transaction from its allocations, by either of two routes that fill the
 * same map through add(). One route scans the items and then the allocations in full; the other
 * runs an indexed query per wanted transaction. for_transactions picks between them by estimated
 * cost, and of() then answers from memory without touching the database. Both routes read
 * allocations in id order, which fixes the order of the joined labels.
 */
#include "db/allocation_labels.h"

#include <string_view>

#include "db/allocation_scan.h"

namespace krestal {

namespace {

constexpr const char* LABEL_COLUMNS =
    "SELECT al.cash_transaction_id, COALESCE(cp.name, i.description, i.document_number) "
    "FROM allocations al "
    "JOIN cash_items i ON i.id = al.cash_item_id "
    "LEFT JOIN counterparties cp ON cp.id = i.counterparty_id ";

}  // namespace

void AllocationLabels::add(Id transaction_id, std::string_view label) {
    // try_emplace leaves an existing text alone, so the separator goes in only from the second
    // label on: "A", then "A, B".
    auto [entry, added] = texts_.try_emplace(transaction_id);
    if (!added) entry->second += ", ";
    entry->second += label;
}

AllocationLabels AllocationLabels::of_every_transaction(SQLite::Database& connection) {
    // Two plain scans, the items' names first, beat looking every allocation's
    // item up at random in the much larger item table.
    std::unordered_map<Id, std::string> item_labels;
    SQLite::Statement items(connection,
                            "SELECT ci.id, COALESCE(cp.name, ci.description, ci.document_number) "
                            "FROM cash_items ci "
                            "LEFT JOIN counterparties cp ON cp.id = ci.counterparty_id");
    while (items.executeStep()) {
        const SQLite::Column label = items.getColumn(1);
        if (label.isNull()) continue;
        item_labels.emplace(
            items.getColumn(0).getInt64(),
            std::string(label.getText(), static_cast<std::size_t>(label.getBytes())));
    }
    AllocationLabels labels;
    SQLite::Statement allocations(
        connection, "SELECT cash_transaction_id, cash_item_id FROM allocations ORDER BY id");
    while (allocations.executeStep()) {
        auto found = item_labels.find(allocations.getColumn(1).getInt64());
        // Items whose three names are all null were left out of the map, so their allocations add
        // nothing.
        if (found != item_labels.end())
            labels.add(allocations.getColumn(0).getInt64(), found->second);
    }
    return labels;
}

// The ids must be distinct: a repeated one runs its lookup again and appends the same labels
// twice.
AllocationLabels AllocationLabels::of_transactions(SQLite::Database& connection,
                                                   const std::vector<Id>& transaction_ids) {
    AllocationLabels labels;
    SQLite::Statement lookup(
        connection, std::string(LABEL_COLUMNS) + "WHERE al.cash_transaction_id = ? ORDER BY al.id");
    for (Id transaction_id : transaction_ids) {
        lookup.bind(1, transaction_id);
        while (lookup.executeStep()) {
            // An item without any of the three names adds nothing.
            const SQLite::Column label = lookup.getColumn(1);
            if (label.isNull()) continue;
            // The view points into the statement's own memory, valid only until the next step or
            // reset; add() copies it before then.
            labels.add(
                transaction_id,
                std::string_view(label.getText(), static_cast<std::size_t>(label.getBytes())));
        }
        // SQLite refuses to bind a new id to a statement that has been stepped and not reset.
        lookup.reset();
    }
    return labels;
}

AllocationLabels AllocationLabels::for_transactions(SQLite::Database& connection,
                                                    const std::vector<Id>& transaction_ids) {
    // With a highest allocation id of 800, up to 100 ids are looked up and 101 cause the scan.
    // After a scan the result also holds transactions that were not asked for.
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
