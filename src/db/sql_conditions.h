#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krestal {

// " WHERE a AND b ..." from fixed SQL conditions, or nothing when there are
// none; a list query adds only the conditions of the filters it was given, so
// the planner sees plain comparisons it can serve from an index.
inline std::string where_clause(const std::vector<std::string_view>& conditions) {
    std::string text;
    for (std::string_view condition : conditions) {
        text += text.empty() ? " WHERE " : " AND ";
        text += condition;
    }
    return text;
}

}  // namespace krestal
