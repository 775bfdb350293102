#pragma once

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include "utils/errors.h"

namespace krestal {

// The one place where SQLite's constraint failures become ConstraintError,
// carrying the engine's own text; every other failure passes unchanged.
template <class Work>
auto with_translated_errors(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const SQLite::Exception& error) {
        if ((error.getErrorCode() & 0xFF) == SQLITE_CONSTRAINT) throw ConstraintError(error.what());
        throw;
    }
}

}  // namespace krestal
