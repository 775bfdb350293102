#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "statements/csv_layout.h"
#include "utils/csv_reading.h"

namespace krestal {

// Which way money moved, as a debit/credit marker cell says.
enum class MarkedDirection { out, in };

// The direction a marker cell names, trimmed and in any letter case: "Д",
// "Дт", "Дебит", "D", "DR", "Debit", "DBIT" or "-" for money out; "К", "Кт",
// "Кредит", "C", "CR", "Credit", "CRDT" or "+" for money in. Absent for any
// other text.
std::optional<MarkedDirection> direction_marker(std::string_view text);

// The signed amount of a data row (negative = money out): its amount column,
// with the marker column's direction when the layout has one, else debit and
// credit apart. A row that is left out gives none and says why in `reason`.
// A row whose amount cannot be read, or whose direction is unclear (a marker
// missing or unknown, a sign against its marker, a minus sign in the credit
// column, both debit and credit filled in) makes the file's money doubtful:
// ValidationError naming the row. The row must reach every column of the
// layout.
std::optional<std::int64_t> csv_row_amount(const CsvRow& row, const CsvLayout& layout,
                                           std::string& reason);

// The row's currency: its currency cell trimmed and upper-cased, empty when
// the layout has no such column or the cell is empty (the account's own).
// A cell that is no three-letter code: ValidationError naming the row.
std::string csv_row_currency(const CsvRow& row, const CsvLayout& layout);

}  // namespace krestal
