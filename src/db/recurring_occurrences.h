#pragma once

#include <SQLiteCpp/Database.h>

#include <string_view>
#include <vector>

#include "db/records.h"

namespace krestal {

// The pending occurrences up to `date_to`, read on the caller's connection so
// that the projection sees them in the same snapshot as the items.
std::vector<PendingOccurrence> pending_occurrences_on(SQLite::Database& connection,
                                                      std::string_view date_to);

}  // namespace krestal
