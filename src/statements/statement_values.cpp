#include "statements/statement_values.h"

#include <algorithm>

#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"

namespace krestal::statement_values {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of a grouping mark at the start of `text`, or 0.
std::size_t group_mark_length(std::string_view text, char other_separator) {
    if (text.empty()) return 0;
    if (text.front() == ' ' || text.front() == '\'' || text.front() == other_separator) return 1;
    for (std::string_view space : {std::string_view("\u00A0"), std::string_view("\u202F")}) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

// The digits of an integer part, groups checked: the first of one to three
// digits, each later one of exactly three. Absent when it is not so written.
std::optional<std::string> integer_digits(std::string_view text, const AmountStyle& style) {
    const char other = style.decimal_separator == ',' ? '.' : ',';
    std::string digits;
    std::size_t group = 0;
    bool grouped = false;
    while (!text.empty()) {
        if (is_digit(text.front())) {
            digits.push_back(text.front());
            ++group;
            text.remove_prefix(1);
            continue;
        }
        const std::size_t mark = style.grouping ? group_mark_length(text, other) : 0;
        if (mark == 0) return std::nullopt;
        if (group == 0 || group > 3 || (grouped && group != 3)) return std::nullopt;
        grouped = true;
        group = 0;
        text.remove_prefix(mark);
    }
    if (digits.empty() || (grouped && group != 3)) return std::nullopt;
    return digits;
}

// Digits, a decimal mark and more than two digits after it: an amount that
// is well written but finer than a hundredth.
bool has_more_than_two_decimals(std::string_view text) {
    const std::size_t mark = text.find_last_of(".,");
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view decimals = text.substr(mark + 1);
    return decimals.size() > 2 && std::all_of(decimals.begin(), decimals.end(), is_digit) &&
           is_digit(text[mark - 1]);
}

// A well-written amount whose whole part has more digits than the largest
// amount's twelve. The decimal mark is the last "." or ","; one that three
// digits end, with no other mark before it, is taken for a group mark.
bool is_too_large(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    std::size_t mark = text.find_last_of(".,");
    if (mark != std::string_view::npos && text.size() - mark - 1 == 3 &&
        text.find_first_of(".,") == mark) {
        mark = std::string_view::npos;
    }
    const std::string_view whole = text.substr(0, mark);
    std::size_t digits = 0;
    for (char c : whole) {
        if (is_digit(c)) {
            if (digits > 0 || c != '0') ++digits;
        } else if (c != ' ' && c != '\'' && c != '.' && c != ',') {
            return false;
        }
    }
    return digits > 12;
}

}  // namespace

std::optional<std::int64_t> exact_amount_minor(std::string_view text, const AmountStyle& style) {
    text = trim(text);
    bool negative = false;
    if (style.sign_allowed && !text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = trim(text.substr(1));
    }
    std::string_view integer_part = text;
    std::string_view fraction_part;
    const std::size_t separator = text.find(style.decimal_separator);
    if (separator != std::string_view::npos) {
        integer_part = text.substr(0, separator);
        fraction_part = text.substr(separator + 1);
        if (fraction_part.empty()) return std::nullopt;
    }
    const std::optional<std::string> digits = integer_digits(integer_part, style);
    if (!digits) return std::nullopt;
    for (std::size_t i = 0; i < fraction_part.size(); ++i) {
        if (!is_digit(fraction_part[i])) return std::nullopt;
        // Zeros past the hundredths change nothing; any other digit would be lost.
        if (i >= 2 && fraction_part[i] != '0') return std::nullopt;
    }
    const std::size_t first = digits->find_first_not_of('0');
    const std::string_view significant =
        first == std::string::npos ? std::string_view() : std::string_view(*digits).substr(first);
    if (significant.size() > 13) return std::nullopt;  // far beyond MAX_AMOUNT_MINOR
    std::int64_t minor = 0;
    for (char c : significant) minor = minor * 10 + (c - '0');
    for (std::size_t i = 0; i < 2; ++i) {
        minor = minor * 10 + (i < fraction_part.size() ? fraction_part[i] - '0' : 0);
    }
    if (minor > MAX_AMOUNT_MINOR) return std::nullopt;
    return negative ? -minor : minor;
}

std::string invalid_amount_reason(std::string_view text) {
    const std::string shown = valid_utf8(trim(text));
    if (is_too_large(trim(text))) {
        return "Сумата „" + shown + "“ е по-голяма от най-голямата, която програмата записва (" +
               format_money(MAX_AMOUNT_MINOR) + ").";
    }
    if (has_more_than_two_decimals(trim(text))) {
        return "Сумата „" + shown +
               "“ е с повече от два десетични знака и не може да бъде записана точно.";
    }
    return "Сумата „" + shown + "“ не е валидна.";
}

std::string invalid_date_reason(std::string_view text) {
    return "Датата „" + valid_utf8(trim(text)) + "“ не е валидна.";
}

std::optional<std::string> real_iso_date(std::string_view text) {
    try {
        return format_iso_date(parse_iso_date(text));
    } catch (const ValidationError&) {
        return std::nullopt;
    }
}

}  // namespace krestal::statement_values
