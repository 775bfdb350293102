/*
 * Pins down how dates are read, written and moved by days. The strict ISO parser is tested from
 * both sides, with texts it must accept and texts it must refuse with one exact message, and the
 * day arithmetic is tested across month, year and leap-day boundaries. The last part covers the
 * looser reader for dates typed by people, which answers a bad text with an empty optional where
 * the strict one throws.
 */
#include "utils/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using namespace std::chrono;

constexpr const char* DATE_MESSAGE = "Датата трябва да бъде във формат ГГГГ-ММ-ДД.";

struct AcceptedDate {
    std::string text;
    year_month_day date;
};

class ParseIsoDateAccepts : public ::testing::TestWithParam<AcceptedDate> {};

// The parsed value is compared as a calendar date, so blanks around the text must leave no trace
// in it.
TEST_P(ParseIsoDateAccepts, ARealDay) {
    EXPECT_EQ(parse_iso_date(GetParam().text), GetParam().date) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ParseIsoDateAccepts,
    ::testing::Values(AcceptedDate{"2024-03-15", 2024y / March / 15},
                      AcceptedDate{"  2024-03-15\t", 2024y / March / 15},
                      AcceptedDate{"\u00A02024-03-15\u3000", 2024y / March / 15},
                      AcceptedDate{"2024-02-29", 2024y / February / 29},  // leap year
                      AcceptedDate{"2000-02-29", 2000y / February / 29},  // divisible by 400
                      AcceptedDate{"0001-01-01", 1y / January / 1},
                      AcceptedDate{"9999-12-31", 9999y / December / 31}));

class ParseIsoDateRefuses : public ::testing::TestWithParam<std::string> {};

// An exception of another type is not caught here and fails the test through the framework.
TEST_P(ParseIsoDateRefuses, WithTheFormatMessage) {
    try {
        parse_iso_date(GetParam());
        FAIL() << "accepted: " << GetParam();
    } catch (const ValidationError& error) {
        // Both sides are C strings, so STREQ is needed to compare the text; EXPECT_EQ would
        // compare the pointers.
        EXPECT_STREQ(error.what(), DATE_MESSAGE);
    }
}

// Blanks inside the date are refused although those around it are not. Year 0000 is refused too,
// even though std::chrono regards it as a valid year, and a sign may not stand in for a digit.
INSTANTIATE_TEST_SUITE_P(Texts, ParseIsoDateRefuses,
                         ::testing::Values("", "   ", "2024-3-15", "2024-03-5", "24-03-15",
                                           "2024-03-150",
                                           "2023-02-29",  // not a leap year
                                           "1900-02-29",  // century, not divisible by 400
                                           "2024-02-30", "2024-04-31", "2024-13-01", "2024-00-10",
                                           "2024-01-00", "0000-01-01", "2024/03/15", "2024.03.15",
                                           "2024-03/15", "20240315", "2024-03-15T10:00",
                                           "2024 -03-15", "2024- 03-15", "+024-03-15", "2024-0a-15",
                                           "2024-03-1\u0665",  // an Arabic-Indic five
                                           "\uFF12\uFF10\uFF12\uFF14-03-15",  // full-width digits
                                           "2024\u201103-15"));               // non-breaking hyphen

// The year is padded to four digits as well, which keeps text order equal to calendar order.
TEST(FormatIsoDate, PadsMonthAndDay) {
    EXPECT_EQ(format_iso_date(2024y / March / 5), "2024-03-05");
    EXPECT_EQ(format_iso_date(5y / January / 9), "0005-01-09");
}

struct DayStep {
    std::string from;
    int days;
    std::string to;
};

class AddDays : public ::testing::TestWithParam<DayStep> {};

TEST_P(AddDays, CrossesCalendarBoundaries) {
    EXPECT_EQ(add_days(GetParam().from, GetParam().days), GetParam().to)
        << GetParam().from << " + " << GetParam().days;
}

// The leap year 2024 needs 366 days to reach the next January 1, while 2023 needs 365. From
// 2024-12-15, 16 days lead to December 31 and the other 14 to January 14. The last case shows that
// the result comes back without the blanks of the input.
INSTANTIATE_TEST_SUITE_P(
    Steps, AddDays,
    ::testing::Values(
        DayStep{"2024-03-15", 0, "2024-03-15"}, DayStep{"2024-01-31", 1, "2024-02-01"},
        DayStep{"2024-04-30", 1, "2024-05-01"}, DayStep{"2024-03-01", -1, "2024-02-29"},
        DayStep{"2023-03-01", -1, "2023-02-28"}, DayStep{"2024-02-28", 1, "2024-02-29"},
        DayStep{"2023-02-28", 1, "2023-03-01"}, DayStep{"2023-12-31", 1, "2024-01-01"},
        DayStep{"2024-01-01", -1, "2023-12-31"}, DayStep{"2024-01-01", 366, "2025-01-01"},
        DayStep{"2023-01-01", 365, "2024-01-01"}, DayStep{"2024-12-15", 30, "2025-01-14"},
        DayStep{" 2024-12-31 ", 1, "2025-01-01"}));

// The parameterized tests run as the suite Steps/AddDays, so these plain tests can share the name
// without mixing fixtures in one suite.
TEST(AddDays, RefusesAnInvalidDate) {
    EXPECT_THROW(add_days("2023-02-29", 1), ValidationError);
}

TEST(AddDays, StepsFromTodayAndBack) {
    // Read once, so midnight passing during the test cannot change the outcome.
    std::string today = platform::Clock().today();
    std::string tomorrow = add_days(today, 1);
    EXPECT_GT(tomorrow, today);
    EXPECT_EQ(add_days(tomorrow, -1), today);
    EXPECT_LT(add_days(today, -1), today);
}

}  // namespace
}  // namespace krestal

namespace krestal {
namespace {

TEST(TypedDateToIso, ReadsTheWaysPeopleWriteADay) {
    struct Case {
        const char* typed;
        std::optional<std::string> iso;
    };
    // Day and month may have one digit or two, but not three, and the separator is a dot unless
    // the whole text is already in ISO form.
    const Case cases[] = {
        {"15.12.2026", "2026-12-15"},  {"5.3.2026", "2026-03-05"},
        {" 05.3.2026 ", "2026-03-05"}, {"29.02.2024", "2024-02-29"},
        {"2026-12-15", "2026-12-15"},  {"29.02.2025", std::nullopt},  // not a leap year
        {"32.01.2026", std::nullopt},  {"15.13.2026", std::nullopt},
        {"15.12.26", std::nullopt},  // the year is written whole
        {"015.12.2026", std::nullopt}, {"15..2026", std::nullopt},
        {"15.12.2026.", std::nullopt}, {"15/12/2026", std::nullopt},
        {"1ф.12.2026", std::nullopt},  {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(typed_date_to_iso(c.typed), c.iso) << c.typed;
}

}  // namespace
}  // namespace krestal
