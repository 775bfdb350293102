#include "utils/text.h"

#include <array>

namespace krestal {

namespace {

bool is_ascii_space(unsigned char c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
}

// UTF-8 encodings of the non-ASCII white space characters (NEL, no-break space,
// ogham space, the typographic spaces, line and paragraph separators,
// narrow no-break space, medium mathematical space, ideographic space).
constexpr std::array<std::string_view, 19> UNICODE_SPACES = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

// Every non-ASCII space starts with a lead byte and ends with a continuation
// byte, both above 0x7F: an ASCII end needs no look at the list (trim runs for
// every amount of a long table).
std::size_t leading_space_length(std::string_view text) {
    if (text.empty()) return 0;
    const auto first = static_cast<unsigned char>(text.front());
    if (first < 0x80) return is_ascii_space(first) ? 1 : 0;
    for (std::string_view space : UNICODE_SPACES) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

std::size_t trailing_space_length(std::string_view text) {
    if (text.empty()) return 0;
    const auto last = static_cast<unsigned char>(text.back());
    if (last < 0x80) return is_ascii_space(last) ? 1 : 0;
    for (std::string_view space : UNICODE_SPACES) {
        if (text.ends_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
    while (std::size_t n = leading_space_length(text)) text.remove_prefix(n);
    while (std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
    return text;
}

std::string trimmed(std::string_view text) {
    return std::string(trim(text));
}

std::optional<std::string> trimmed_or_null(std::string_view text) {
    std::string_view clean = trim(text);
    if (clean.empty()) return std::nullopt;
    return std::string(clean);
}

bool has_text(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::string or_dash(const std::optional<std::string>& text) {
    return has_text(text) ? *text : "—";
}

namespace {

bool is_continuation(std::string_view text, std::size_t at, unsigned char low = 0x80,
                     unsigned char high = 0xBF) {
    if (at >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[at]);
    return c >= low && c <= high;
}

// The length of the well-formed character at `at`, or 0. The second byte's
// range rules out overlong forms, surrogates and code points past U+10FFFF.
std::size_t character_length(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return is_continuation(text, at + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;
        return is_continuation(text, at + 1, low, high) && is_continuation(text, at + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        return is_continuation(text, at + 1, low, high) && is_continuation(text, at + 2) &&
                       is_continuation(text, at + 3)
                   ? 4
                   : 0;
    }
    return 0;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = character_length(text, at);
        if (length == 0) {
            result += "\uFFFD";
            ++at;
        } else {
            result.append(text.substr(at, length));
            at += length;
        }
    }
    return result;
}

bool is_valid_utf8(std::string_view text) {
    return first_invalid_utf8(text) == std::string_view::npos;
}

std::size_t first_invalid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = character_length(text, at);
        if (length == 0) return at;
        at += length;
    }
    return std::string_view::npos;
}

}  // namespace krestal
