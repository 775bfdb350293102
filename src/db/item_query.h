#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/records.h"

namespace krestal::item_query {

// The one query behind every read of cash items: every column of the item
// with what has been paid of it, the names of its counterparty, category and
// VAT rate and its currency code, one row per item, in table order. The item
// table is aliased ci, the counterparty cp, the category cat. The order is
// added by read_views: sorting in the engine costs several times more than here.
// The conditions are fixed SQL fragments, joined with AND; values are bound by
// the caller.
std::string sql(const std::vector<std::string_view>& conditions);

// The same query over the open items alone (not cancelled, not fully paid),
// read through their own index.
std::string open_sql(std::vector<std::string_view> conditions);

enum class Order {
    due_then_newest,  // due date ascending, then id descending
    due_then_oldest,  // due date ascending, then id ascending
};

// Steps through the query, decorates every item with its remaining amount and
// its status on `today`, and sorts them.
std::vector<CashItemView> read_views(SQLite::Database& connection, SQLite::Statement& query,
                                     std::string_view today, Order order);

// Which items a list holds; an absent, zero or empty type or search sets no
// filter, a due bound applies whenever it is given.
struct ItemFilter {
    std::optional<ItemType> item_type;
    std::string_view search;  // trimmed here
    bool include_cancelled = false;
    std::optional<std::string> due_from;  // inclusive, compared as text
    std::optional<std::string> due_to;    // inclusive, compared as text
};

// The items of the filter with their status on `today`, by due date and then
// newest first.
std::vector<CashItemView> list(SQLite::Database& connection, const ItemFilter& filter,
                               std::string_view today);

// The items of the filter in the order of `list`, without reading them whole.
ListedItems list_ids(SQLite::Database& connection, const ItemFilter& filter);

// These items with their status on `today`, in the order of `ids`; an id of
// no item is left out.
std::vector<CashItemView> views_of(SQLite::Database& connection, const std::vector<Id>& ids,
                                   std::string_view today);

}  // namespace krestal::item_query
