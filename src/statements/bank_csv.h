#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "statements/statement.h"

namespace krestal {

enum class CsvEncoding { utf8, windows1251 };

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
    // The titles of the header row the layout was confirmed with (trimmed),
    // so that a file with another header is recognised; empty when unknown.
    std::vector<std::string> header;
};

// One record of a CSV text and the 1-based line of the file it starts on.
struct CsvRow {
    int line = 0;
    std::vector<std::string> fields;
};

// The bytes as UTF-8 text, a byte order mark at the start removed. Bytes that
// are no UTF-8 in a file read as UTF-8 are shown as U+FFFD.
std::string decode_csv_text(std::string_view bytes, CsvEncoding encoding);

// UTF-8 when every byte belongs to a well-formed UTF-8 character (a byte
// order mark or not), else Windows-1251, the other encoding Bulgarian banks
// export in.
CsvEncoding guess_csv_encoding(std::string_view bytes);

// The records of a CSV text: fields between separators, a field in double
// quotes may hold separators, line breaks and doubled quotes; records end
// with CR LF, LF or CR. A blank line is a record of one empty field; a line
// break at the very end starts no record. A quote that is never closed is
// refused with a ValidationError naming its line.
std::vector<CsvRow> split_csv_rows(std::string_view utf8_text, char separator);

// The layout read from the file itself: the encoding, the separator (";" ","
// TAB or "|"), the header row among the first rows (Bulgarian or English
// titles), the columns named in it, and the date format and decimal mark of
// the first data rows. Throws ValidationError when no date column or no
// amount column (nor debit and credit ones) is found.
CsvLayout guess_csv_layout(std::string_view bytes);

// The same guess without refusing: whatever could be recognised, the rest as
// in a default CsvLayout; for the dialog where the user names the columns.
CsvLayout guess_csv_layout_partially(std::string_view bytes);

// The title of each column, for the user to choose from: the cells of the
// last header row ("Колона N" for an empty one), or "Колона 1", "Колона 2"...
// when there is no header; as many as the widest of the first rows.
std::vector<std::string> csv_column_titles(std::string_view bytes, const CsvLayout& layout);

// One Statement of the file's data rows, without account, currency or
// balances; its period runs from the first to the last booking date of its
// lines. A row without a readable date or amount, with too few fields, or
// with both or neither of debit and credit filled in is listed in `skipped`
// with its line and the reason; blank rows are passed over. Throws
// ValidationError for a layout without a date column or an amount column
// (nor a debit or credit one).
StatementFile read_bank_csv(std::string_view bytes, const CsvLayout& layout);

// The first `data_rows` data rows at most as read_bank_csv reads them, from
// the first bytes of the file: for a preview before anything is booked.
StatementFile read_bank_csv_head(std::string_view bytes, const CsvLayout& layout,
                                 std::size_t data_rows);

// The trimmed cells of the last row before the data (the header's titles);
// empty when the layout has no such row or the file is shorter.
std::vector<std::string> csv_header_row(std::string_view bytes, const CsvLayout& layout);

}  // namespace krestal
