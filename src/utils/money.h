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

// gross = net * (10000 + rate) / 10000, rounded to hundredths, halves away from zero.
std::int64_t gross_from_net(std::int64_t net_minor, std::int64_t rate_basis_points);

}  // namespace krestal
