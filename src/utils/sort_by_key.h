#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace krestal {

// Sorts `records` by their keys and moves each record once into its place. A
// record of a score of strings costs far more to move than its key costs to
// compare, and a sort moves each element many times. `key_of` may return views
// into the record: they are read only before any record moves.
template <typename Record, typename KeyOf, typename Less>
void sort_by_key(std::vector<Record>& records, KeyOf key_of, Less less) {
    using Key = decltype(key_of(records.front()));
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) keys.emplace_back(key_of(records[i]), i);
    std::sort(keys.begin(), keys.end(), [&less](const auto& left, const auto& right) {
        return less(left.first, right.first);
    });
    std::vector<Record> sorted;
    sorted.reserve(records.size());
    for (const auto& key : keys) sorted.push_back(std::move(records[key.second]));
    records = std::move(sorted);
}

}  // namespace krestal
