#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace krestal {

// The encodings a CSV file is read in.
enum class CsvEncoding { utf8, windows1251 };

// The bytes as UTF-8 text, a byte order mark at the start removed. Bytes that
// are no UTF-8 in a file read as UTF-8 are shown as U+FFFD.
std::string decode_csv_text(std::string_view bytes, CsvEncoding encoding);

// UTF-8 when every byte belongs to a well-formed UTF-8 character (a byte
// order mark or not), else Windows-1251, the other encoding Bulgarian banks
// export in.
CsvEncoding guess_csv_encoding(std::string_view bytes);

// One record of a CSV text and the 1-based line of the file it starts on.
struct CsvRow {
    int line = 0;
    std::vector<std::string> fields;
};

// The records of a CSV text: fields between separators, a field in double
// quotes may hold separators, line breaks and doubled quotes; records end
// with CR LF, LF or CR. A blank line is a record of one empty field; a line
// break at the very end starts no record. A quote that is never closed is
// refused with a ValidationError naming its line.
std::vector<CsvRow> split_csv_rows(std::string_view utf8_text, char separator);

// The first `limit` records at most, read the same way from a text that may
// be cut anywhere (the first bytes of a file): a quote never closed runs to
// the end of the text instead of being refused.
std::vector<CsvRow> split_csv_head(std::string_view utf8_text, char separator, std::size_t limit);

// Whether every field of the record is blank.
bool is_blank(const CsvRow& row);

// The field in a 0-based column, or null when the record has no such column.
const std::string* field_at(const CsvRow& row, int column);

}  // namespace krestal
