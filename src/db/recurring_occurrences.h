#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/records.h"

namespace krestal {

// The pending occurrences up to `date_to`, read on the caller's connection so
// that the projection sees them in the same snapshot as the items.
std::vector<PendingOccurrence> pending_occurrences_on(SQLite::Database& connection,
                                                      std::string_view date_to);

// What of each obligation is booked or skipped: the occurrence dates, and
// their months. A month with one is done, whatever its other dates: a date
// moved within the month by an edit of the schedule is not the month again.
class SettledOccurrences {
  public:
    explicit SettledOccurrences(SQLite::Database& connection);
    bool covers(Id recurring_id, const std::string& date) const;

  private:
    std::set<std::pair<Id, std::string>> dates_;
    std::set<std::pair<Id, std::string>> months_;
};

// Records what became of an occurrence: booked as `item_id`, or skipped
// (with the program's reason, when the program skipped it).
void record_occurrence(SQLite::Database& connection, Id recurring_id,
                       std::string_view occurrence_date, std::optional<Id> item_id,
                       std::optional<std::string> note = std::nullopt);

// After the schedule of an obligation changed, the months before its latest
// booked or skipped occurrence that have none are passed over: pending
// occurrences begin after what was done, never among it.
void pass_over_earlier_months(SQLite::Database& connection, Id recurring_id,
                              const RecurringInput& schedule);

// A new obligation's occurrences before `before`, paid before the program.
void mark_paid_before(SQLite::Database& connection, Id recurring_id, const RecurringInput& schedule,
                      std::string_view before);

}  // namespace krestal
