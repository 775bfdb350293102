#pragma once

#include <string>

namespace krestal::platform {

// Local date and time with the local UTC offset, to the second: 2025-03-07T14:05:09+02:00.
std::string local_timestamp_with_offset();

// Local date as YYYY-MM-DD: 2025-03-07.
std::string local_date_iso();

// Local date as eight digits: 20250307.
std::string local_date_compact();

// Local date and time as YYYYMMDD-HHMMSS.
std::string local_datetime_compact();

}  // namespace krestal::platform
