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

// The length of each country's IBAN in the IBAN registry (ISO 13616).
struct CountryLength {
    std::string_view country;
    std::size_t length;
};
constexpr CountryLength IBAN_LENGTHS[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
    {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24},
    {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18},
    {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27},
    {"GT", 28}, {"HN", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26},
    {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20},
    {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20},
    {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
    {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24},
    {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25},
    {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20},
    {"YE", 30},
};

bool has_its_countrys_length(std::string_view normalized) {
    for (const CountryLength& entry : IBAN_LENGTHS) {
        if (normalized.substr(0, 2) == entry.country) return normalized.size() == entry.length;
    }
    return false;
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
    if (!has_its_countrys_length(normalized)) return false;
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
