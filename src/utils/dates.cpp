/*
 * Converts between date texts and calendar dates, with YYYY-MM-DD as the common output form. Both
 * readers check the shape of the text first, then turn digits into numbers, and finally let the
 * calendar type decide whether the day exists. parse_iso_date throws on bad input, while
 * typed_date_to_iso turns that into an empty result.
 */
#include "utils/dates.h"

#include <cstdio>

#include "utils/errors.h"
#include "utils/text.h"

namespace krestal {

namespace {

constexpr const char* DATE_MESSAGE = "Датата трябва да бъде във формат ГГГГ-ММ-ДД.";

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Callers must have checked that the text holds only digits and is short, as neither is tested
// here. "2026" builds up as 2, 20, 202, 2026.
int digits_value(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

// D.M.YYYY or DD.MM.YYYY (and the mixed forms); absent otherwise.
std::optional<std::chrono::year_month_day> read_dotted_date(std::string_view text) {
    const std::size_t first_dot = text.find('.');
    // The second search runs only if a first dot was found: npos + 1 wraps to 0 and would search
    // from the start again.
    const std::size_t second_dot =
        first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos) return std::nullopt;
    const std::string_view day_text = text.substr(0, first_dot);
    const std::string_view month_text = text.substr(first_dot + 1, second_dot - first_dot - 1);
    const std::string_view year_text = text.substr(second_dot + 1);
    // A third dot ends up in year_text and is refused here, as are signs and inner spaces.
    for (std::string_view part : {day_text, month_text, year_text}) {
        for (char c : part) {
            if (!is_ascii_digit(c)) return std::nullopt;
        }
    }
    // The digit loop accepts an empty part, so ".3.2026" is stopped only by these length checks.
    if (day_text.empty() || day_text.size() > 2 || month_text.empty() || month_text.size() > 2 ||
        year_text.size() != 4) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{
        std::chrono::year{digits_value(year_text)},
        std::chrono::month{static_cast<unsigned>(digits_value(month_text))},
        std::chrono::day{static_cast<unsigned>(digits_value(day_text))}};
    // ok() refuses days such as 31.4.2026 or 29.2.2025. Year 0 passes it, hence the separate test.
    if (digits_value(year_text) < 1 || !date.ok()) return std::nullopt;
    return date;
}

}  // namespace

std::optional<std::string> typed_date_to_iso(std::string_view text) {
    const std::string_view trimmed = trim(text);
    // The dotted form is tried first and falls through without an exception. "5.3.2026" comes back
    // as "2026-03-05".
    if (const auto dotted = read_dotted_date(trimmed)) return format_iso_date(*dotted);
    try {
        return format_iso_date(parse_iso_date(trimmed));
    } catch (const ValidationError&) {
        return std::nullopt;
    }
}

std::chrono::year_month_day parse_iso_date(std::string_view text) {
    std::string_view trimmed = trim(text);
    // The length is tested first, so positions 4 and 7 exist when they are read, and the fixed
    // offsets used below are valid.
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
    // Going through a count of days lets months, years and leap days carry over: "2026-12-31" plus
    // 1 is "2027-01-01", and "2028-03-01" minus 1 is "2028-02-29". A malformed date throws
    // ValidationError from parse_iso_date.
    std::chrono::sys_days day{parse_iso_date(iso_date)};
    return format_iso_date(std::chrono::year_month_day{day + std::chrono::days{days}});
}

}  // namespace krestal
