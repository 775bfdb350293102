/*
 * Serves table rows from a vector held in memory, with a map from id to index so that finding or
 * replacing a row needs no search through the list.
 */
#include "widgets/row_source.h"

#include <algorithm>
#include <utility>

namespace krestal {

ListedRows::ListedRows(std::vector<TableRow> rows) : rows_(std::move(rows)) {
    position_.reserve(rows_.size());
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        // emplace keeps the first index when an id occurs twice.
        position_.emplace(rows_[index].id, index);
    }
}

std::vector<TableRow> ListedRows::rows(std::size_t first, std::size_t count) {
    if (first >= rows_.size()) return {};
    const std::size_t end = std::min(rows_.size(), first + count);
    return {rows_.begin() + static_cast<std::ptrdiff_t>(first),
            rows_.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::optional<std::size_t> ListedRows::index_of(const std::string& id) const {
    const auto found = position_.find(id);
    if (found == position_.end()) return std::nullopt;
    return found->second;
}

bool ListedRows::replace(const TableRow& row) {
    const std::optional<std::size_t> index = index_of(row.id);
    // The id is unchanged, so position_ stays right; an unlisted id changes nothing.
    if (index) rows_[*index] = row;
    return true;
}

}  // namespace krestal
