#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "statements/line_index.h"
#include "utils/errors.h"

namespace krestal {

// The text of an XML file as UTF-8: as it stands when it is UTF-8 (a byte
// order mark decides so, else a declaration of UTF-8 or none), decoded into
// `storage` when it declares Windows-1251. Refuses with a ValidationError a
// file with a document type declaration (none is ever read), one in another
// encoding, and one whose bytes are not what it declares.
std::string_view xml_text_as_utf8(std::string_view bytes, std::string& storage);

// "Файлът не е валиден XML (ред N: what)." with what the user does next.
ValidationError not_valid_xml(const LineIndex& lines, std::ptrdiff_t offset, std::string_view what);

// Refuses with a ValidationError what the parser lets through but XML does
// not: references to entities no document type declares, characters XML
// does not allow (as such or as references), "--" in a comment, "]]>" in
// text, "<" in an attribute's value, an attribute given twice, an XML
// declaration anywhere but at the start, and anything but white space,
// comments and processing instructions beside the one root element.
void require_well_formed(std::string_view text, const pugi::xml_document& document,
                         const LineIndex& lines);

}  // namespace krestal
