#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "statements/statement.h"

namespace krestal {

enum class StatementFormat { camt053, csv };

// The format of a statement file by its first bytes: XML (after a byte order
// mark and white space, "<") is taken for camt.053, and read_camt053 refuses
// other XML; text with a header line and a data line sharing a separator
// (";" "," TAB "|") is a CSV. Anything else, binary files included, is
// refused with a ValidationError.
StatementFormat detect_statement_format(std::string_view bytes);

// The whole content of a statement file. Refuses with a ValidationError a
// file that cannot be read, an empty one, and one larger than
// MAX_STATEMENT_FILE_BYTES, the size being checked before anything is read.
std::string read_statement_bytes(const std::filesystem::path& file);

}  // namespace krestal
