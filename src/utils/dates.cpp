#include "utils/dates.h"

#include <cstdio>

#include "platform/clock.h"
#include "utils/errors.h"
#include "utils/text.h"

namespace krestal {

namespace {

constexpr const char* DATE_MESSAGE = "Датата трябва да бъде във формат ГГГГ-ММ-ДД.";

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

int digits_value(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::string today_iso() {
    return platform::local_date_iso();
}

std::chrono::year_month_day parse_iso_date(std::string_view text) {
    std::string_view trimmed = trim(text);
    bool shaped = trimmed.size() == 10 && trimmed[4] == '-' && trimmed[7] == '-';
    for (std::size_t i = 0; shaped && i < trimmed.size(); ++i) {
        if (i != 4 && i != 7 && !is_ascii_digit(trimmed[i])) shaped = false;
    }
    if (!shaped) throw ValidationError(DATE_MESSAGE);
    int year = digits_value(trimmed.substr(0, 4));
    unsigned month = static_cast<unsigned>(digits_value(trimmed.substr(5, 2)));
    unsigned day = static_cast<unsigned>(digits_value(trimmed.substr(8, 2)));
    std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                     std::chrono::day{day}};
    if (year < 1 || !date.ok()) throw ValidationError(DATE_MESSAGE);
    return date;
}

std::string format_iso_date(std::chrono::year_month_day date) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

std::string add_days(std::string_view iso_date, int days) {
    std::chrono::sys_days day{parse_iso_date(iso_date)};
    return format_iso_date(std::chrono::year_month_day{day + std::chrono::days{days}});
}

}  // namespace krestal
