#include "db/sql_functions.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "utils/letter_case.h"

namespace krestal {

namespace {

void lower_case_function(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const int bytes = sqlite3_value_bytes(arguments[0]);
    const std::string lower = lower_case(std::string_view(text, static_cast<std::size_t>(bytes)));
    sqlite3_result_text(context, lower.data(), static_cast<int>(lower.size()), SQLITE_TRANSIENT);
}

}  // namespace

void add_sql_functions(SQLite::Database& connection) {
    const int result =
        sqlite3_create_function_v2(connection.getHandle(), "lower_case", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   lower_case_function, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) throw SQLite::Exception(connection.getHandle(), result);
}

}  // namespace krestal
