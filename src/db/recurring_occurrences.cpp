/*
 * Keeps track of which periods of an obligation are booked or skipped and which are still open.
 * SettledOccurrences loads the stored dates once and matches them against a computed schedule, by
 * period and not by exact date. When a schedule is edited, the open dates of the old and the new
 * one are compared and those that are new are recorded as skipped. The Database methods at the end
 * list the skipped occurrences, restore one by deleting its row, and find the occurrence an item
 * was booked for.
 */
#include "db/recurring_occurrences.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

#include "db/database_access.h"
#include "db/sql_values.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/recurrence.h"
#include "utils/text.h"

namespace krestal {

namespace {

// These two texts are stored in the note column as the reason for a skip the program made itself.
// Rows already written keep the old wording if a text changes here.
constexpr const char* PAID_BEFORE_PROGRAM = "преди програмата";
constexpr const char* SCHEDULE_CHANGED = "при промяна на графика";

// Stored dates are YYYY-MM-DD: the month is read from the text, no calendar needed.
int month_index(std::string_view date) {
    const auto digits = [&date](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t index = from; index < from + count && index < date.size(); ++index) {
            value = value * 10 + (date[index] - '0');
        }
        return value;
    };
    // Months are numbered without a gap at the turn of the year: 2023-12 gives 24288 and 2024-01
    // gives 24289, so a plain difference counts calendar months.
    return digits(0, 4) * 12 + digits(5, 2);
}

int days_apart(std::string_view left, std::string_view right) {
    return std::abs(static_cast<int>(
        (std::chrono::sys_days(parse_iso_date(left)) - std::chrono::sys_days(parse_iso_date(right)))
            .count()));
}

// Of `dates`, the index of the one nearest to `date` that is less than
// `months` months from it (by calendar month), if any; ties go to the earlier.
std::optional<std::size_t> nearest_within(const std::vector<std::string>& dates,
                                          const std::string& date, int months,
                                          const std::vector<bool>& taken = {}) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        // `taken` may be shorter than `dates` or left out; dates without an entry count as free.
        if (i < taken.size() && taken[i]) continue;
        // With a quarterly schedule on 2024-01-15 and 2024-04-15, a payment done on 2024-03-10 is
        // within three months of both. It is 55 days from the first and 36 from the second, so
        // April is chosen.
        if (std::abs(month_index(dates[i]) - month_index(date)) >= months) continue;
        if (!best || days_apart(dates[i], date) < days_apart(dates[*best], date)) best = i;
    }
    return best;
}

// A date past every schedule date less than a period after `date`.
std::string one_period_after(const std::string& date, int every_months) {
    return add_days(date, 31 * every_months);
}

}  // namespace

// The ORDER BY is what makes each list ascending, and latest and open_dates take the last element
// as the latest date. The object does not see rows recorded after it was built.
SettledOccurrences::SettledOccurrences(SQLite::Database& connection) {
    SQLite::Statement query(connection,
                            "SELECT recurring_id, occurrence_date FROM recurring_occurrences "
                            "ORDER BY recurring_id, occurrence_date");
    while (query.executeStep()) {
        dates_[query.getColumn(0).getInt64()].push_back(query.getColumn(1).getString());
    }
}

std::string SettledOccurrences::latest(Id recurring_id) const {
    const auto found = dates_.find(recurring_id);
    // A list in the map comes into being with its first date, so back() has an element to return.
    return found == dates_.end() ? std::string() : found->second.back();
}

