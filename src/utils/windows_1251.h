#pragma once

#include <string>
#include <string_view>

namespace krestal {

// The bytes of code page 1251, in which Bulgarian banks still write, as
// UTF-8 text. Every byte is a character; the one unassigned byte (0x98)
// becomes U+FFFD.
std::string windows_1251_to_utf8(std::string_view bytes);

}  // namespace krestal
