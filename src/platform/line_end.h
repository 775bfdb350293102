#pragma once

#include <string>
#include <string_view>

namespace krestal::platform {

// The platform's line end in the text files people open: CR LF on Windows.
#ifdef _WIN32
inline constexpr std::string_view LINE_END = "\r\n";
#else
inline constexpr std::string_view LINE_END = "\n";
#endif

// The text with each of its line ends (LF or CR LF) written as LINE_END.
std::string with_line_ends(std::string_view text);

}  // namespace krestal::platform
