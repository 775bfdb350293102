#include "utils/letter_case.h"

#include <tcl.h>

#include <cstdint>

namespace krestal {

namespace {

// One code point read from UTF-8; `length` 0 marks a byte that begins none.
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};

CodePoint read_code_point(std::string_view text) {
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t index = 1; index < length; ++index) {
        if ((byte(index) & 0xC0) != 0x80) return {};
        value = (value << 6) | (byte(index) & 0x3F);
    }
    return {value, length};
}

void append_code_point(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

char32_t lower_code_point(char32_t value) {
    if (value < 0x80) return (value >= 'A' && value <= 'Z') ? value + ('a' - 'A') : value;
    // Tcl's tables cover the Basic Multilingual Plane, every living script's letters.
    if (value > 0xFFFF) return value;
    return static_cast<char32_t>(Tcl_UniCharToLower(static_cast<int>(value)));
}

}  // namespace

std::string lower_case(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const CodePoint point = read_code_point(utf8);
        if (point.length == 0) {
            out += utf8.front();
            utf8.remove_prefix(1);
            continue;
        }
        append_code_point(out, lower_code_point(point.value));
        utf8.remove_prefix(point.length);
    }
    return out;
}

bool same_ignoring_case(std::string_view left, std::string_view right) {
    return lower_case(left) == lower_case(right);
}

bool has_non_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace krestal
