/*
 * Exports a report table, whose cells are already formatted texts, either as CSV or as an Excel
 * workbook. The CSV path copies the rows, defuses text cells that look like formulas and passes
 * the result to the CSV writer. The workbook path reads amounts and dates back out of their texts
 * to write typed cells, fills a partial file through libxlsxwriter and commits it only after the
 * workbook has closed without an error. Filesystem errors on that path are rethrown under the
 * destination's name.
 */
#include "models/report_files.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>

#include "db/records.h"
#include "models/csv_file.h"
#include "platform/partial_file.h"
#include "platform/paths.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"

namespace krestal {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view FORMULA_STARTS = "=+-@\t\r";
// In Excel's character units. The cap applies after the padding: a longest text of 10 characters
// gives a width of 12, one of 80 gives 60.
constexpr double MAX_COLUMN_WIDTH = 60;

bool looks_like_formula(const std::string& cell) {
    return !cell.empty() && FORMULA_STARTS.find(cell.front()) != std::string_view::npos;
}

// "1 234,56 EUR" back to its hundredths: the program formatted it, so it reads
// exactly; absent for a text that is no such amount.
std::optional<Minor> amount_of(const std::string& cell) {
    // The last space parts the amount from the currency code, while earlier ones group digits: "1
    // 234,56 EUR" leaves "1 234,56", which is 123456 hundredths. The cell therefore has to end
    // with a code.
    const std::size_t space = cell.rfind(' ');
    if (space == std::string::npos) return std::nullopt;
    try {
        return money_to_minor(std::string_view(cell).substr(0, space));
    } catch (const ValidationError&) {
        return std::nullopt;
    }
}

// Absent for a text that is no date, so that the caller can still write the cell as text. The
// three zeros are the hour, minute and second.
std::optional<lxw_datetime> date_of(const std::string& cell) {
    try {
        const std::chrono::year_month_day date = parse_iso_date(cell);
        return lxw_datetime{static_cast<int>(date.year()),
                            static_cast<int>(static_cast<unsigned>(date.month())),
                            static_cast<int>(static_cast<unsigned>(date.day())),
                            0,
                            0,
                            0};
    } catch (const ValidationError&) {
        return std::nullopt;
    }
}

// Characters, not bytes: what a column's width is counted in.
std::size_t length_of(std::string_view text) {
    // In UTF-8 each byte after a character's first has the form 10xxxxxx; skipping those counts
    // characters. "Общо" takes 8 bytes and counts as 4.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// "Общо" becomes "Общо (EUR)" for a money column, because the numbers written below it no longer
// show their currency. The CSV keeps the plain heading, as its cells still carry the code.
std::string heading_of(const ColumnSpec& column, const std::string& currency) {
    if (column.kind != ColumnKind::money || currency.empty()) return column.heading;
    return column.heading + " (" + currency + ")";
}

[[noreturn]] void fail(const fs::path& destination, const std::string& reason) {
    throw FileWriteError("Файлът не може да бъде записан: " + platform::utf8(destination) + " (" +
                         reason + ")");
}

// One workbook in the making; closed (and so written) by `close`, or freed
// unwritten when it goes first.
class Workbook {
  public:
    explicit Workbook(const fs::path& file)
        : workbook_(workbook_new(platform::utf8(file).c_str())) {}
    ~Workbook() {
        // Closing is the only way to free it; what it writes is dropped with the partial file.
        if (workbook_ != nullptr) workbook_close(workbook_);
    }
    // A copy would hold the same pointer, and both destructors would close it.
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return workbook_; }

    // Writes the file; the libraries' reason when it cannot.
    std::optional<std::string> close() {
        const lxw_error result = workbook_close(workbook_);
        // workbook_close frees the workbook even when it reports an error, so the pointer is
        // dropped before the result is examined; otherwise the destructor would close it a second
        // time.
        workbook_ = nullptr;
        if (result == LXW_NO_ERROR) return std::nullopt;
        return lxw_strerror(result);
    }

  private:
    lxw_workbook* workbook_;
};

void write_sheet(lxw_workbook* workbook, const ReportTable& table) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, table.name.c_str());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    // Excel's own notation; a Bulgarian Excel shows it as "# ##0,00".
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");
    // Excel stores a date as a day number, and without this format the cell would show that
    // number.
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");

    std::vector<std::size_t> widths(table.columns.size(), 0);
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        const std::string heading = heading_of(table.columns[column], table.currency);
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), heading.c_str(), bold);
        widths[column] = length_of(heading);
    }
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const auto sheet_row = static_cast<lxw_row_t>(row + 1);
        for (std::size_t column = 0; column < table.columns.size(); ++column) {
            // Each row needs at least as many cells as there are columns; at() throws on a shorter
            // one.
            const std::string& cell = table.rows[row].at(column);
            const auto sheet_column = static_cast<lxw_col_t>(column);
            // Measured on the text as shown, currency code included, even where a bare number is
            // written instead.
            widths[column] = std::max(widths[column], length_of(cell));
            const ColumnKind kind = table.columns[column].kind;
            if (kind == ColumnKind::money) {
                if (const std::optional<Minor> amount = amount_of(cell)) {
                    // The cell takes currency units: 123456 hundredths are written as 1234.56.
                    worksheet_write_number(sheet, sheet_row, sheet_column,
                                           static_cast<double>(*amount) / 100.0, money);
                    continue;
                }
            } else if (kind == ColumnKind::date) {
                if (std::optional<lxw_datetime> day = date_of(cell)) {
                    worksheet_write_datetime(sheet, sheet_row, sheet_column, &*day, date);
                    continue;
                }
            }
            // Text columns come here, and so do money and date cells that could not be read back,
            // so their content is kept. Writing as a string also keeps a leading "=" from becoming
            // a formula.
            worksheet_write_string(sheet, sheet_row, sheet_column, cell.c_str(), nullptr);
        }
    }
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const double width = std::min(MAX_COLUMN_WIDTH, static_cast<double>(widths[column]) + 2);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             width, nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // With no columns, size() - 1 would wrap around. The heading takes row 0, so the number of
    // rows is also the index of the last one: 3 rows end at row 3.
    if (!table.columns.empty()) {
        worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(table.rows.size()),
                             static_cast<lxw_col_t>(table.columns.size() - 1));
    }
}

}  // namespace

