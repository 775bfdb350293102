#pragma once

#include <string>

namespace krestal {

// One column of a table: key, heading, initial width in pixels, anchor of the cells.
struct ColumnSpec {
    std::string key;
    std::string heading;
    int width = 100;
    std::string anchor = "w";
    bool operator==(const ColumnSpec&) const = default;
};

}  // namespace krestal
