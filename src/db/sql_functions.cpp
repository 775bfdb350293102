/*
 * Registers two text functions on an SQLite connection so that queries can fold and search text
 * through the program's own case rules. add_sql_functions has to run on each connection whose SQL
 * uses them, before such a statement is prepared.
 */
#include "db/sql_functions.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "utils/letter_case.h"

namespace krestal {

namespace {

// The order matters: sqlite3_value_text may convert the value to UTF-8, and sqlite3_value_bytes
// then gives the length of that form. The view borrows SQLite's memory and must not outlive the
// call.
std::string_view text_of(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void lower_case_function(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const std::string lower = lower_case(text_of(arguments[0]));
    // SQLITE_TRANSIENT makes SQLite copy the text, since the local string is gone on return.
    sqlite3_result_text(context, lower.data(), static_cast<int>(lower.size()), SQLITE_TRANSIENT);
}

// A search calls this for every item, so it folds into one reused buffer; a
// NULL text holds nothing.
void contains_lower_function(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const bool found = contains_ignoring_case(text_of(arguments[0]), text_of(arguments[1]));
    sqlite3_result_int(context, found ? 1 : 0);
}

void add_function(SQLite::Database& connection, const char* name, int arguments,
                  void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    // Deterministic promises equal results for equal arguments, which lets SQLite reuse a result.
    const int result =
        sqlite3_create_function_v2(connection.getHandle(), name, arguments,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   function, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) throw SQLite::Exception(connection.getHandle(), result);
}

}  // namespace

void add_sql_functions(SQLite::Database& connection) {
    add_function(connection, "lower_case", 1, lower_case_function);
    add_function(connection, "contains_lower", 2, contains_lower_function);
}

}  // namespace krestal