void write_report_csv(const fs::path& destination, const ReportTable& table) {
    CsvRecord heading;
    for (const ColumnSpec& column : table.columns) heading.push_back(column.heading);
    std::vector<CsvRecord> rows = table.rows;
    for (CsvRecord& row : rows) {
        for (std::size_t column = 0; column < row.size() && column < table.columns.size();
             ++column) {
            // Limited to text columns: a negative amount begins with a minus as well, and an
            // apostrophe would spoil it as a number.
            if (table.columns[column].kind == ColumnKind::text && looks_like_formula(row[column])) {
                row[column].insert(0, 1, '\'');
            }
        }
    }
    write_csv_file(destination, heading, rows);
}

void write_report_workbook(const fs::path& destination, const ReportTable& table) {
    try {
        // The order of these two objects matters. Destruction runs backwards, so when something
        // throws, the workbook is closed first and the partial file goes after it.
        platform::PartialFile file(destination);
        Workbook workbook(file.path());
        if (workbook.get() == nullptr)
            fail(destination, "работната книга не може да бъде създадена");
        write_sheet(workbook.get(), table);
        // Commit has to wait for this: closing is what writes the content, and a failure here
        // leaves through fail() before the commit.
        if (const std::optional<std::string> reason = workbook.close()) fail(destination, *reason);
        file.commit();
    } catch (const fs::filesystem_error& failure) {
        fail(destination, failure.code().message());
    }
}

}  // namespace krestal
