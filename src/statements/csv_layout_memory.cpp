/*
 * Stores a CSV layout as JSON, reads it back, and decides which layout to use for a given file.
 * layout_for_file takes the encoding from the file, compares the remembered header titles, fills
 * in columns, and then tries other date and decimal formats by counting the rows each one reads. A
 * fresh guess replaces the remembered layout when the titles differ, or when only the guess reads
 * any rows. Stored values of a wrong type or range raise ValidationError, while a missing key
 * keeps its default.
 */
#include "statements/csv_layout_memory.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "statements/bank_csv.h"
#include "statements/csv_layout_guess.h"
#include "utils/errors.h"
#include "utils/text.h"

namespace krestal {

namespace {

constexpr const char* LAYOUT_NOT_READ =
    "Запомнените колони на банковия файл не могат да бъдат прочетени. Посочете колоните "
    "отново.";

constexpr int MAX_COLUMN = 999;

struct ColumnKey {
    const char* key;
    int CsvLayout::*column;
};

// The one table behind both writing and reading. A key renamed here would no longer be found in
// stored layouts, and its column would become -1 without an error.
constexpr std::array<ColumnKey, 10> COLUMN_KEYS = {{
    {"date_column", &CsvLayout::date_column},
    {"amount_column", &CsvLayout::amount_column},
    {"debit_column", &CsvLayout::debit_column},
    {"credit_column", &CsvLayout::credit_column},
    {"counterparty_column", &CsvLayout::counterparty_column},
    {"iban_column", &CsvLayout::iban_column},
    {"reason_column", &CsvLayout::reason_column},
    {"reference_column", &CsvLayout::reference_column},
    {"currency_column", &CsvLayout::currency_column},
    {"marker_column", &CsvLayout::marker_column},
}};

// Keys that a layout remembered by an earlier version has not.
constexpr std::array<const char*, 2> LATER_KEYS = {"currency_column", "marker_column"};

// Refuses 3.0 and "3" as well as values out of range; the range is tested on the wide type, before
// the narrowing cast.
int integer_in(const nlohmann::json& value, int low, int high) {
    if (!value.is_number_integer()) throw ValidationError(LAYOUT_NOT_READ);
    const auto number = value.get<long long>();
    if (number < low || number > high) throw ValidationError(LAYOUT_NOT_READ);
    return static_cast<int>(number);
}

// How many of the file's first rows a layout reads.
std::size_t rows_read(std::string_view bytes, const CsvLayout& layout) {
    constexpr std::size_t LOOKED_AT = 40;
    // A layout the reader refuses scores 0, so a failed trial loses the comparison and does not
    // stop it.
    try {
        return read_bank_csv_head(bytes, layout, LOOKED_AT).statements.at(0).lines.size();
    } catch (const ValidationError&) {
        return 0;
    }
}

// The remembered decimal mark and date format, unless the other ones read
// more of the file's first rows: an export that changed them says so itself.
CsvLayout with_the_files_formats(std::string_view bytes, CsvLayout layout) {
    std::size_t best = rows_read(bytes, layout);
    // Each variant starts from this copy. Built from the current winner instead, the last one
    // could flip an already flipped mark back.
    const CsvLayout remembered = layout;
    for (const auto& [other_mark, other_dates] :
         {std::pair{true, false}, {false, true}, {true, true}}) {
        CsvLayout variant = remembered;
        if (other_mark) variant.decimal_comma = !variant.decimal_comma;
        if (other_dates) {
            variant.date_format = variant.date_format == CsvDateFormat::iso
                                      ? CsvDateFormat::day_month_year
                                      : CsvDateFormat::iso;
        }
        const std::size_t read = rows_read(bytes, variant);
        // A tie keeps the earlier choice. If the remembered formats and the other mark read 0
        // rows, the other dates 38 and both changes 38, only the date format changes.
        if (read > best) {
            best = read;
            layout = variant;
        }
    }
    return layout;
}

// A layout remembered before the currency and marker columns could be
// chosen ignored them, and one remembered without its header cannot tell a
// column the file added since: the file's own titles (or a column of
// markers) name them now, so that a row in another currency or a debit
// marked by a letter is read as what it is.
CsvLayout with_columns_named_since(std::string_view bytes, CsvLayout layout) {
    const CsvLayout guessed = guess_csv_layout_partially(bytes);
    // Column indexes from the guess mean the same columns only when both layouts split rows alike
    // and start the data at the same row.
    if (guessed.separator != layout.separator || guessed.header_rows != layout.header_rows) {
        return layout;
    }
    if (layout.currency_column < 0 && guessed.currency_column >= 0 &&
        !uses_column(layout, guessed.currency_column)) {
        layout.currency_column = guessed.currency_column;
    }
    // A marker gives the direction of one amount column, so it is taken over only when both
    // layouts read the same one.
    if (layout.marker_column < 0 && layout.amount_column >= 0 &&
        guessed.amount_column == layout.amount_column && guessed.marker_column >= 0 &&
        !uses_column(layout, guessed.marker_column)) {
        layout.marker_column = guessed.marker_column;
    }
    layout.from_older_version = false;
    return layout;
}

}  // namespace

std::string csv_layout_to_json(const CsvLayout& layout) {
    nlohmann::json json = {
        {"separator", std::string(1, layout.separator)},
        {"encoding", layout.encoding == CsvEncoding::utf8 ? "utf-8" : "windows-1251"},
        {"decimal_comma", layout.decimal_comma},
        {"date_format", layout.date_format == CsvDateFormat::iso ? "YYYY-MM-DD" : "DD.MM.YYYY"},
        {"header_rows", layout.header_rows},
    };
    // from_older_version is not stored: csv_layout_from_json works it out from absent keys. As the
    // whole table is written here, a layout saved now reads back as current.
    for (const ColumnKey& key : COLUMN_KEYS) json[key.key] = layout.*key.column;
    if (!layout.header.empty()) json["header"] = layout.header;
    return json.dump();
}

CsvLayout csv_layout_from_json(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value, which is no object and so meets
    // the same refusal.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) throw ValidationError(LAYOUT_NOT_READ);
    CsvLayout layout;
    const auto value = [&](const char* key) -> const nlohmann::json* {
        const auto found = json.find(key);
        return found == json.end() ? nullptr : &*found;
    };
    const auto text_of = [&](const nlohmann::json& item) {
        if (!item.is_string()) throw ValidationError(LAYOUT_NOT_READ);
        return item.get<std::string>();
    };
    if (const nlohmann::json* item = value("separator")) {
        const std::string separator = text_of(*item);
        if (separator.size() != 1 || separator == "\"" || separator == "\n" || separator == "\r") {
            throw ValidationError(LAYOUT_NOT_READ);
        }
        layout.separator = separator.front();
    }
    if (const nlohmann::json* item = value("encoding")) {
        const std::string encoding = text_of(*item);
        if (encoding != "utf-8" && encoding != "windows-1251")
            throw ValidationError(LAYOUT_NOT_READ);
        layout.encoding = encoding == "utf-8" ? CsvEncoding::utf8 : CsvEncoding::windows1251;
    }
    if (const nlohmann::json* item = value("decimal_comma")) {
        if (!item->is_boolean()) throw ValidationError(LAYOUT_NOT_READ);
        layout.decimal_comma = item->get<bool>();
    }
    if (const nlohmann::json* item = value("date_format")) {
        const std::string format = text_of(*item);
        if (format != "YYYY-MM-DD" && format != "DD.MM.YYYY")
            throw ValidationError(LAYOUT_NOT_READ);
        layout.date_format =
            format == "YYYY-MM-DD" ? CsvDateFormat::iso : CsvDateFormat::day_month_year;
    }
    if (const nlohmann::json* item = value("header_rows")) {
        layout.header_rows = integer_in(*item, 0, MAX_COLUMN);
    }
    for (const ColumnKey& key : COLUMN_KEYS) {
        if (const nlohmann::json* item = value(key.key)) {
            layout.*key.column = integer_in(*item, -1, MAX_COLUMN);
        }
    }
    // One absent key is enough; a key that is present with -1 counts as a choice of no column.
    layout.from_older_version = std::any_of(LATER_KEYS.begin(), LATER_KEYS.end(),
                                            [&](const char* key) { return !value(key); });
    if (const nlohmann::json* item = value("header")) {
        if (!item->is_array()) throw ValidationError(LAYOUT_NOT_READ);
        for (const nlohmann::json& title : *item) layout.header.push_back(text_of(title));
    }
    return layout;
}

std::vector<std::string> csv_header_row(std::string_view bytes, const CsvLayout& layout) {
    if (layout.header_rows <= 0) return {};
    const std::size_t header_rows = header_row_count(layout);
    const std::vector<CsvRow> rows =
        split_csv_head(csv_sample_text(bytes, layout.encoding), layout.separator, header_rows);
    // With header_rows 3 the titles are in the third row; a file of two rows has none to give.
    if (rows.size() < header_rows) return {};
    std::vector<std::string> titles;
    for (const std::string& cell : rows.back().fields) titles.push_back(trimmed(cell));
    return titles;
}

CsvLayoutChoice layout_for_file(std::string_view bytes,
                                const std::optional<CsvLayout>& remembered) {
    if (!remembered) return {guess_csv_layout_partially(bytes), false};
    CsvLayout layout = *remembered;
    // Set before the titles are compared, because csv_header_row decodes the file with it.
    layout.encoding = guess_csv_encoding(bytes);
    // The comparison is exact, in order and number too, so one added or moved column leads to a
    // new guess. A layout without stored titles skips it.
    if (!layout.header.empty() && layout.header != csv_header_row(bytes, layout)) {
        return {guess_csv_layout_partially(bytes), true};
    }
    if (layout.from_older_version || layout.header.empty()) {
        layout = with_columns_named_since(bytes, layout);
    }
    // Comes after the columns are filled in, so that the trial reads use the final set of them.
    layout = with_the_files_formats(bytes, layout);
    // A remembered layout that reads none of the rows another reading does
    // is no longer the file's.
    if (rows_read(bytes, layout) == 0) {
        CsvLayout guessed = guess_csv_layout_partially(bytes);
        // The guess has to read at least one row to win; if neither layout does, the remembered
        // one is returned and the flag stays false.
        if (rows_read(bytes, guessed) > 0) return {std::move(guessed), true};
    }
    return {layout, false};
}

}  // namespace krestal
