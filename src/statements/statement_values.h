#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the two statement readers share: how an amount and a date of a bank
// file are read, and the reasons a line is left out for them.
namespace krestal::statement_values {

struct AmountStyle {
    char decimal_separator = '.';
    // Digits before the separator may be grouped by threes with spaces,
    // no-break spaces, apostrophes or the other one of "." and ",".
    bool grouping = false;
    bool sign_allowed = false;
};

// The amount in hundredths, signed; absent when the text is no amount of this
// style, would need rounding (a digit other than 0 past the hundredths) or is
// larger than MAX_AMOUNT_MINOR. Never rounds.
std::optional<std::int64_t> exact_amount_minor(std::string_view text, const AmountStyle& style);

// The reason a line whose amount text could not be read is left out.
std::string invalid_amount_reason(std::string_view text);

// The reason a line whose date text names no real day is left out.
std::string invalid_date_reason(std::string_view text);

// YYYY-MM-DD when the text is one and names a real day.
std::optional<std::string> real_iso_date(std::string_view text);

}  // namespace krestal::statement_values
