#pragma once

#include <string>
#include <string_view>

namespace krestal {

// The text with every letter in its lower-case form, in any script (Cyrillic
// as Latin), by the Unicode case mapping that Tcl carries. Names compare
// without regard to letter case by these forms; bytes that are not UTF-8 stay
// as they are.
std::string lower_case(std::string_view utf8);

// The same into `out`, replacing what it held: a caller that folds many texts
// keeps one buffer for all of them.
void lower_case_into(std::string_view utf8, std::string& out);

// Whether the text's lower-case form contains `lower_needle`, itself already
// in lower case.
bool contains_ignoring_case(std::string_view text, std::string_view lower_needle);

// Whether two texts differ at most in letter case.
bool same_ignoring_case(std::string_view left, std::string_view right);

// Whether the text holds anything beyond ASCII.
bool has_non_ascii(std::string_view text);

}  // namespace krestal
