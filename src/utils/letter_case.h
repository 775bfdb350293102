#pragma once

#include <string>
#include <string_view>

namespace krestal {

// The text with every letter in its lower-case form, in any script (Cyrillic
// as Latin), by the Unicode case mapping that Tcl carries. Names compare
// without regard to letter case by these forms; bytes that are not UTF-8 stay
// as they are.
std::string lower_case(std::string_view utf8);

// Whether two texts differ at most in letter case.
bool same_ignoring_case(std::string_view left, std::string_view right);

// Whether the text holds anything beyond ASCII.
bool has_non_ascii(std::string_view text);

}  // namespace krestal
