#include "utils/letter_case.h"

#include <tcl.h>

#include <array>
#include <cstdint>
#include <vector>

#include "utils/utf8_encoding.h"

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

// Tcl's mapping of the Basic Multilingual Plane, which holds every living
// script's letters, read into a table once: a search folds every text of
// every item, and a table read costs less than Tcl's own lookup.
const std::vector<char16_t>& lower_table() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> lower(0x10000);
        for (int value = 0; value < 0x10000; ++value) {
            lower[static_cast<std::size_t>(value)] =
                static_cast<char16_t>(Tcl_UniCharToLower(value));
        }
        return lower;
    }();
    return table;
}

char32_t lower_code_point(char32_t value) {
    if (value > 0xFFFF) return value;
    return lower_table()[value];
}

// The code point that begins at `at`; a byte that begins none stands for
// itself, as lower_case leaves it. ASCII and two-byte letters (Cyrillic,
// Greek, the accented Latin ones) are read here directly.
inline CodePoint code_point_at(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return {byte, 1};
    if ((byte & 0xE0) == 0xC0 && at + 1 < text.size()) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        if ((second & 0xC0) == 0x80) return {((byte & 0x1Fu) << 6) | (second & 0x3Fu), 2};
    }
    const CodePoint point = read_code_point(text.substr(at));
    return point.length == 0 ? CodePoint{byte, 1} : point;
}

}  // namespace

std::string lower_case(std::string_view utf8) {
    std::string out;
    lower_case_into(utf8, out);
    return out;
}

void lower_case_into(std::string_view utf8, std::string& out) {
    // A lower-case letter takes at most half as many bytes again as its
    // capital; the text is written in place and cut to its length.
    out.resize(utf8.size() + utf8.size() / 2 + 4);
    char* next = out.data();
    std::size_t position = 0;
    while (position < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[position]);
        if (byte < 0x80) {
            *next++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++position;
            continue;
        }
        const CodePoint point = read_code_point(utf8.substr(position));
        if (point.length == 0) {
            *next++ = static_cast<char>(byte);
            ++position;
            continue;
        }
        next = write_utf8(next, lower_code_point(point.value));
        position += point.length;
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
}

bool contains_ignoring_case(std::string_view text, std::string_view lower_needle) {
    if (lower_needle.empty()) return true;
    // ASCII letters fold to ASCII: a text of ASCII alone cannot hold a needle
    // with other letters.
    if (has_non_ascii(lower_needle) && !has_non_ascii(text)) return false;
    // The needle's code points, then a walk over the text that folds only
    // what it compares: no buffer, and most places fail at their first letter.
    constexpr std::size_t MOST = 64;
    std::array<char32_t, MOST> needle{};
    std::size_t length = 0;
    for (std::size_t at = 0; at < lower_needle.size(); ++length) {
        if (length == MOST) {
            thread_local std::string lower;
            lower_case_into(text, lower);
            return lower.find(lower_needle) != std::string::npos;
        }
        const CodePoint point = code_point_at(lower_needle, at);
        needle[length] = point.value;
        at += point.length;
    }
    const char16_t* const table = lower_table().data();
    const auto lower = [table](char32_t value) { return value > 0xFFFF ? value : table[value]; };
    for (std::size_t start = 0; start < text.size();) {
        const CodePoint first = code_point_at(text, start);
        if (lower(first.value) == needle[0]) {
            std::size_t at = start + first.length;
            std::size_t matched = 1;
            while (matched < length && at < text.size()) {
                const CodePoint next = code_point_at(text, at);
                if (lower(next.value) != needle[matched]) break;
                at += next.length;
                ++matched;
            }
            if (matched == length) return true;
        }
        start += first.length;
    }
    return false;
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
