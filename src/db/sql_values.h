#pragma once

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>

#include "db/records.h"

namespace krestal {

// A column that may be NULL.
inline std::optional<std::string> optional_text(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

inline std::optional<std::int64_t> optional_integer(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getInt64();
}

// A stored code as its type; the table's CHECK rules admit only known numbers.
template <class Code>
Code code_of(const SQLite::Column& column) {
    return static_cast<Code>(column.getInt64());
}

// Binds the value, or NULL when it is absent; `slot` is a position or a ":name".
template <class Slot, class Value>
void bind_optional(SQLite::Statement& statement, Slot slot, const std::optional<Value>& value) {
    if (value) {
        statement.bind(slot, *value);
    } else {
        statement.bind(slot);
    }
}

// An id of 0 means "none", like an absent one.
inline std::optional<Id> given_id(std::optional<Id> id) {
    if (id && *id != 0) return id;
    return std::nullopt;
}

}  // namespace krestal
