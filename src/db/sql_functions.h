#pragma once

#include <SQLiteCpp/Database.h>

namespace krestal {

// Adds the program's own SQL functions to a connection; they live with the
// connection and never enter the file, so any SQLite tool still opens it:
//   lower_case(text)              the text's lower-case form in every script
//   contains_lower(text, needle)  1 when that form holds the needle, given in
//                                 lower case; 0 for a NULL text
void add_sql_functions(SQLite::Database& connection);

}  // namespace krestal
