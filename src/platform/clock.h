#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace krestal::platform {

// Where the program reads the day it is: the computer's local date by
// default, or one day held fixed, so that everything that depends on today
// (due lists, the forecast, the default dates of a form) can be reproduced.
class Clock {
  public:
    // The computer's local date, read at every call.
    Clock() = default;
    // Always `day` (YYYY-MM-DD); throws ValidationError for any other text.
    static Clock fixed_at(std::string_view day);

    // Today as YYYY-MM-DD.
    std::string today() const;

  private:
    std::optional<std::string> fixed_day_;
};

// Local date and time with the local UTC offset, to the second: 2025-03-07T14:05:09+02:00.
std::string local_timestamp_with_offset();

// Local date as YYYY-MM-DD: 2025-03-07.
std::string local_date_iso();

// Local date as eight digits: 20250307.
std::string local_date_compact();

// Local date and time as YYYYMMDD-HHMMSS.
std::string local_datetime_compact();

// A moment written with its UTC offset (2026-12-15T12:18:25+00:00, or with Z
// for UTC) as the local date and time of this computer to the minute:
// 15.12.2026 14:18 where the local time is two hours ahead. Absent when the
// text is not such a moment.
std::optional<std::string> local_minute_of(std::string_view timestamp);

// When a file was last written, as the local date and time to the minute:
// 15.12.2026 14:18. Absent when the file cannot be read.
std::optional<std::string> local_minute_of_file(const std::filesystem::path& file);

}  // namespace krestal::platform
