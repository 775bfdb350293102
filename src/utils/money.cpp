#include "utils/money.h"

#include <algorithm>
#include <limits>
#include <string>

#include "utils/errors.h"
#include "utils/text.h"

namespace krestal {

namespace {

constexpr const char* ENTER_AMOUNT = "Въведете сума.";
constexpr const char* INVALID_AMOUNT = "Сумата трябва да бъде валидно число.";
constexpr std::string_view NO_BREAK_SPACE = "\u00A0";

// Beyond this an exponent can only overflow (or vanish into zero); capping it
// keeps the arithmetic small for any input.
constexpr long long EXPONENT_CAP = 1'000'000'000'000'000;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Spaces and no-break spaces removed, commas made points.
std::string normalize_amount_text(std::string_view text) {
    std::string_view rest = trim(text);
    std::string result;
    result.reserve(rest.size());
    while (!rest.empty()) {
        if (rest.starts_with(NO_BREAK_SPACE)) {
            rest.remove_prefix(NO_BREAK_SPACE.size());
            continue;
        }
        char c = rest.front();
        rest.remove_prefix(1);
        if (c == ' ') continue;
        result.push_back(c == ',' ? '.' : c);
    }
    return result;
}

// A run of digits in which a single underscore may stand between two digits.
// Appends the digits to `digits`; returns the position after the run.
std::size_t read_digit_run(const std::string& text, std::size_t pos, std::string& digits) {
    while (pos < text.size()) {
        if (is_digit(text[pos])) {
            digits.push_back(text[pos++]);
        } else if (text[pos] == '_' && pos > 0 && is_digit(text[pos - 1]) &&
                   pos + 1 < text.size() && is_digit(text[pos + 1])) {
            ++pos;
        } else {
            break;
        }
    }
    return pos;
}

struct DecimalNumber {
    bool negative = false;
    std::string digits;      // all mantissa digits, integer and fraction part
    long long exponent = 0;  // value = digits * 10^exponent
};

DecimalNumber parse_decimal(const std::string& text) {
    DecimalNumber number;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        number.negative = text[pos] == '-';
        ++pos;
    }
    std::string integer_digits;
    pos = read_digit_run(text, pos, integer_digits);
    std::string fraction_digits;
    if (pos < text.size() && text[pos] == '.') {
        pos = read_digit_run(text, pos + 1, fraction_digits);
    }
    if (integer_digits.empty() && fraction_digits.empty()) throw ValidationError(INVALID_AMOUNT);
    number.digits = integer_digits + fraction_digits;
    number.exponent = -static_cast<long long>(fraction_digits.size());

    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool exponent_negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            exponent_negative = text[pos] == '-';
            ++pos;
        }
        std::string exponent_digits;
        pos = read_digit_run(text, pos, exponent_digits);
        if (exponent_digits.empty()) throw ValidationError(INVALID_AMOUNT);
        long long exponent = 0;
        for (char c : exponent_digits) {
            exponent = std::min(EXPONENT_CAP, exponent * 10 + (c - '0'));
        }
        number.exponent += exponent_negative ? -exponent : exponent;
    }
    if (pos != text.size()) throw ValidationError(INVALID_AMOUNT);
    return number;
}

// The number in hundredths, halves away from zero; refuses what exceeds 64 bits.
std::int64_t to_hundredths(const DecimalNumber& number) {
    std::size_t first = number.digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    std::string_view digits = std::string_view(number.digits).substr(first);
    long long shift = number.exponent + 2;  // digits * 10^shift hundredths

    std::string_view kept = digits;
    bool round_up = false;
    if (shift < 0) {
        long long dropped = -shift;
        if (dropped > static_cast<long long>(digits.size())) return 0;
        kept = digits.substr(0, digits.size() - static_cast<std::size_t>(dropped));
        round_up = digits[kept.size()] >= '5';
        shift = 0;
    }
    // 19 digits and more cannot be formed safely; refuse before multiplying.
    if (static_cast<long long>(kept.size()) + shift > 19) throw ValidationError(INVALID_AMOUNT);

    unsigned __int128 magnitude = 0;
    for (char c : kept) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    for (long long i = 0; i < shift; ++i) magnitude *= 10;
    if (round_up) magnitude += 1;

    const unsigned __int128 limit =
        number.negative
            ? static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1
            : static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > limit) throw ValidationError(INVALID_AMOUNT);
    if (number.negative) return static_cast<std::int64_t>(-static_cast<__int128>(magnitude));
    return static_cast<std::int64_t>(magnitude);
}

std::string group_thousands(std::string digits) {
    std::string grouped;
    std::size_t count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0) grouped.insert(grouped.begin(), ' ');
        grouped.insert(grouped.begin(), *it);
        ++count;
    }
    return grouped;
}

// Magnitude as unsigned, so that the smallest 64-bit value has one too.
unsigned long long magnitude_of(std::int64_t amount) {
    return amount < 0 ? 0ULL - static_cast<unsigned long long>(amount)
                      : static_cast<unsigned long long>(amount);
}

std::string two_digits(unsigned long long value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

std::int64_t money_to_minor(std::string_view text) {
    std::string normalized = normalize_amount_text(text);
    if (normalized.empty()) throw ValidationError(ENTER_AMOUNT);
    return to_hundredths(parse_decimal(normalized));
}

std::string format_money(std::optional<std::int64_t> amount_minor, std::string_view currency) {
    std::int64_t amount = amount_minor.value_or(0);
    unsigned long long magnitude = magnitude_of(amount);
    std::string text = amount < 0 ? "-" : "";
    text += group_thousands(std::to_string(magnitude / 100));
    text += ",";
    text += two_digits(magnitude % 100);
    if (!currency.empty()) {
        text += " ";
        text += currency;
    }
    return trimmed(text);
}

std::string minor_to_decimal(std::int64_t amount_minor) {
    unsigned long long magnitude = magnitude_of(amount_minor);
    std::string text = amount_minor < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    text += '.';
    text += two_digits(magnitude % 100);
    return text;
}

void require_amount_within_limit(std::int64_t amount_minor) {
    if (amount_minor > MAX_AMOUNT_MINOR) throw ValidationError("Сумата е твърде голяма.");
}

void add_to(std::int64_t& total, std::int64_t amount) {
    if (__builtin_add_overflow(total, amount, &total)) throw StateError(SUM_TOO_LARGE);
}

std::int64_t difference_of(std::int64_t left, std::int64_t right) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(left, right, &difference)) throw StateError(SUM_TOO_LARGE);
    return difference;
}

std::int64_t gross_from_net(std::int64_t net_minor, std::int64_t rate_basis_points) {
    // 128 bits hold the product of any two 64-bit values, so nothing is lost before rounding.
    __int128 product =
        static_cast<__int128>(net_minor) * (static_cast<__int128>(rate_basis_points) + 10000);
    __int128 magnitude = product < 0 ? -product : product;
    __int128 quotient = magnitude / 10000;
    if ((magnitude % 10000) * 2 >= 10000) ++quotient;
    // A gross that no longer fits the hundredths of an amount is no amount at
    // all, rather than one that wraps round to another value.
    if (quotient > std::numeric_limits<std::int64_t>::max()) {
        throw ValidationError("Сумата трябва да бъде валидно число.");
    }
    return static_cast<std::int64_t>(product < 0 ? -quotient : quotient);
}

}  // namespace krestal
