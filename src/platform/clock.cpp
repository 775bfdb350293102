#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace krestal::platform {

namespace {

std::tm local_time(std::time_t moment) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &moment);
#else
    localtime_r(&moment, &local);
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
    return local_time(moment).tm_gmtoff / 60;
#endif
}

std::string format(const std::tm& moment, const char* pattern) {
    char buffer[64];
    std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &moment);
    return std::string(buffer, length);
}

}  // namespace

std::string local_timestamp_with_offset() {
    const std::time_t now = std::time(nullptr);
    std::tm moment = local_time(now);
    long offset_minutes = utc_offset_minutes(now);
    char sign = offset_minutes < 0 ? '-' : '+';
    offset_minutes = std::labs(offset_minutes);
    char offset[48];
    std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", sign, offset_minutes / 60,
                  offset_minutes % 60);
    return format(moment, "%Y-%m-%dT%H:%M:%S") + offset;
}

std::string local_date_iso() {
    return format(local_now(), "%Y-%m-%d");
}

std::string local_date_compact() {
    return format(local_now(), "%Y%m%d");
}

std::string local_datetime_compact() {
    return format(local_now(), "%Y%m%d-%H%M%S");
}

}  // namespace krestal::platform
