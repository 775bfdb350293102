#include "statements/bank_csv.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "statements/csv_row_money.h"
#include "statements/statement_values.h"
#include "utils/errors.h"
#include "utils/iban.h"
#include "utils/letter_case.h"
#include "utils/text.h"

namespace krestal {

namespace {

using statement_values::invalid_date_reason;

constexpr const char* LAYOUT_INCOMPLETE =
    "Посочете колоната с датата и колоната със сумата (или колоните за дебит и кредит).";
constexpr const char* MARKER_WITHOUT_AMOUNT =
    "Колоната за дебит/кредит казва посоката на сумата от колоната със сумата: посочете и "
    "колоната със сумата или махнете колоната за дебит/кредит.";

std::string fields_count(std::size_t count) {
    return count == 1 ? "1 поле" : std::to_string(count) + " полета";
}

std::string optional_field(const CsvRow& row, int column) {
    const std::string* text = field_at(row, column);
    return text ? trimmed(*text) : std::string();
}

void require_usable(const CsvLayout& layout) {
    if (layout.date_column < 0 ||
        (layout.amount_column < 0 && layout.debit_column < 0 && layout.credit_column < 0)) {
        throw ValidationError(LAYOUT_INCOMPLETE);
    }
    if (layout.marker_column >= 0 && layout.amount_column < 0) {
        throw ValidationError(MARKER_WITHOUT_AMOUNT);
    }
    if (layout.separator == '"' || layout.separator == '\n' || layout.separator == '\r' ||
        layout.separator == '\0') {
        throw ValidationError("Изберете друг разделител на полетата.");
    }
}

int widest_column(const CsvLayout& layout) {
    return std::max({layout.date_column, layout.amount_column, layout.debit_column,
                     layout.credit_column, layout.counterparty_column, layout.iban_column,
                     layout.reason_column, layout.reference_column, layout.currency_column,
                     layout.marker_column});
}

// A row with a filled field beyond the header's columns was split where the
// bank did not mean it: most often an unquoted decimal comma in a file
// separated by commas, whose cents would land in the next column. Empty
// fields there (a line ending in the separator) say nothing.
void require_within_header(const CsvRow& row, std::size_t header_width) {
    for (std::size_t column = header_width; column < row.fields.size(); ++column) {
        if (trim(row.fields[column]).empty()) continue;
        throw ValidationError("Ред " + std::to_string(row.line) + " на файла има повече полета (" +
                              std::to_string(row.fields.size()) + ") от заглавния ред (" +
                              std::to_string(header_width) +
                              "), затова сумите му може да са разделени на две. Файлът не е "
                              "внесен: проверете разделителя на полетата и дали сумите със "
                              "запетая са в кавички.");
    }
}

bool is_latin_code(std::string_view text) {
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

// The currency a money column's title names in brackets ("Сума (USD)"),
// upper-cased; empty when none. One named by a word or a sign ("Сума (лв.)")
// is refused: which code it stands for would be a guess.
std::string currency_in_title(std::string_view title) {
    const std::size_t open = title.rfind('(');
    const std::size_t close = title.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return "";
    }
    const std::string_view inside = trim(title.substr(open + 1, close - open - 1));
    if (is_latin_code(inside)) {
        std::string code(inside);
        for (char& c : code) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
        return code;
    }
    const std::string word = lower_case(inside);
    for (std::string_view name : {"лв", "лв.", "лева", "евро", "€", "$", "£"}) {
        if (word == name) {
            throw ValidationError("Заглавието „" + valid_utf8(trim(title)) +
                                  "“ назовава валутата на сумите, но не с трибуквен код. Файлът "
                                  "не е внесен: напишете в заглавието кода на валутата (например "
                                  "„Сума (EUR)“) или посочете колона с валутата.");
        }
    }
    return "";
}

// The currency of every row when the file has no currency column but the
// header names one for the money columns.
std::string currency_of_header(const CsvRow* header, const CsvLayout& layout) {
    if (!header || layout.currency_column >= 0) return "";
    for (int column : {layout.amount_column, layout.debit_column, layout.credit_column}) {
        const std::string* title = field_at(*header, column);
        if (!title) continue;
        std::string code = currency_in_title(*title);
        if (!code.empty()) return code;
    }
    return "";
}

// The statement line of a data row that is not blank, or the reason it
// cannot be read.
std::optional<StatementLine> line_of_row(const CsvRow& row, const CsvLayout& layout,
                                         const std::string& header_currency, std::string& reason) {
    const std::size_t needed = static_cast<std::size_t>(widest_column(layout)) + 1;
    if (row.fields.size() < needed) {
        reason = "Редът има " + fields_count(row.fields.size()) +
                 ", а според избраните колони трябва да има поне " + std::to_string(needed) + ".";
        return std::nullopt;
    }
    const std::string& date_text = row.fields[layout.date_column];
    if (trim(date_text).empty()) {
        reason = "Редът няма дата.";
        return std::nullopt;
    }
    const std::optional<std::string> date = csv_date(date_text, layout.date_format);
    if (!date) {
        reason = invalid_date_reason(date_text);
        return std::nullopt;
    }
    const std::optional<std::int64_t> amount = csv_row_amount(row, layout, reason);
    if (!amount) return std::nullopt;

    StatementLine line;
    line.amount_minor = *amount < 0 ? -*amount : *amount;
    line.credit = *amount > 0;
    line.currency = csv_row_currency(row, layout);
    if (line.currency.empty()) line.currency = header_currency;
    line.booking_date = *date;
    line.bank_reference = optional_field(row, layout.reference_column);
    line.counterparty_name = optional_field(row, layout.counterparty_column);
    const std::string iban = normalize_iban(optional_field(row, layout.iban_column));
    if (is_valid_iban(iban)) line.counterparty_iban = iban;
    line.remittance = optional_field(row, layout.reason_column);
    line.source_line = row.line;
    return line;
}

// The statement of the data rows among `rows`, the header rows passed over.
StatementFile read_statement_rows(const std::vector<CsvRow>& rows, const CsvLayout& layout) {
    StatementFile file;
    Statement statement;
    const std::size_t header_rows = header_row_count(layout);
    // The titles are the last row before the data, unless that is blank.
    const CsvRow* header =
        header_rows > 0 && header_rows <= rows.size() ? &rows[header_rows - 1] : nullptr;
    if (header && is_blank(*header)) header = nullptr;
    const std::string header_currency = currency_of_header(header, layout);
    for (std::size_t index = header_rows; index < rows.size(); ++index) {
        const CsvRow& row = rows[index];
        if (is_blank(row)) continue;
        if (header) require_within_header(row, header->fields.size());
        std::string reason;
        std::optional<StatementLine> line = line_of_row(row, layout, header_currency, reason);
        if (!line) {
            file.skipped.push_back({row.line, std::move(reason)});
            continue;
        }
        if (statement.from_date.empty() || line->booking_date < statement.from_date) {
            statement.from_date = line->booking_date;
        }
        if (line->booking_date > statement.to_date) statement.to_date = line->booking_date;
        statement.lines.push_back(std::move(*line));
    }
    file.statements.push_back(std::move(statement));
    return file;
}

}  // namespace

std::vector<std::string> csv_column_titles(std::string_view bytes, const CsvLayout& layout) {
    const std::string text = csv_sample_text(bytes, layout.encoding);
    const std::size_t header_rows = header_row_count(layout);
    const std::vector<CsvRow> rows =
        split_csv_head(text, layout.separator, header_rows + CSV_SAMPLE_DATA_ROWS);
    std::size_t width = 0;
    for (std::size_t index = header_rows; index < rows.size(); ++index) {
        width = std::max(width, rows[index].fields.size());
    }
    const std::vector<std::string>* header = nullptr;
    if (header_rows > 0 && header_rows <= rows.size()) {
        header = &rows[header_rows - 1].fields;
        width = std::max(width, header->size());
    }
    std::vector<std::string> titles;
    for (std::size_t column = 0; column < width; ++column) {
        std::string title = header && column < header->size() ? trimmed((*header)[column]) : "";
        if (title.empty()) title = "Колона " + std::to_string(column + 1);
        titles.push_back(std::move(title));
    }
    return titles;
}

StatementFile read_bank_csv(std::string_view bytes, const CsvLayout& layout) {
    require_usable(layout);
    return read_statement_rows(
        split_csv_rows(decode_csv_text(bytes, layout.encoding), layout.separator), layout);
}

StatementFile read_bank_csv_head(std::string_view bytes, const CsvLayout& layout,
                                 std::size_t data_rows) {
    require_usable(layout);
    // Blank rows are passed over, so a few more are read than shown.
    const std::size_t limit = header_row_count(layout) + data_rows * 2;
    std::vector<CsvRow> rows =
        split_csv_head(csv_sample_text(bytes, layout.encoding), layout.separator, limit);
    // A sample that ends before the rows do may end inside its last row,
    // which is then not read: cut short, its cells could say anything.
    if (bytes.size() > CSV_SAMPLE_BYTES && rows.size() < limit && !rows.empty()) rows.pop_back();
    return read_statement_rows(rows, layout);
}

}  // namespace krestal
