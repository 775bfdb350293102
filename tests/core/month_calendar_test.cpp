/*
 * Checks month grids, month shifting and date parsing against fixed tables. The grid cases run as
 * a parameterised suite, one test per month, while the other two tests loop over an array.
 * Expected weeks are written out by hand and month lengths come from std::chrono, so neither rests
 * on the code under test.
 */
#include "widgets/month_calendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace krestal {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// A cell of 0 lies outside the month: June 2025 starts on a Sunday, so its first week is six zeros
// and then 1.
struct MonthCase {
    int year;
    int month;
    CalendarWeek first_week;
    CalendarWeek last_week;
    std::size_t week_count;
};

class MonthWeeks : public ::testing::TestWithParam<MonthCase> {};

TEST_P(MonthWeeks, StartOnMondayAndHoldEveryDayOnce) {
    const MonthCase& c = GetParam();
    const auto weeks = month_weeks(c.year, c.month);
    // Stops here on a wrong count, since front() and back() are undefined on an empty vector.
    ASSERT_EQ(weeks.size(), c.week_count);
    EXPECT_EQ(weeks.front(), c.first_week);
    EXPECT_EQ(weeks.back(), c.last_week);
    int expected = 1;
    for (const CalendarWeek& week : weeks) {
        for (int cell : week) {
            if (cell != 0) {
                // The counter moves on non-zero cells alone, so a skipped or repeated day breaks
                // the comparison.
                EXPECT_EQ(cell, expected++);
            }
        }
    }
    const unsigned length = static_cast<unsigned>(
        (year{c.year} / month{static_cast<unsigned>(c.month)} / std::chrono::last).day());
    // The counter ends one past the last day: 30 for February 2024, which gives 29.
    EXPECT_EQ(expected - 1, static_cast<int>(length));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MonthWeeks,
    ::testing::Values(
        // 1 February 2024 is a Thursday; a leap February.
        MonthCase{2024, 2, {0, 0, 0, 1, 2, 3, 4}, {26, 27, 28, 29, 0, 0, 0}, 5},
        // June 2025 begins on a Sunday: six weeks.
        MonthCase{2025, 6, {0, 0, 0, 0, 0, 0, 1}, {30, 0, 0, 0, 0, 0, 0}, 6},
        // February 2021 begins on a Monday and fills exactly four weeks.
        MonthCase{2021, 2, {1, 2, 3, 4, 5, 6, 7}, {22, 23, 24, 25, 26, 27, 28}, 4},
        // A common February that does not fit four weeks.
        MonthCase{2023, 2, {0, 0, 1, 2, 3, 4, 5}, {27, 28, 0, 0, 0, 0, 0}, 5},
        MonthCase{2025, 3, {0, 0, 0, 0, 0, 1, 2}, {31, 0, 0, 0, 0, 0, 0}, 6},
        MonthCase{2025, 12, {1, 2, 3, 4, 5, 6, 7}, {29, 30, 31, 0, 0, 0, 0}, 5}));

struct ShiftCase {
    YearMonth from;
    int delta;
    YearMonth to;
};

// March 2025 is month 2025 * 12 + 2 = 24302; less 15 it is 24287 = 2023 * 12 + 11, December 2023.
// Stepping back from January of year 0 must give year -1, which division rounding toward zero
// would miss.
TEST(ShiftMonth, CrossesYearsBothWays) {
    const ShiftCase cases[] = {
        {{2025, 1}, -1, {2024, 12}}, {{2025, 12}, 1, {2026, 1}},   {{2025, 6}, 1, {2025, 7}},
        {{2025, 6}, -1, {2025, 5}},  {{2025, 3}, -15, {2023, 12}}, {{2025, 3}, 22, {2027, 1}},
        {{0, 1}, -1, {-1, 12}},
    };
    for (const ShiftCase& c : cases) {
        EXPECT_EQ(shift_month(c.from.year, c.from.month, c.delta), c.to)
            << c.from.year << "-" << c.from.month << " by " << c.delta;
    }
}

// The year takes exactly four digits, the month and day one or two. 2025-02-29 has the right shape
// but names no real day, and year 0000 is refused although std::chrono can hold it.
TEST(ReadLooseDate, AcceptsOneOrTwoDigitMonthsAndDaysOfRealDates) {
    const std::pair<const char*, std::optional<year_month_day>> cases[] = {
        {"2025-03-07", year{2025} / 3 / 7},
        {"2025-3-7", year{2025} / 3 / 7},
        {"2025-12-31", year{2025} / 12 / 31},
        {"2024-2-29", year{2024} / 2 / 29},
        {"2025-02-29", std::nullopt},
        {"2025-02-30", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"2025-00-10", std::nullopt},
        {"2025-01-00", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"25-03-07", std::nullopt},
        {"02025-03-07", std::nullopt},
        {"2025-003-07", std::nullopt},
        {"2025-03-007", std::nullopt},
        {"2025/03/07", std::nullopt},
        {"2025-03-", std::nullopt},
        {"2025--07", std::nullopt},
        {"2025-03-07-", std::nullopt},
        {"2025-+3-07", std::nullopt},
        {"дата", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(read_loose_date(text), expected) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace krestal
