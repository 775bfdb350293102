#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace krestal {

// The fields of one CSV record, in order.
using CsvRecord = std::vector<std::string>;

// A file could not be written; the message names the file and the reason.
class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The bytes of a CSV file that spreadsheets of a decimal-comma locale open
// as they are: UTF-8 with a byte order mark, fields separated by ";", every
// record (the last one too) ended by CR LF, and a field enclosed in double
// quotes (inner ones doubled) only when it holds ";", a double quote, CR or LF.
// The heading is the first record, then one record per row.
std::string csv_bytes(const CsvRecord& heading, const std::vector<CsvRecord>& rows);

}  // namespace krestal