std::vector<std::string> SettledOccurrences::open_dates(Id recurring_id, const Schedule& schedule,
                                                        std::string_view up_to) const {
    const auto found = dates_.find(recurring_id);
    const std::vector<std::string> no_dates;
    const std::vector<std::string>& settled = found == dates_.end() ? no_dates : found->second;
    // Far enough to hold the schedule's date nearest to the latest done.
    std::string reach(up_to);
    // Take the quarterly case above with `up_to` at 2024-03-31. Without the longer reach,
    // 2024-04-15 would not be generated, and the payment of 2024-03-10 would wrongly cover
    // January. Adding 93 days reaches 2024-06-11, so April is there to be matched.
    if (!settled.empty())
        reach = std::max(reach, one_period_after(settled.back(), schedule.every_months));
    std::vector<std::string> dates =
        occurrence_dates(schedule.first_date, schedule.every_months, schedule.last_date, reach);
    std::vector<bool> covered(dates.size(), false);
    // A monthly schedule moved from the 5th to the 20th keeps its paid months: 2024-03-05 done
    // covers 2024-03-20.
    if (schedule.every_months == 1) {
        std::set<int> done_months;
        for (const std::string& done : settled) done_months.insert(month_index(done));
        for (std::size_t i = 0; i < dates.size(); ++i) {
            covered[i] = done_months.contains(month_index(dates[i]));
        }
    } else {
        // Each settled date covers at most one schedule date. Two that are nearest to the same one
        // cover it together and do not push on to a neighbour.
        for (const std::string& done : settled) {
            if (const auto nearest = nearest_within(dates, done, schedule.every_months)) {
                covered[*nearest] = true;
            }
        }
    }
    std::vector<std::string> open;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        // Dates past `up_to` were generated for the matching alone and are dropped here.
        if (!covered[i] && dates[i] <= up_to) open.push_back(std::move(dates[i]));
    }
    return open;
}

void record_occurrence(SQLite::Database& connection, Id recurring_id,
                       std::string_view occurrence_date, std::optional<Id> item_id,
                       std::optional<std::string> note) {
    SQLite::Statement insert(connection,
                             "INSERT INTO recurring_occurrences "
                             "(recurring_id, occurrence_date, item_id, is_skipped, note) "
                             "VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, recurring_id);
    insert.bind(2, std::string(occurrence_date));
    bind_optional(insert, 3, item_id);
    // The flag is derived from the item id, so a row cannot be both booked and skipped.
    insert.bind(4, item_id ? 0 : 1);
    bind_optional(insert, 5, note);
    insert.exec();
}

void pass_over_new_earlier_dates(SQLite::Database& connection, Id recurring_id,
                                 const Schedule& before, const Schedule& after) {
    const SettledOccurrences settled(connection);
    const std::string latest = settled.latest(recurring_id);
    // With nothing settled there is no point in the past to protect, so all dates of the new
    // schedule stay open.
    if (latest.empty()) return;
    // The periods left unpaid under the old schedule. A new date may stay open only by standing
    // for one of these.
    const std::vector<std::string> unpaid = settled.open_dates(recurring_id, before, latest);
    // The longer of the two periods, so that dates still find each other when the period itself
    // was changed.
    const int reach = std::max(before.every_months, after.every_months);
    std::vector<bool> kept(unpaid.size(), false);
    // The list is complete before the body records anything, so the new rows do not affect the
    // matching.
    for (const std::string& date : settled.open_dates(recurring_id, after, latest)) {
        if (const auto same = nearest_within(unpaid, date, reach, kept)) {
            // An old period can be claimed once. Say a quarterly schedule from 2024-01-15, with
            // April done and January unpaid, becomes monthly: 2024-01-15 stays open, while
            // 2024-02-15 and 2024-03-15 are recorded as skipped.
            kept[*same] = true;
            continue;
        }
        record_occurrence(connection, recurring_id, date, std::nullopt, SCHEDULE_CHANGED);
    }
}

void mark_paid_before(SQLite::Database& connection, Id recurring_id, const RecurringInput& schedule,
                      std::string_view before) {
    // The day before is the limit, so an occurrence on `before` itself stays open. For a monthly
    // schedule from 2024-01-10 and a `before` of 2024-03-10, January and February are recorded.
    // Existing rows are not looked at, so this is for an obligation that has none yet.
    for (const std::string& date : occurrence_dates(schedule.first_date, schedule.every_months,
                                                    schedule.last_date, add_days(before, -1))) {
        record_occurrence(connection, recurring_id, date, std::nullopt, PAID_BEFORE_PROGRAM);
    }
}

// Skips of inactive obligations are left out. Amount, description and due date come from the
// obligation as it is now, not as it was when the date was skipped.
std::vector<PendingOccurrence> Database::skipped_occurrences() const {
    return read([](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                "SELECT o.recurring_id, o.occurrence_date, o.note, r.item_type, "
                                "r.gross_amount_minor, r.description, cp.name, r.due_days "
                                "FROM recurring_occurrences o "
                                "JOIN recurring_items r ON r.id = o.recurring_id "
                                "LEFT JOIN counterparties cp ON cp.id = r.counterparty_id "
                                "WHERE o.is_skipped = 1 AND r.is_active = 1 "
                                "ORDER BY o.occurrence_date, o.recurring_id");
        std::vector<PendingOccurrence> skipped;
        while (query.executeStep()) {
            PendingOccurrence occurrence;
            occurrence.recurring_id = query.getColumn(0).getInt64();
            occurrence.occurrence_date = query.getColumn(1).getString();
            occurrence.note = optional_text(query.getColumn(2));
            occurrence.item_type = code_of<ItemType>(query.getColumn(3));
            occurrence.gross_amount_minor = query.getColumn(4).getInt64();
            occurrence.description = query.getColumn(5).getString();
            occurrence.counterparty_name = optional_text(query.getColumn(6));
            occurrence.due_date = add_days(occurrence.occurrence_date, query.getColumn(7).getInt());
            occurrence.display_name = has_text(occurrence.counterparty_name)
                                          ? *occurrence.counterparty_name
                                          : occurrence.description;
            occurrence.skipped = true;
            skipped.push_back(std::move(occurrence));
        }
        return skipped;
    });
}

