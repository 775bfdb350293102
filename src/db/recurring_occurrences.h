#pragma once

#include <SQLiteCpp/Database.h>

#include <map>
#include <optional>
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

// When an obligation recurs: the part of it an edit may change.
struct Schedule {
    std::string first_date;
    int every_months = 1;
    std::optional<std::string> last_date;
};

// What of each obligation is booked or skipped, and which dates of a schedule
// that leaves open. Each booked or skipped occurrence stands for one period:
// in a monthly schedule for its calendar month, in a longer one for the
// schedule's date nearest to it, less than a period away. So a date moved by
// an edit of the schedule is not its period again.
class SettledOccurrences {
  public:
    explicit SettledOccurrences(SQLite::Database& connection);
    // The schedule's dates up to `up_to` that nothing booked or skipped stands for.
    std::vector<std::string> open_dates(Id recurring_id, const Schedule& schedule,
                                        std::string_view up_to) const;
    // The latest booked or skipped date of the obligation, empty when none.
    std::string latest(Id recurring_id) const;

  private:
    std::map<Id, std::vector<std::string>> dates_;  // ascending
};

// Records what became of an occurrence: booked as `item_id`, or skipped
// (with the program's reason, when the program skipped it).
void record_occurrence(SQLite::Database& connection, Id recurring_id,
                       std::string_view occurrence_date, std::optional<Id> item_id,
                       std::optional<std::string> note = std::nullopt);

// After an edit of the schedule, the dates before the latest booked or
// skipped occurrence that were not open before the edit (a first date moved
// back, say) are passed over; those that stand for a period left unpaid
// before the edit stay open, on their new dates.
void pass_over_new_earlier_dates(SQLite::Database& connection, Id recurring_id,
                                 const Schedule& before, const Schedule& after);

// A new obligation's occurrences before `before`, paid before the program.
void mark_paid_before(SQLite::Database& connection, Id recurring_id, const RecurringInput& schedule,
                      std::string_view before);

}  // namespace krestal
