#pragma once

#include <string>

namespace krestal {

// What the cells of a column hold, for files that keep the type of a value.
enum class ColumnKind {
    text,   // names, descriptions and the program's labels
    date,   // YYYY-MM-DD
    money,  // an amount formatted with its currency code, as "1 234,56 EUR"
};

// One column of a table: key, heading, initial width in pixels, anchor of the
// cells, and what the cells hold.
struct ColumnSpec {
    std::string key;
    std::string heading;
    int width = 100;
    std::string anchor = "w";
    ColumnKind kind = ColumnKind::text;
    bool operator==(const ColumnSpec&) const = default;
};

}  // namespace krestal
