#pragma once

#include <string_view>

#include "statements/csv_layout.h"

namespace krestal {

// The layout read from the file itself: the encoding, the separator (";" ","
// TAB or "|"), the header row among the first rows (Bulgarian or English
// titles), the columns named in it, and the date format and decimal mark of
// the first data rows. Throws ValidationError when no date column or no
// amount column (nor debit and credit ones) is found.
CsvLayout guess_csv_layout(std::string_view bytes);

// The same guess without refusing: whatever could be recognised, the rest as
// in a default CsvLayout; for the dialog where the user names the columns.
CsvLayout guess_csv_layout_partially(std::string_view bytes);

}  // namespace krestal
