#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "statements/csv_layout.h"
#include "statements/statement.h"

namespace krestal {

// The title of each column, for the user to choose from: the cells of the
// last header row ("Колона N" for an empty one), or "Колона 1", "Колона 2"...
// when there is no header; as many as the widest of the first rows.
std::vector<std::string> csv_column_titles(std::string_view bytes, const CsvLayout& layout);

// One Statement of the file's data rows, without account, currency or
// balances; its period runs from the first to the last booking date of its
// lines, each line in the currency its row names (none: the account's). A
// row without a readable date, with too few fields, without an amount or with
// a zero one is listed in `skipped` with its line and the reason; blank rows
// are passed over. Throws ValidationError for a layout without a date column
// or an amount column (nor a debit or credit one), for a marker column
// without an amount column, for a row with a filled field beyond the header's
// columns, and for a dated row whose amount, currency or direction is
// unclear (see csv_row_amount, csv_row_currency).
StatementFile read_bank_csv(std::string_view bytes, const CsvLayout& layout);

// The first `data_rows` data rows at most as read_bank_csv reads them, from
// the first bytes of the file: for a preview before anything is booked.
StatementFile read_bank_csv_head(std::string_view bytes, const CsvLayout& layout,
                                 std::size_t data_rows);

}  // namespace krestal
