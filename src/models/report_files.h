#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "utils/column_spec.h"

namespace krestal {

// A report's table as the user last saw it, for the files it is exported to.
struct ReportTable {
    std::string name;      // the report's name: the workbook's sheet
    std::string currency;  // the base currency's code, named in the amounts' headings
    std::vector<ColumnSpec> columns;
    std::vector<std::vector<std::string>> rows;
};

// The table as a CSV file (utils/csv's format, rows as shown). A cell of a text
// column that a spreadsheet would take for a formula, one that begins with =,
// +, -, @, a tab or a carriage return, gets a leading apostrophe. Throws
// FileWriteError.
void write_report_csv(const std::filesystem::path& destination, const ReportTable& table);

// The table as an Excel workbook of one sheet named after the report: the
// headings bold, frozen and filtered; amounts as numbers with two decimals and
// the currency named in their heading; dates as dates; text as text, never a
// formula; each column as wide as its widest text. Written beside the
// destination and renamed once complete. Throws FileWriteError.
void write_report_workbook(const std::filesystem::path& destination, const ReportTable& table);

}  // namespace krestal
