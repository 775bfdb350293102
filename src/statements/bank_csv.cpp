#include "statements/bank_csv.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <optional>
#include <tuple>

#include "statements/statement_values.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/iban.h"
#include "utils/letter_case.h"
#include "utils/text.h"

namespace krestal {

namespace {

using statement_values::exact_amount_minor;
using statement_values::invalid_amount_reason;
using statement_values::invalid_date_reason;

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr const char* COLUMNS_NOT_RECOGNISED =
    "Не можах да разпозная колоните на файла. Посочете ги ръчно.";
constexpr const char* LAYOUT_INCOMPLETE =
    "Посочете колоната с датата и колоната със сумата (или колоните за дебит и кредит).";

// The guess looks at the first bytes and rows only: enough for a header
// after a few lines about the account, and for the first data rows.
constexpr std::size_t SAMPLE_BYTES = 256 * 1024;
constexpr std::size_t SAMPLE_ROWS = 60;
constexpr std::size_t HEADER_SEARCH_ROWS = 20;
constexpr std::size_t DATA_ROWS_LOOKED_AT = 40;

// Code page 1251 from 0x80 on (0x98 is unassigned). 0xC0-0xFF are А-я in order.
constexpr std::array<char16_t, 64> WINDOWS_1251_HIGH = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char16_t windows_1251_character(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xC0) return WINDOWS_1251_HIGH[byte - 0x80];
    return static_cast<char16_t>(0x0410 + (byte - 0xC0));
}

void append_utf8(std::string& out, char16_t character) {
    if (character < 0x80) {
        out.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (character >> 6)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (character >> 12)));
        out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

// ---- Records --------------------------------------------------------------

std::vector<CsvRow> split_rows(std::string_view text, char separator, std::size_t limit,
                               bool strict) {
    std::vector<CsvRow> rows;
    std::size_t at = 0;
    int line = 1;
    while (at < text.size() && rows.size() < limit) {
        CsvRow row{line, {}};
        while (true) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                const int quote_line = line;
                ++at;
                while (true) {
                    if (at >= text.size()) {
                        if (!strict) break;
                        throw ValidationError("Кавичките, отворени на ред " +
                                              std::to_string(quote_line) +
                                              ", не са затворени. Поправете файла или го "
                                              "изтеглете от банката отново.");
                    }
                    const char c = text[at];
                    if (c == '"') {
                        if (at + 1 < text.size() && text[at + 1] == '"') {
                            field.push_back('"');
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    if (c == '\n') ++line;
                    field.push_back(c);
                    ++at;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the field's end.
            while (at < text.size() && text[at] != separator && text[at] != '\n' &&
                   text[at] != '\r') {
                field.push_back(text[at++]);
            }
            row.fields.push_back(std::move(field));
            if (at < text.size() && text[at] == separator) {
                ++at;
                continue;
            }
            if (at < text.size()) {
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

bool is_blank(const CsvRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(),
                       [](const std::string& field) { return trim(field).empty(); });
}

// ---- Dates and amounts ----------------------------------------------------

// The date part of a date cell: what stands before a time.
std::string_view date_part(std::string_view text) {
    text = trim(text);
    text = text.substr(0, std::min(text.find(' '), text.size()));
    if (text.size() > 10 && text[10] == 'T') text = text.substr(0, 10);
    return text;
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

statement_values::AmountStyle amount_style(const CsvLayout& layout) {
    return {layout.decimal_comma ? ',' : '.', true, true};
}

// ---- The header -----------------------------------------------------------

enum class Role { date, amount, debit, credit, counterparty, iban, reason, reference, none };

bool has_any(std::string_view lower, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        return lower.find(word) != std::string_view::npos;
    });
}

// What a header cell names. The more particular words are tried first:
// "IBAN на контрагента" is an IBAN, "Сума дебит" a debit, "Creditor" a party.
Role role_of_title(std::string_view title) {
    const std::string lower = lower_case(trim(title));
    if (lower.empty()) return Role::none;
    if (has_any(lower, {"референц", "reference", "реф."})) return Role::reference;
    if (has_any(lower, {"iban", "сметка", "account"})) return Role::iban;
    if (has_any(lower, {"кредитор", "дебитор", "creditor", "debtor"})) return Role::counterparty;
    if (has_any(lower, {"дата", "date"})) return Role::date;
    const bool debit = has_any(lower, {"дебит", "debit", "теглен", "withdrawal", "разход"});
    const bool credit = has_any(lower, {"кредит", "credit", "постъплен", "deposit", "приход"});
    // "Дебит/Кредит" marks the direction of another column's amount.
    if (debit && credit) return Role::none;
    if (debit) return Role::debit;
    if (credit) return Role::credit;
    if (has_any(lower, {"сума", "amount"})) return Role::amount;
    if (has_any(lower, {"контрагент", "наредител", "получател", "име", "beneficiary",
                        "counterparty", "payee", "payer", "name", "партньор", "partner"})) {
        return Role::counterparty;
    }
    if (has_any(lower, {"основание", "описание", "пояснение", "назначение", "reason", "details",
                        "description", "purpose", "narrative", "remittance"})) {
        return Role::reason;
    }
    return Role::none;
}

// How well a date column's title names the day of booking: the booking date
// itself, a plain date, or the value date.
int booking_rank(std::string_view title) {
    const std::string lower = lower_case(title);
    if (has_any(lower, {"осчетовод", "booking", "posting", "booked"})) return 2;
    if (has_any(lower, {"вальор", "валутир", "value"})) return 0;
    return 1;
}

struct HeaderColumns {
    int date = -1, amount = -1, debit = -1, credit = -1;
    int counterparty = -1, iban = -1, reason = -1, reference = -1;
    int found = 0;

    bool complete() const { return date >= 0 && (amount >= 0 || (debit >= 0 && credit >= 0)); }
};

HeaderColumns header_columns(const std::vector<std::string>& cells) {
    HeaderColumns columns;
    int date_rank = -1;
    const auto take = [&](int& slot, int index) {
        if (slot >= 0) return;
        slot = index;
        ++columns.found;
    };
    for (int index = 0; index < static_cast<int>(cells.size()); ++index) {
        switch (role_of_title(cells[index])) {
            case Role::date: {
                const int rank = booking_rank(cells[index]);
                if (columns.date < 0) ++columns.found;
                if (rank > date_rank) {
                    columns.date = index;
                    date_rank = rank;
                }
                break;
            }
            case Role::amount:
                take(columns.amount, index);
                break;
            case Role::debit:
                take(columns.debit, index);
                break;
            case Role::credit:
                take(columns.credit, index);
                break;
            case Role::counterparty:
                take(columns.counterparty, index);
                break;
            case Role::iban:
                take(columns.iban, index);
                break;
            case Role::reason:
                take(columns.reason, index);
                break;
            case Role::reference:
                take(columns.reference, index);
                break;
            case Role::none:
                break;
        }
    }
    return columns;
}

void apply(const HeaderColumns& columns, CsvLayout& layout) {
    layout.date_column = columns.date;
    // Debit and credit apart are more particular than an amount column,
    // which may then be a sum of both.
    const bool apart = columns.debit >= 0 && columns.credit >= 0;
    layout.amount_column = apart ? -1 : columns.amount;
    layout.debit_column = columns.amount >= 0 && !apart ? -1 : columns.debit;
    layout.credit_column = columns.amount >= 0 && !apart ? -1 : columns.credit;
    layout.counterparty_column = columns.counterparty;
    layout.iban_column = columns.iban;
    layout.reason_column = columns.reason;
    layout.reference_column = columns.reference;
}

// ---- The guess ------------------------------------------------------------

constexpr std::array<char, 4> SEPARATORS = {';', '\t', ',', '|'};

struct Guess {
    CsvLayout layout;
    bool complete = false;
};

const std::string* cell(const CsvRow& row, int column) {
    if (column < 0 || column >= static_cast<int>(row.fields.size())) return nullptr;
    return &row.fields[column];
}

// The separator that splits the first rows into the same number of fields
// (more than one) most often.
char separator_by_count(std::string_view text) {
    char best = ';';
    std::size_t best_score = 0;
    for (char separator : SEPARATORS) {
        const std::vector<CsvRow> rows = split_rows(text, separator, HEADER_SEARCH_ROWS, false);
        std::vector<std::size_t> counts;
        for (const CsvRow& row : rows) {
            if (row.fields.size() > 1) counts.push_back(row.fields.size());
        }
        std::size_t score = 0;
        for (std::size_t count : counts) {
            score = std::max<std::size_t>(score, std::count(counts.begin(), counts.end(), count));
        }
        if (score > best_score) {
            best = separator;
            best_score = score;
        }
    }
    return best;
}

void guess_date_format(const std::vector<CsvRow>& data, CsvLayout& layout) {
    int iso = 0;
    int day_first = 0;
    for (const CsvRow& row : data) {
        const std::string* text = cell(row, layout.date_column);
        if (!text) continue;
        if (csv_date(*text, CsvDateFormat::iso)) ++iso;
        if (csv_date(*text, CsvDateFormat::day_month_year)) ++day_first;
    }
    layout.date_format = iso > day_first ? CsvDateFormat::iso : CsvDateFormat::day_month_year;
}

// Which of "," and "." the amounts end in before one or two digits.
void guess_decimal_mark(const std::vector<CsvRow>& data, CsvLayout& layout) {
    int comma = 0;
    int point = 0;
    for (const CsvRow& row : data) {
        for (int column : {layout.amount_column, layout.debit_column, layout.credit_column}) {
            const std::string* text = cell(row, column);
            if (!text) continue;
            const std::string_view value = trim(*text);
            const std::size_t mark = value.find_last_of(",.");
            if (mark == std::string_view::npos) continue;
            const std::size_t decimals = value.size() - mark - 1;
            if (decimals < 1 || decimals > 2) continue;
            (value[mark] == ',' ? comma : point) += 1;
        }
    }
    if (comma != point) {
        layout.decimal_comma = comma > point;
    } else {
        layout.decimal_comma = layout.separator != ',';
    }
}

bool has_date(const CsvRow& row) {
    return std::any_of(row.fields.begin(), row.fields.end(), [](const std::string& field) {
        return csv_date(field, CsvDateFormat::iso) ||
               csv_date(field, CsvDateFormat::day_month_year);
    });
}

Guess guess(std::string_view bytes) {
    Guess result;
    CsvLayout& layout = result.layout;
    layout.encoding = guess_csv_encoding(bytes);
    const std::string text = decode_csv_text(bytes.substr(0, SAMPLE_BYTES), layout.encoding);

    // The header: the row, among the first ones and with any separator,
    // whose titles name the most columns, a complete set before any other;
    // among equals, the one split into more cells ("Дата,Нещо" is two).
    HeaderColumns best;
    std::size_t best_cells = 0;
    std::size_t header_row = 0;
    bool header_found = false;
    for (char separator : SEPARATORS) {
        const std::vector<CsvRow> rows = split_rows(text, separator, HEADER_SEARCH_ROWS, false);
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const HeaderColumns columns = header_columns(rows[index].fields);
            if (columns.found == 0) continue;
            const auto rank = [](const HeaderColumns& header, std::size_t cells) {
                return std::tuple(header.complete(), header.found, cells);
            };
            if (header_found &&
                rank(columns, rows[index].fields.size()) <= rank(best, best_cells)) {
                continue;
            }
            best = columns;
            best_cells = rows[index].fields.size();
            header_row = index;
            header_found = true;
            layout.separator = separator;
        }
    }
    if (!header_found) layout.separator = separator_by_count(text);

    const std::vector<CsvRow> rows = split_rows(text, layout.separator, SAMPLE_ROWS, false);
    if (header_found) {
        apply(best, layout);
        layout.header_rows = static_cast<int>(header_row) + 1;
    } else {
        layout.header_rows = !rows.empty() && has_date(rows.front()) ? 0 : 1;
    }
    std::vector<CsvRow> data;
    for (std::size_t index = static_cast<std::size_t>(layout.header_rows);
         index < rows.size() && data.size() < DATA_ROWS_LOOKED_AT; ++index) {
        if (!is_blank(rows[index])) data.push_back(rows[index]);
    }
    guess_date_format(data, layout);
    guess_decimal_mark(data, layout);
    result.complete = header_found && best.complete();
    return result;
}

// ---- Reading --------------------------------------------------------------

std::string fields_count(std::size_t count) {
    return count == 1 ? "1 поле" : std::to_string(count) + " полета";
}

std::optional<std::int64_t> read_amount(const std::string& text, const CsvLayout& layout,
                                        std::string& reason) {
    const std::optional<std::int64_t> amount = exact_amount_minor(text, amount_style(layout));
    if (!amount) reason = invalid_amount_reason(text);
    return amount;
}

// The signed amount of a row (negative = money out), or the reason there is none.
std::optional<std::int64_t> row_amount(const CsvRow& row, const CsvLayout& layout,
                                       std::string& reason) {
    if (layout.amount_column >= 0) {
        const std::string& text = row.fields[layout.amount_column];
        if (trim(text).empty()) {
            reason = "Редът няма сума.";
            return std::nullopt;
        }
        const std::optional<std::int64_t> amount = read_amount(text, layout, reason);
        if (amount && *amount == 0) {
            reason = "Сумата на реда е нула.";
            return std::nullopt;
        }
        return amount;
    }
    // Debit and credit apart: the one filled in with something other than
    // zero; its sign does not matter, the column gives the direction.
    std::optional<std::int64_t> debit;
    std::optional<std::int64_t> credit;
    for (const auto& [column, slot] :
         {std::pair{layout.debit_column, &debit}, std::pair{layout.credit_column, &credit}}) {
        if (column < 0 || trim(row.fields[column]).empty()) continue;
        const std::optional<std::int64_t> amount = read_amount(row.fields[column], layout, reason);
        if (!amount) return std::nullopt;
        if (*amount != 0) *slot = *amount < 0 ? -*amount : *amount;
    }
    if (debit && credit) {
        reason = "Редът има сума и в колоната за дебит, и в колоната за кредит.";
        return std::nullopt;
    }
    if (!debit && !credit) {
        reason = "Редът няма сума нито в колоната за дебит, нито в колоната за кредит.";
        return std::nullopt;
    }
    return debit ? -*debit : *credit;
}

std::string optional_field(const CsvRow& row, int column) {
    const std::string* text = cell(row, column);
    return text ? trimmed(*text) : std::string();
}

void require_usable(const CsvLayout& layout) {
    if (layout.date_column < 0 ||
        (layout.amount_column < 0 && layout.debit_column < 0 && layout.credit_column < 0)) {
        throw ValidationError(LAYOUT_INCOMPLETE);
    }
    if (layout.separator == '"' || layout.separator == '\n' || layout.separator == '\r' ||
        layout.separator == '\0') {
        throw ValidationError("Изберете друг разделител на полетата.");
    }
}

}  // namespace

std::string decode_csv_text(std::string_view bytes, CsvEncoding encoding) {
    if (bytes.starts_with(UTF8_BOM)) bytes.remove_prefix(UTF8_BOM.size());
    if (encoding == CsvEncoding::utf8) return valid_utf8(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char byte : bytes)
        append_utf8(text, windows_1251_character(static_cast<unsigned char>(byte)));
    return text;
}

CsvEncoding guess_csv_encoding(std::string_view bytes) {
    return is_valid_utf8(bytes) ? CsvEncoding::utf8 : CsvEncoding::windows1251;
}

std::vector<CsvRow> split_csv_rows(std::string_view utf8_text, char separator) {
    return split_rows(utf8_text, separator, std::numeric_limits<std::size_t>::max(), true);
}

CsvLayout guess_csv_layout(std::string_view bytes) {
    Guess result = guess(bytes);
    if (!result.complete) throw ValidationError(COLUMNS_NOT_RECOGNISED);
    return result.layout;
}

CsvLayout guess_csv_layout_partially(std::string_view bytes) {
    return guess(bytes).layout;
}

std::vector<std::string> csv_column_titles(std::string_view bytes, const CsvLayout& layout) {
    const std::string text = decode_csv_text(bytes.substr(0, SAMPLE_BYTES), layout.encoding);
    const std::size_t header_rows = static_cast<std::size_t>(std::max(0, layout.header_rows));
    const std::vector<CsvRow> rows =
        split_rows(text, layout.separator, header_rows + DATA_ROWS_LOOKED_AT, false);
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

namespace {

int widest_column(const CsvLayout& layout) {
    return std::max({layout.date_column, layout.amount_column, layout.debit_column,
                     layout.credit_column, layout.counterparty_column, layout.iban_column,
                     layout.reason_column, layout.reference_column});
}

// The statement of the data rows among `rows`, the header rows passed over.
StatementFile read_statement_rows(const std::vector<CsvRow>& rows, const CsvLayout& layout) {
    const std::size_t needed = static_cast<std::size_t>(widest_column(layout)) + 1;

    StatementFile file;
    Statement statement;
    const auto skip = [&](const CsvRow& row, std::string reason) {
        file.skipped.push_back({row.line, std::move(reason)});
    };
    for (std::size_t index = static_cast<std::size_t>(std::max(0, layout.header_rows));
         index < rows.size(); ++index) {
        const CsvRow& row = rows[index];
        if (is_blank(row)) continue;
        if (row.fields.size() < needed) {
            skip(row, "Редът има " + fields_count(row.fields.size()) +
                          ", а според избраните колони трябва да има поне " +
                          std::to_string(needed) + ".");
            continue;
        }
        const std::string& date_text = row.fields[layout.date_column];
        if (trim(date_text).empty()) {
            skip(row, "Редът няма дата.");
            continue;
        }
        const std::optional<std::string> date = csv_date(date_text, layout.date_format);
        if (!date) {
            skip(row, invalid_date_reason(date_text));
            continue;
        }
        std::string reason;
        const std::optional<std::int64_t> amount = row_amount(row, layout, reason);
        if (!amount) {
            skip(row, reason);
            continue;
        }

        StatementLine line;
        line.amount_minor = *amount < 0 ? -*amount : *amount;
        line.credit = *amount > 0;
        line.booking_date = *date;
        line.bank_reference = optional_field(row, layout.reference_column);
        line.counterparty_name = optional_field(row, layout.counterparty_column);
        const std::string iban = normalize_iban(optional_field(row, layout.iban_column));
        if (is_valid_iban(iban)) line.counterparty_iban = iban;
        line.remittance = optional_field(row, layout.reason_column);
        line.source_line = row.line;
        if (statement.from_date.empty() || line.booking_date < statement.from_date) {
            statement.from_date = line.booking_date;
        }
        if (line.booking_date > statement.to_date) statement.to_date = line.booking_date;
        statement.lines.push_back(std::move(line));
    }
    file.statements.push_back(std::move(statement));
    return file;
}

}  // namespace

StatementFile read_bank_csv(std::string_view bytes, const CsvLayout& layout) {
    require_usable(layout);
    return read_statement_rows(
        split_csv_rows(decode_csv_text(bytes, layout.encoding), layout.separator), layout);
}

StatementFile read_bank_csv_head(std::string_view bytes, const CsvLayout& layout,
                                 std::size_t data_rows) {
    require_usable(layout);
    const std::size_t header_rows = static_cast<std::size_t>(std::max(0, layout.header_rows));
    // Blank rows are passed over, so a few more are read than shown.
    const std::size_t limit = header_rows + data_rows * 2;
    const std::vector<CsvRow> rows =
        split_rows(decode_csv_text(bytes.substr(0, SAMPLE_BYTES), layout.encoding),
                   layout.separator, limit, false);
    StatementFile file = read_statement_rows(rows, layout);
    // A sample that ends before the rows do may end inside its last row,
    // which is then not shown.
    if (bytes.size() > SAMPLE_BYTES && rows.size() < limit && !rows.empty()) {
        const int last_line = rows.back().line;
        std::erase_if(file.statements.at(0).lines,
                      [&](const StatementLine& line) { return line.source_line == last_line; });
        std::erase_if(file.skipped, [&](const SkippedStatementLine& skipped) {
            return skipped.line_number == last_line;
        });
    }
    return file;
}

std::vector<std::string> csv_header_row(std::string_view bytes, const CsvLayout& layout) {
    if (layout.header_rows <= 0) return {};
    const std::size_t header_rows = static_cast<std::size_t>(layout.header_rows);
    const std::vector<CsvRow> rows =
        split_rows(decode_csv_text(bytes.substr(0, SAMPLE_BYTES), layout.encoding),
                   layout.separator, header_rows, false);
    if (rows.size() < header_rows) return {};
    std::vector<std::string> titles;
    for (const std::string& cell : rows.back().fields) titles.push_back(trimmed(cell));
    return titles;
}

}  // namespace krestal
