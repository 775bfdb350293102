#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace krestal {

// Reads a trimmed YYYY-MM-DD text naming a real Gregorian day (year 1 or later).
// Throws ValidationError "Датата трябва да бъде във формат ГГГГ-ММ-ДД.".
std::chrono::year_month_day parse_iso_date(std::string_view text);

// A date as people type it — YYYY-MM-DD, or day.month.year with a day and a
// month of one or two digits (15.12.2026, 5.3.2026) — as YYYY-MM-DD; absent
// when the text names no real day.
std::optional<std::string> typed_date_to_iso(std::string_view text);

// YYYY-MM-DD with zero-padded month and day.
std::string format_iso_date(std::chrono::year_month_day date);

// The date `days` calendar days after (or before) a valid YYYY-MM-DD text.
std::string add_days(std::string_view iso_date, int days);

}  // namespace krestal
