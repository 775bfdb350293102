#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstddef>

namespace krestal {

// Whether reading what the allocations say about `wanted` rows (items or
// transactions) by one index lookup each reads less than one scan of every
// allocation. A lookup costs about as much as scanning eight allocations, so a
// handful of rows found by a search or a filter is looked up.
bool lookups_beat_allocation_scan(SQLite::Database& connection, std::size_t wanted);

}  // namespace krestal
