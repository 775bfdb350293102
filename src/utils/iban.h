#pragma once

#include <string>
#include <string_view>

namespace krestal {

// The IBAN as it is stored and compared: spaces, tabs and no-break spaces
// removed, Latin letters in upper case. Nothing is checked. Normalising the
// result again gives it unchanged, whatever the bytes.
std::string normalize_iban(std::string_view text);

// Whether a normalised text is an IBAN: a country of the IBAN registry, two
// check digits from 02 to 98, letters and digits after them to the
// country's length, and the check digits right (ISO 7064 mod 97-10).
bool is_valid_iban(std::string_view normalized);

// The normalised IBAN of a field the user filled in; an empty field stays
// empty. Throws ValidationError "Невалиден IBAN." when it is no IBAN.
std::string valid_iban_or_throw(std::string_view text);

}  // namespace krestal
