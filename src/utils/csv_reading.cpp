/*
 * Turns the bytes of a CSV file into records in two steps: decoding to UTF-8, then splitting. The
 * encoding may be guessed first and passed to the decoder. Full and partial reading share one
 * splitter and differ only in the record limit and in how an unclosed quote is treated. The
 * splitter moves a single position and line counter through the text, and the quoted-field reader
 * advances the same two.
 */
#include "utils/csv_reading.h"

#include <algorithm>
#include <limits>

#include "utils/errors.h"
#include "utils/text.h"
#include "utils/windows_1251.h"

namespace krestal {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

ValidationError unclosed_quote(int line) {
    return ValidationError("Кавичките, отворени на ред " + std::to_string(line) +
                           ", не са затворени. Поправете файла или го изтеглете от банката "
                           "отново.");
}

// The text of a quoted field from just after its opening quote: into
// `field`, up to and past its closing quote, doubled quotes as one and the
// line breaks inside counted. False when the text ends before the quote closes.
bool read_quoted(std::string_view text, std::size_t& at, int& line, std::string& field) {
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            // Two quotes in a row stand for one literal quote and the field goes on; a single one
            // closes it. After the opening quote, a""b" yields a"b.
            if (at + 1 < text.size() && text[at + 1] == '"') {
                field.push_back('"');
                at += 2;
                continue;
            }
            ++at;
            return true;
        }
        // Only LF is counted, so a CR LF inside quotes adds one line, not two.
        if (c == '\n') ++line;
        field.push_back(c);
        ++at;
    }
    return false;
}

std::vector<CsvRow> split_rows(std::string_view text, char separator, std::size_t limit,
                               bool strict) {
    std::vector<CsvRow> rows;
    std::size_t at = 0;
    int line = 1;
    // Checking for the end before starting a record is what keeps a final line break from adding
    // an empty one. Empty text gives no records.
    while (at < text.size() && rows.size() < limit) {
        CsvRow row{line, {}};
        while (true) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                // Kept apart because read_quoted moves `line` on past line breaks, while the error
                // must name the line where the quote opened.
                const int quote_line = line;
                ++at;
                // The field is read before `strict` is looked at, so the lenient mode also keeps
                // the text gathered up to the end.
                if (!read_quoted(text, at, line, field) && strict) throw unclosed_quote(quote_line);
            }
            // Unquoted text, or what follows a closing quote, up to the field's end.
            while (at < text.size() && text[at] != separator && text[at] != '\n' &&
                   text[at] != '\r') {
                // Text after a closing quote joins the same field: "ab"c gives abc. A quote that
                // is not the field's first character is kept as it stands.
                field.push_back(text[at++]);
            }
            row.fields.push_back(std::move(field));
            // After a separator another field always follows, even at the end of the text, so "a;"
            // gives two fields, the second empty.
            if (at < text.size() && text[at] == separator) {
                ++at;
                continue;
            }
            if (at < text.size()) {
                // CR LF is stepped over as one break; otherwise its LF would start a blank record
                // and the line count would run ahead.
                if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
                ++at;
                ++line;
            }
            break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::string decode_csv_text(std::string_view bytes, CsvEncoding encoding) {
    // The mark is removed before the encoding is considered, so it does not turn into three stray
    // characters when the rest is read as Windows-1251.
    if (bytes.starts_with(UTF8_BOM)) bytes.remove_prefix(UTF8_BOM.size());
    if (encoding == CsvEncoding::utf8) return valid_utf8(bytes);
    return windows_1251_to_utf8(bytes);
}

CsvEncoding guess_csv_encoding(std::string_view bytes) {
    return is_valid_utf8(bytes) ? CsvEncoding::utf8 : CsvEncoding::windows1251;
}

std::vector<CsvRow> split_csv_rows(std::string_view utf8_text, char separator) {
    return split_rows(utf8_text, separator, std::numeric_limits<std::size_t>::max(), true);
}

std::vector<CsvRow> split_csv_head(std::string_view utf8_text, char separator, std::size_t limit) {
    return split_rows(utf8_text, separator, limit, false);
}

bool is_blank(const CsvRow& row) {
    // A record without fields counts as blank too, since all_of is true for an empty range.
    return std::all_of(row.fields.begin(), row.fields.end(),
                       [](const std::string& field) { return trim(field).empty(); });
}

const std::string* field_at(const CsvRow& row, int column) {
    // The negative test comes first so that -1 can stand for an absent column. The returned
    // pointer leads into the row and is valid only while the row and its fields stay unchanged.
    if (column < 0 || column >= static_cast<int>(row.fields.size())) return nullptr;
    return &row.fields[column];
}

}  // namespace krestal
