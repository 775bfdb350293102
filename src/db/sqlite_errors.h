#pragma once

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include "utils/errors.h"
#include "utils/money.h"

namespace krestal {

// The ConstraintError for a constraint failure of the engine: its text, and
// which rule it was, read from the extended result code and from the columns
// the text names ("UNIQUE constraint failed: accounts.name").
ConstraintError constraint_error_of(const SQLite::Exception& error);

// Whether the engine refused to form a sum that leaves 64 bits.
bool is_sum_overflow(const SQLite::Exception& error);

// The one place where SQLite's failures become the program's: a refused
// constraint a ConstraintError, a sum that leaves 64 bits (a file written by
// other means) a StateError; every other failure passes unchanged.
template <class Work>
auto with_translated_errors(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const SQLite::Exception& error) {
        if ((error.getErrorCode() & 0xFF) == SQLITE_CONSTRAINT) throw constraint_error_of(error);
        if (is_sum_overflow(error)) throw StateError(SUM_TOO_LARGE);
        throw;
    }
}

}  // namespace krestal
