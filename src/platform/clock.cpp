/*
 * Reads the system clock and formats moments as local time, and turns ISO timestamps and file
 * times into local minutes for display. Timestamps are first reduced to seconds since 1970 UTC by
 * a strict parser, then converted by the system's time zone rules. Conversions of outside moments
 * give no value on failure, while readings of the present go straight to text. A Clock can instead
 * be held at one day, which then replaces the system date in today().
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "utils/dates.h"

namespace krestal::platform {

namespace {

// The two platforms take their arguments in opposite order. Both variants fill the caller's
// structure, not a static one shared between calls.
std::tm local_time(std::time_t moment) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &moment);
#else
    localtime_r(&moment, &local);
#endif
    return local;
}

// The broken-down local time of a moment, absent when the system cannot give it.
std::optional<std::tm> checked_local_time(std::time_t moment) {
    // Failure is signalled differently: a nonzero error number on Windows, a null pointer
    // elsewhere.
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &moment) != 0) return std::nullopt;
#else
    if (localtime_r(&moment, &local) == nullptr) return std::nullopt;
#endif
    return local;
}

std::tm local_now() {
    return local_time(std::time(nullptr));
}

// Minutes east of UTC at the given moment, daylight saving time included.
long utc_offset_minutes(std::time_t moment) {
#ifdef _WIN32
    std::tm utc{};
    gmtime_s(&utc, &moment);
    std::tm local = local_time(moment);
    // The local reading taken as if it were UTC, less the moment itself.
    return static_cast<long>(_mkgmtime(&local) - _mkgmtime(&utc)) / 60;
#else
    // The field holds seconds east of UTC, so 7200 gives 120 and -12600 gives -210.
    return local_time(moment).tm_gmtoff / 60;
#endif
}

// strftime returns the length without the terminator, or 0 when the text does not fit, which gives
// an empty string. The longest pattern used here yields 19 characters.
std::string format(const std::tm& moment, const char* pattern) {
    char buffer[64];
    std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &moment);
    return std::string(buffer, length);
}

// Reads `count` decimal digits at `at`, moving past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
    // The length is checked before reading, and the position moves only after the whole group has
    // been read, so a failed call leaves it where it was.
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += count;
    return value;
}

// Moves on only when the character matches, which lets the parser try an optional part and carry
// on from the same place.
bool separator(std::string_view text, std::size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected) return false;
    ++at;
    return true;
}

// The moment as seconds since 1970 UTC, read from YYYY-MM-DDTHH:MM:SS with an
// optional fraction of a second and then Z or an offset of ±HH:MM.
std::optional<long long> utc_seconds_of(std::string_view text) {
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !separator(text, at, '-')) return std::nullopt;
    const auto month = digits(text, at, 2);
    if (!month || !separator(text, at, '-')) return std::nullopt;
    const auto day = digits(text, at, 2);
    if (!day || !separator(text, at, 'T')) return std::nullopt;
    const auto hour = digits(text, at, 2);
    if (!hour || !separator(text, at, ':')) return std::nullopt;
    const auto minute = digits(text, at, 2);
    if (!minute || !separator(text, at, ':')) return std::nullopt;
    const auto second = digits(text, at, 2);
    if (!second) return std::nullopt;
    // The fraction is checked and dropped, not rounded: 12:00:00.999 counts as 12:00:00. A point
    // with no digit after it is refused.
    if (separator(text, at, '.')) {
        const std::size_t fraction_start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == fraction_start) return std::nullopt;
    }

    long long offset_seconds = 0;
    if (!separator(text, at, 'Z')) {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
        const int sign = text[at] == '-' ? -1 : 1;
        ++at;
        const auto offset_hours = digits(text, at, 2);
        if (!offset_hours || !separator(text, at, ':')) return std::nullopt;
        const auto offset_minutes = digits(text, at, 2);
        if (!offset_minutes || *offset_hours > 23 || *offset_minutes > 59) return std::nullopt;
        // An offset of +02:00 becomes 7200. It is subtracted at the end, since a local reading
        // east of UTC is ahead of it.
        offset_seconds = sign * (*offset_hours * 3600LL + *offset_minutes * 60LL);
    }
    // Text left over after the zone makes the whole timestamp invalid.
    if (at != text.size()) return std::nullopt;

    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // The calendar check refuses dates such as 30 February before they are turned into days. A
    // leap second written as 60 is refused as well.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    const long long days = std::chrono::sys_days(date).time_since_epoch().count();
    // For 1970-01-02T01:00:00+02:00 this is 86400 + 3600 - 7200 = 82800, which is 23:00 UTC on the
    // first day. Moments before 1970 come out negative.
    return days * 86400 + *hour * 3600LL + *minute * 60LL + *second - offset_seconds;
}

}  // namespace

std::optional<std::string> local_minute_of(std::string_view timestamp) {
    const std::optional<long long> seconds = utc_seconds_of(timestamp);
    if (!seconds) return std::nullopt;
    const std::optional<std::tm> local = checked_local_time(static_cast<std::time_t>(*seconds));
    if (!local) return std::nullopt;
    return format(*local, "%d.%m.%Y %H:%M");
}

// One reading of the clock serves both the time and the offset, so they agree even when the call
// falls on a daylight saving change.
std::string local_timestamp_with_offset() {
    const std::time_t now = std::time(nullptr);
    std::tm moment = local_time(now);
    long offset_minutes = utc_offset_minutes(now);
    // The sign is taken before the absolute value, so it survives when the hours are zero: -30
    // gives -00:30, and -210 gives -03:30.
    char sign = offset_minutes < 0 ? '-' : '+';
    offset_minutes = std::labs(offset_minutes);
    char offset[48];
    std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", sign, offset_minutes / 60,
                  offset_minutes % 60);
    return format(moment, "%Y-%m-%dT%H:%M:%S") + offset;
}

Clock Clock::fixed_at(std::string_view day) {
    Clock clock;
    // The day is parsed and written out again, so today() returns it in the form format_iso_date()
    // gives.
    clock.fixed_day_ = format_iso_date(parse_iso_date(day));
    return clock;
}

std::string Clock::today() const {
    return fixed_day_ ? *fixed_day_ : local_date_iso();
}

std::string local_date_iso() {
    return format(local_now(), "%Y-%m-%d");
}

std::string local_date_compact() {
    return format(local_now(), "%Y%m%d");
}

std::optional<std::string> local_minute_of_file(const std::filesystem::path& file) {
    std::error_code failed;
    // The overload with an error code reports a missing or unreadable file without throwing, and
    // the caller gets no value.
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, failed);
    // File times may count from another epoch than the system clock, so they are converted before
    // being used as calendar time.
    if (failed) return std::nullopt;
    const auto since_epoch = std::chrono::file_clock::to_sys(written);
    const std::optional<std::tm> local =
        checked_local_time(std::chrono::system_clock::to_time_t(since_epoch));
    if (!local) return std::nullopt;
    return format(*local, "%d.%m.%Y %H:%M");
}

std::string local_datetime_compact() {
    return format(local_now(), "%Y%m%d-%H%M%S");
}

}  // namespace krestal::platform
