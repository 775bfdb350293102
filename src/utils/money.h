#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace krestal {

// Reads an amount as typed by the user into hundredths, rounding halves away
// from zero with exact decimal arithmetic. Throws ValidationError.
std::int64_t money_to_minor(std::string_view text);

// "1 234,56 EUR": thousands grouped by spaces, decimal comma, the currency
// after one space (no trailing space when the currency is empty).
std::string format_money(std::optional<std::int64_t> amount_minor, std::string_view currency = "");

// The exact decimal with two places: 12345 gives "123.45", -5 gives "-0.05".
std::string minor_to_decimal(std::int64_t amount_minor);

// The largest amount a user may enter: 999 999 999 999,99. Sums of a hundred
// thousand such amounts still fit in 64 bits.
inline constexpr std::int64_t MAX_AMOUNT_MINOR = 99'999'999'999'999;

// Refuses an amount above MAX_AMOUNT_MINOR with the ValidationError
// "Сумата е твърде голяма.".
void require_amount_within_limit(std::int64_t amount_minor);

// Adds `amount` to `total`. A sum that would leave 64 bits (possible only in a
// file written by other means) is refused with a StateError instead of wrapping.
void add_to(std::int64_t& total, std::int64_t amount);

// left - right, refused like add_to when it would leave 64 bits.
std::int64_t difference_of(std::int64_t left, std::int64_t right);

// The message of a sum that does not fit.
inline constexpr const char* SUM_TOO_LARGE =
    "Сумите в базата са твърде големи, за да бъдат изчислени. Проверете въведените суми "
    "или възстановете архив.";

// gross = net * (10000 + rate) / 10000, rounded to hundredths, halves away from zero.
std::int64_t gross_from_net(std::int64_t net_minor, std::int64_t rate_basis_points);

}  // namespace krestal
