#pragma once

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "utils/errors.h"
#include "utils/money.h"

namespace krestal {

// What the user is told when another connection holds the file beyond the
// busy time-out.
inline constexpr const char* DATABASE_IN_USE =
    "Базата се използва от друга програма. Затворете я и опитайте отново.";

// The ConstraintError for a constraint failure of the engine: its text, and
// which rule it was, read from the extended result code and from the columns
// the text names ("UNIQUE constraint failed: accounts.name").
ConstraintError constraint_error_of(const SQLite::Exception& error);

// What the user is told of a database file SQLite cannot read, and what to do.
std::string damaged_file_message(const std::filesystem::path& file);

// Whether the engine refused to form a sum that leaves 64 bits.
bool is_sum_overflow(const SQLite::Exception& error);

// Throws the program's failure for an engine failure on the database `file`,
// or rethrows the engine's own; call it only while handling `error`.
[[noreturn]] void throw_translated(const SQLite::Exception& error,
                                   const std::filesystem::path& file);

// The one place where SQLite's failures become the program's: a refused
// constraint a ConstraintError; a sum that leaves 64 bits (a file written by
// other means), a file that another connection holds, a damaged file or one
// that cannot be opened a StateError in Bulgarian; every other failure passes
// unchanged.
template <class Work>
auto with_translated_errors(const std::filesystem::path& file, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const SQLite::Exception& error) {
        throw_translated(error, file);
    }
}

}  // namespace krestal
