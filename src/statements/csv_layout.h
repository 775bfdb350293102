#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/csv_reading.h"

namespace krestal {

// DD.MM.YYYY (also D.M.YYYY, with "." "/" or "-" between), or YYYY-MM-DD. A
// time after the date (after a space, or a "T") is ignored.
enum class CsvDateFormat { day_month_year, iso };

// Where a bank's CSV export keeps what a statement line needs. Columns are
// 0-based; -1 means the file has no such column.
struct CsvLayout {
    char separator = ';';
    CsvEncoding encoding = CsvEncoding::utf8;
    bool decimal_comma = true;
    CsvDateFormat date_format = CsvDateFormat::day_month_year;
    int header_rows = 1;  // rows before the first data row, blank ones included
    int date_column = -1;
    int amount_column = -1;  // signed amount (negative = money out)...
    int debit_column = -1;   // ...or debit and credit apart (used when there is no amount column)
    int credit_column = -1;
    int counterparty_column = -1;
    int iban_column = -1;
    int reason_column = -1;
    int reference_column = -1;  // the bank's own reference
    int currency_column = -1;   // each row's ISO code; an empty cell is the account's currency
    // Whether the amount column's sum goes out or comes in ("Д"/"К", "DR"/"CR"...).
    int marker_column = -1;
    // Remembered before the currency and marker columns could be chosen: the
    // file's own titles name them.
    bool from_older_version = false;
    // The titles of the header row the layout was confirmed with (trimmed),
    // so that a file with another header is recognised; empty when unknown.
    std::vector<std::string> header;
};

// What is looked at to guess a layout or show a preview: the first bytes,
// enough for a header after a few lines about the account, and of those the
// first data rows.
inline constexpr std::size_t CSV_SAMPLE_BYTES = 256 * 1024;
inline constexpr std::size_t CSV_SAMPLE_DATA_ROWS = 40;

// The text of the file's first CSV_SAMPLE_BYTES in the encoding.
std::string csv_sample_text(std::string_view bytes, CsvEncoding encoding);

// Whether a column is one the layout reads for something.
bool uses_column(const CsvLayout& layout, int column);

// The rows before the data that the layout names (none for a negative count).
std::size_t header_row_count(const CsvLayout& layout);

// The day a date cell names in the format, as YYYY-MM-DD; absent when it
// names no real day in that format.
std::optional<std::string> csv_date(std::string_view text, CsvDateFormat format);

}  // namespace krestal
