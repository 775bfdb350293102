#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace krestal {

// Writes the UTF-8 bytes of a code point (one to four) at `out` and returns
// the position after them. Inline: case folding calls it for every letter of
// every text a search goes through.
inline char* write_utf8(char* out, char32_t code_point) {
    if (code_point < 0x80) {
        *out++ = static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code_point >> 6));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code_point >> 12));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code_point >> 18));
        *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}

// The same at the end of `out`.
inline void append_utf8(std::string& out, char32_t code_point) {
    std::array<char, 4> bytes{};
    const char* end = write_utf8(bytes.data(), code_point);
    out.append(bytes.data(), static_cast<std::size_t>(end - bytes.data()));
}

}  // namespace krestal
