#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krestal {

// The periods an obligation may recur by, in months.
inline constexpr int RECURRENCE_PERIODS[] = {1, 2, 3, 6, 12};

bool is_recurrence_period(int every_months);

// The dates of an obligation's occurrences from `first_date` on, every
// `every_months` months, up to `up_to` and `last_date` (both inclusive, the
// last one optional), as YYYY-MM-DD. An occurrence falls on the day of month
// of the first date, or on the month's last day when the month is shorter:
// 31 January, then 28 or 29 February, then 31 March.
std::vector<std::string> occurrence_dates(std::string_view first_date, int every_months,
                                          const std::optional<std::string>& last_date,
                                          std::string_view up_to);

// Whether `date` is one of the obligation's occurrences.
bool is_occurrence_date(std::string_view first_date, int every_months,
                        const std::optional<std::string>& last_date, std::string_view date);

}  // namespace krestal
