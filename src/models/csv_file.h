#pragma once

#include <filesystem>
#include <vector>

#include "utils/csv.h"

namespace krestal {

// Writes csv_bytes to `destination`, replacing a file that is there. The bytes
// go to a file beside it first, renamed over it once complete, so a failed
// write never leaves a partial file under the chosen name. Throws FileWriteError.
void write_csv_file(const std::filesystem::path& destination, const CsvRecord& heading,
                    const std::vector<CsvRecord>& rows);

}  // namespace krestal
