#include "db/allocation_scan.h"

namespace krestal {

bool lookups_beat_allocation_scan(SQLite::Database& connection, std::size_t wanted) {
    constexpr std::size_t LOOKUP_COST_IN_SCANNED_ROWS = 8;
    // The highest id bounds the number of allocations without counting them.
    const auto allocations = static_cast<std::size_t>(
        connection.execAndGet("SELECT COALESCE(MAX(id), 0) FROM allocations").getInt64());
    return wanted <= allocations / LOOKUP_COST_IN_SCANNED_ROWS;
}

}  // namespace krestal
