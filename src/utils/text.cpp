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

std::size_t leading_space_length(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_space(static_cast<unsigned char>(text.front()))) return 1;
    for (std::string_view space : UNICODE_SPACES) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

std::size_t trailing_space_length(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_space(static_cast<unsigned char>(text.back()))) return 1;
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

}  // namespace krestal