// Deleting the row is enough to bring the payment back, since open dates are worked out from the
// rows that remain.
void Database::restore_occurrence(Id recurring_id, std::string_view occurrence_date) const {
    transaction([&](SQLite::Database& connection) {
        SQLite::Statement found(connection,
                                "SELECT is_skipped FROM recurring_occurrences "
                                "WHERE recurring_id = ? AND occurrence_date = ?");
        found.bind(1, recurring_id);
        found.bind(2, std::string(occurrence_date));
        if (!found.executeStep()) throw ValidationError("Това плащане не е пропуснато.");
        // A booked row is refused because its cash item still exists; removing the row would offer
        // the same payment for booking again.
        if (found.getColumn(0).getInt() == 0) {
            throw ValidationError(
                "Това плащане е осчетоводено. Анулирайте позицията му, за да го върнете.");
        }
        SQLite::Statement remove(connection,
                                 "DELETE FROM recurring_occurrences "
                                 "WHERE recurring_id = ? AND occurrence_date = ?");
        remove.bind(1, recurring_id);
        remove.bind(2, std::string(occurrence_date));
        remove.exec();
    });
}

// Returns an empty result for an item that was not booked from a recurring obligation.
std::optional<OccurrenceOfItem> Database::occurrence_of_item(Id item_id) const {
    return read([&](SQLite::Database& connection) -> std::optional<OccurrenceOfItem> {
        SQLite::Statement query(connection,
                                "SELECT o.recurring_id, r.description, o.occurrence_date "
                                "FROM recurring_occurrences o "
                                "JOIN recurring_items r ON r.id = o.recurring_id "
                                "WHERE o.item_id = ?");
        query.bind(1, item_id);
        if (!query.executeStep()) return std::nullopt;
        return OccurrenceOfItem{query.getColumn(0).getInt64(), query.getColumn(1).getString(),
                                query.getColumn(2).getString()};
    });
}

}  // namespace krestal
