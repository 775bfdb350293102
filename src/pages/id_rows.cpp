/*
 * Serves any stretch of an ordered id list as table rows and finds a row's place from its row id,
 * passing only the ids of that stretch to rows_of().
 */
#include "pages/id_rows.h"

#include <algorithm>

#include "widgets/tree_rows.h"

namespace krestal {

std::vector<TableRow> IdRows::rows(std::size_t first, std::size_t count) {
    if (first >= ids_.size()) return {};
    // With 10 ids, first 8 and count 5, end is 10 and two rows are asked for.
    const std::size_t end = std::min(ids_.size(), first + count);
    return rows_of(std::vector<Id>(ids_.begin() + static_cast<std::ptrdiff_t>(first),
                                   ids_.begin() + static_cast<std::ptrdiff_t>(end)));
}

std::optional<std::size_t> IdRows::index_of(const std::string& id) const {
    const std::optional<Id> wanted = id_of_row(id);
    if (!wanted) return std::nullopt;
    const auto found = std::find(ids_.begin(), ids_.end(), *wanted);
    if (found == ids_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - ids_.begin());
}

}  // namespace krestal
