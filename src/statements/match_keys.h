#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krestal {

// How a name is compared with the names of the books: in lower case, its
// words single-spaced, without quotes.
std::string name_key(std::string_view name);

// How a document number is compared with the words of a statement text:
// upper case, and a number of digits alone without its leading zeros.
std::string document_number_key(std::string_view number);

// The words of a text that may be document numbers, as keys.
std::vector<std::string> document_number_candidates(std::string_view text);

}  // namespace krestal
