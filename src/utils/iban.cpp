#include "utils/iban.h"

#include "utils/errors.h"

namespace krestal {

namespace {

constexpr std::string_view NO_BREAK_SPACE = "\u00A0";
constexpr std::string_view NARROW_NO_BREAK_SPACE = "\u202F";

bool is_upper_letter(char c) {
    return c >= 'A' && c <= 'Z';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string normalize_iban(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char byte : text) {
        if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') continue;
        result.push_back(byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte);
        // A space of several bytes is removed as soon as its last byte
        // arrives, also when its bytes stood apart with removed spaces
        // between them: so the result holds none, and normalising it again
        // changes nothing.
        for (std::string_view space : {NO_BREAK_SPACE, NARROW_NO_BREAK_SPACE}) {
            if (std::string_view(result).ends_with(space)) {
                result.resize(result.size() - space.size());
                break;
            }
        }
    }
    return result;
}

bool is_valid_iban(std::string_view normalized) {
    if (normalized.size() < 15 || normalized.size() > 34) return false;
    if (!is_upper_letter(normalized[0]) || !is_upper_letter(normalized[1]) ||
        !is_digit(normalized[2]) || !is_digit(normalized[3])) {
        return false;
    }
    // Check digits are 02 to 98: 00, 01 and 99 are never issued, though 01
    // may make the remainder right.
    const std::string_view check = normalized.substr(2, 2);
    if (check == "00" || check == "01" || check == "99") return false;
    // The country and check digits move to the end; each letter counts as
    // two digits (A = 10 ... Z = 35). The remainder is taken as it goes, so
    // the number never grows past a few digits.
    unsigned remainder = 0;
    const auto add = [&](char c) {
        if (is_digit(c)) {
            remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
        } else {
            remainder = (remainder * 100 + static_cast<unsigned>(c - 'A' + 10)) % 97;
        }
    };
    for (std::size_t i = 4; i < normalized.size(); ++i) {
        const char c = normalized[i];
        if (!is_digit(c) && !is_upper_letter(c)) return false;
        add(c);
    }
    for (std::size_t i = 0; i < 4; ++i) add(normalized[i]);
    return remainder == 1;
}

std::string valid_iban_or_throw(std::string_view text) {
    std::string normalized = normalize_iban(text);
    if (!normalized.empty() && !is_valid_iban(normalized)) {
        throw ValidationError("Невалиден IBAN.");
    }
    return normalized;
}

}  // namespace krestal
