#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace krestal {

// Strips white space at both ends: ASCII white space and the Unicode spaces
// (no-break space included) that a pasted text may carry.
std::string_view trim(std::string_view text);

// The letters (code points) of a UTF-8 text: its bytes that start one.
inline std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

// Trimmed copy.
std::string trimmed(std::string_view text);

// The trimmed text, or absent when nothing is left (stored as NULL).
std::optional<std::string> trimmed_or_null(std::string_view text);

// Whether there is a text to show: present and not empty.
bool has_text(const std::optional<std::string>& text);

// The text, or "—" when it is absent or empty: a table cell with nothing to show.
std::string or_dash(const std::optional<std::string>& text);

// The text with each byte that does not belong to a well-formed UTF-8
// character replaced by U+FFFD, so that it can be shown.
std::string valid_utf8(std::string_view text);

// Whether every byte of the text belongs to a well-formed UTF-8 character.
bool is_valid_utf8(std::string_view text);

// The offset of the first byte that does not, or npos when there is none.
std::size_t first_invalid_utf8(std::string_view text);

}  // namespace krestal
