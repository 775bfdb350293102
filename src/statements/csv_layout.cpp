/*
 * Decodes a sample of a CSV file, answers which columns and header rows a layout uses, and turns a
 * date cell into YYYY-MM-DD by cutting off a time and making the separators uniform before the
 * date is checked.
 */
#include "statements/csv_layout.h"

#include <algorithm>

#include "statements/statement_values.h"
#include "utils/dates.h"
#include "utils/text.h"

namespace krestal {

namespace {

// The date part of a date cell: what stands before a time.
std::string_view date_part(std::string_view text) {
    text = trim(text);
    text = text.substr(0, std::min(text.find(' '), text.size()));
    // Index 10 follows a full ten-character date, as in "2024-03-05T10:15".
    if (text.size() > 10 && text[10] == 'T') text = text.substr(0, 10);
    return text;
}

}  // namespace

std::string csv_sample_text(std::string_view bytes, CsvEncoding encoding) {
    return decode_csv_text(bytes.substr(0, CSV_SAMPLE_BYTES), encoding);
}

// An index of -1 matches as soon as one column is absent, so callers pass real indexes.
bool uses_column(const CsvLayout& layout, int column) {
    for (int used :
         {layout.date_column, layout.amount_column, layout.debit_column, layout.credit_column,
          layout.counterparty_column, layout.iban_column, layout.reason_column,
          layout.reference_column, layout.currency_column, layout.marker_column}) {
        if (used == column) return true;
    }
    return false;
}

std::size_t header_row_count(const CsvLayout& layout) {
    // Clamped before the cast, since -1 as an unsigned size would be a huge count.
    return static_cast<std::size_t>(std::max(0, layout.header_rows));
}

std::optional<std::string> csv_date(std::string_view text, CsvDateFormat format) {
    std::string date(date_part(text));
    if (format == CsvDateFormat::iso) {
        std::replace(date.begin(), date.end(), '/', '-');
        std::replace(date.begin(), date.end(), '.', '-');
        return statement_values::real_iso_date(date);
    }
    std::replace(date.begin(), date.end(), '/', '.');
    std::replace(date.begin(), date.end(), '-', '.');
    // The dotted form only: typed_date_to_iso would take YYYY-MM-DD too.
    if (date.find('.') == std::string::npos) return std::nullopt;
    return typed_date_to_iso(date);
}

}  // namespace krestal
