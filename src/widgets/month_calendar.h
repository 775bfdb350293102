#pragma once

// Month arithmetic for the calendar popup. Kept free of Tk and defined here in
// full, so the core tests exercise it without a display or the interface library.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace krestal {

// One calendar week, Monday in cell 0; 0 marks a cell outside the month.
using CalendarWeek = std::array<int, 7>;

struct YearMonth {
    int year = 0;
    int month = 1;  // 1-12
    bool operator==(const YearMonth&) const = default;
};

// The weeks of a month (4 to 6), Monday first.
inline std::vector<CalendarWeek> month_weeks(int year, int month) {
    using namespace std::chrono;
    const auto first = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)};
    const int lead = static_cast<int>(weekday{sys_days{first / 1}}.iso_encoding()) - 1;
    const int length = static_cast<int>(static_cast<unsigned>((first / last).day()));
    std::vector<CalendarWeek> weeks;
    for (int cell = 0; cell < lead + length; ++cell) {
        if (cell % 7 == 0) weeks.push_back(CalendarWeek{});
        const int day = cell - lead + 1;
        weeks.back()[static_cast<std::size_t>(cell % 7)] = day >= 1 ? day : 0;
    }
    return weeks;
}

// The month `delta` months away, counted from year 0 with division rounding down.
inline YearMonth shift_month(int year, int month, int delta) {
    const long long n = static_cast<long long>(year) * 12 + (month - 1) + delta;
    long long quotient = n / 12;
    if (n % 12 != 0 && n < 0) --quotient;
    return {static_cast<int>(quotient), static_cast<int>(n - quotient * 12) + 1};
}

// A real date written as a four-digit year, "-", a month of one or two digits,
// "-", a day of one or two digits (2025-3-7 reads as 7 March 2025); absent otherwise.
inline std::optional<std::chrono::year_month_day> read_loose_date(std::string_view text) {
    auto digits = [](std::string_view part) {
        int value = 0;
        for (char ch : part) {
            if (ch < '0' || ch > '9') return -1;
            value = value * 10 + (ch - '0');
        }
        return value;
    };
    const std::size_t first_dash = text.find('-');
    if (first_dash != 4) return std::nullopt;
    const std::size_t second_dash = text.find('-', first_dash + 1);
    if (second_dash == std::string_view::npos) return std::nullopt;
    const std::string_view month_text = text.substr(first_dash + 1, second_dash - first_dash - 1);
    const std::string_view day_text = text.substr(second_dash + 1);
    if (month_text.empty() || month_text.size() > 2 || day_text.empty() || day_text.size() > 2) {
        return std::nullopt;
    }
    const int year = digits(text.substr(0, 4));
    const int month = digits(month_text);
    const int day = digits(day_text);
    if (year < 1 || month < 0 || day < 0) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

}  // namespace krestal
