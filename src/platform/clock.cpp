#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace krestal::platform {

namespace {

std::tm local_now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string format(const std::tm& moment, const char* pattern) {
    char buffer[64];
    std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &moment);
    return std::string(buffer, length);
}

}  // namespace

std::string local_timestamp_with_offset() {
    std::tm moment = local_now();
    long offset_minutes = moment.tm_gmtoff / 60;
    char sign = offset_minutes < 0 ? '-' : '+';
    offset_minutes = std::labs(offset_minutes);
    char offset[48];
    std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", sign, offset_minutes / 60,
                  offset_minutes % 60);
    return format(moment, "%Y-%m-%dT%H:%M:%S") + offset;
}

std::string local_date_compact() {
    return format(local_now(), "%Y%m%d");
}

std::string local_datetime_compact() {
    return format(local_now(), "%Y%m%d-%H%M%S");
}

}  // namespace krestal::platform
