#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/records.h"

namespace krestal::item_query {

// Which allocations the paid amounts are summed over: all of them for a list,
// or only those of the item bound as :item_id for a single read, so that one
// item is not charged for grouping every allocation in the file.
enum class PaidScope { all_items, one_item };

// The one query behind every read of cash items: every column of the item, the
// names of its counterparty, category and VAT rate, its currency code and its
// paid amount, one row per item. The item table is aliased ci, the counterparty
// cp, the category cat and the summed allocations paid (column paid_minor).
// `where` and `order_by` are fixed SQL fragments; values are bound by the caller.
std::string sql(PaidScope scope, std::string_view where, std::string_view order_by);

// Steps through the query and decorates every row, with one reading of today.
// `expected_rows` is a capacity hint (an upper bound serves).
std::vector<CashItemView> read_views(SQLite::Statement& query, std::size_t expected_rows = 1);

// How many items are stored: the upper bound of any list.
std::size_t stored_item_count(SQLite::Database& connection);

}  // namespace krestal::item_query
