/*
 * Checks the clock's current date, its fixed variant for a chosen day, and the conversion of
 * timestamps with an offset into local day and minute. The conversion depends on the process's
 * time zone, so those tests set one before calling it. Bad input is handled in two ways: fixing a
 * clock throws, while the conversion returns no value.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/time_zone.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::ScopedTimeZone;

struct Reading {
    std::string zone;  // POSIX form: the name, then hours west of UTC
    std::string timestamp;
    std::optional<std::string> shown;
};

TEST(Clock, ReadsTheLocalDateUnlessItIsFixed) {
    const std::string today = platform::Clock().today();
    // The date changes daily, so its form is tested instead: ten characters that survive parsing
    // and formatting unchanged.
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(format_iso_date(parse_iso_date(today)), today);

    EXPECT_EQ(platform::Clock::fixed_at("2024-02-29").today(), "2024-02-29");
    EXPECT_EQ(platform::Clock::fixed_at(" 2031-12-31 ").today(), "2031-12-31");
}

TEST(Clock, FixesOnlyARealDay) {
    // 2023 is not a leap year, so its 29 February is refused though it is well formed.
    for (const char* text : {"", "2023-02-29", "29.02.2024", "2024-2-29", "днес"}) {
        EXPECT_THROW(platform::Clock::fixed_at(text), ValidationError) << text;
    }
}

TEST(LocalMinuteOf, ShowsTheMomentInTheLocalZoneToTheMinute) {
    // POSIX zones reverse the usual sign: EET-2 is two hours ahead of UTC and EST5 five behind. So
    // 02:05Z on 1 March becomes 21:05 on 28 February, and 01:02 at +05:30 is 19:32 UTC the day
    // before. Seconds are cut, not rounded, as 14:18:59 shows. The summer rule adds an hour in
    // July, giving 12:00 from 09:00 UTC, but not in January.
    const std::vector<Reading> readings = {
        {"UTC0", "2026-12-15T12:18:25+00:00", "15.12.2026 12:18"},
        {"EET-2", "2026-12-15T12:18:25+00:00", "15.12.2026 14:18"},
        {"EET-2", "2026-12-15T14:18:59+02:00", "15.12.2026 14:18"},
        {"UTC0", "2026-12-15T14:18:25+02:00", "15.12.2026 12:18"},
        {"EST5", "2026-03-01T02:05:00Z", "28.02.2026 21:05"},
        {"UTC0", "2026-12-31T23:30:00-01:00", "01.01.2027 00:30"},
        {"UTC0", "2028-02-29T01:02:03.250+05:30", "28.02.2028 19:32"},
        {"UTC0", "2026-01-05T03:04:05+00:00", "05.01.2026 03:04"},
#ifndef _WIN32  // daylight saving rules in TZ are the C library's of Linux
        // The offset in force at the moment shown, not the one in force now.
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2026-07-01T09:00:00+00:00", "01.07.2026 12:00"},
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2026-01-01T09:00:00+00:00", "01.01.2026 11:00"},
#endif
    };
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.zone + " " + reading.timestamp);
        ScopedTimeZone zone(reading.zone);
        EXPECT_EQ(platform::local_minute_of(reading.timestamp), reading.shown);
    }
}

TEST(LocalMinuteOf, AnythingButAMomentWithItsOffsetIsNone) {
    ScopedTimeZone zone("UTC0");
    // A time without an offset is refused rather than taken as local. The trailing space also
    // counts as a fault, although fixed_at trims its text, and so does the full-width digit in the
    // last string.
    for (const std::string text : {
             "",
             "неизвестна дата",
             "2026-12-15",
             "2026-12-15T12:18:25",
             "2026-12-15 12:18:25+00:00",
             "2026-12-15T12:18+00:00",
             "2026-13-15T12:18:25+00:00",
             "2026-02-29T12:18:25+00:00",
             "2026-12-15T24:00:00+00:00",
             "2026-12-15T12:60:00+00:00",
             "2026-12-15T12:18:25+0200",
             "2026-12-15T12:18:25+24:00",
             "2026-12-15T12:18:25.+00:00",
             "2026-12-15T12:18:25+00:00 ",
             "２026-12-15T12:18:25+00:00",
         }) {
        EXPECT_EQ(platform::local_minute_of(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace krestal
