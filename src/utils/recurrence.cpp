/*
 * Works out the dates of a recurring obligation by counting whole periods from its first date. The
 * list is built in ascending order up to the earlier of two end dates, and the membership test
 * builds the same list and looks at its end.
 */
#include "utils/recurrence.h"

#include <algorithm>
#include <chrono>

#include "utils/dates.h"

namespace krestal {

namespace {

using std::chrono::day;
using std::chrono::months;
using std::chrono::year_month_day;
using std::chrono::year_month_day_last;

// The n-th occurrence: n periods after the first month, on the first date's
// day of month or on the month's last day when the month is shorter.
year_month_day nth_occurrence(const year_month_day& first, int every_months, int n) {
    // Counted from the first month, not the previous date, so a shortened day does not carry over:
    // from 31 January, n = 2 by one month gives 31 March.
    const std::chrono::year_month month =
        std::chrono::year_month(first.year(), first.month()) + months(every_months * n);
    const day last_day =
        year_month_day_last(month.year(), std::chrono::month_day_last(month.month())).day();
    return year_month_day(month.year(), month.month(), std::min(first.day(), last_day));
}

}  // namespace

bool is_recurrence_period(int every_months) {
    return std::find(std::begin(RECURRENCE_PERIODS), std::end(RECURRENCE_PERIODS), every_months) !=
           std::end(RECURRENCE_PERIODS);
}

std::vector<std::string> occurrence_dates(std::string_view first_date, int every_months,
                                          const std::optional<std::string>& last_date,
                                          std::string_view up_to) {
    std::vector<std::string> dates;
    // A period of 0 would repeat one date and never end the loop below.
    if (!is_recurrence_period(every_months)) return dates;
    const year_month_day first = parse_iso_date(first_date);
    std::string end(up_to);
    // YYYY-MM-DD texts compare as dates do.
    if (last_date && *last_date < end) end = *last_date;
    for (int n = 0;; ++n) {
        std::string date = format_iso_date(nth_occurrence(first, every_months, n));
        if (date > end) break;
        dates.push_back(std::move(date));
    }
    return dates;
}

bool is_occurrence_date(std::string_view first_date, int every_months,
                        const std::optional<std::string>& last_date, std::string_view date) {
    const std::vector<std::string> dates =
        occurrence_dates(first_date, every_months, last_date, date);
    // The list stops at `date`, so only its last entry can equal it.
    return !dates.empty() && dates.back() == date;
}

}  // namespace krestal
