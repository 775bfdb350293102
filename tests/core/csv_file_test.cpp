/*
 * Writes CSV files into a temporary folder and checks both the bytes of the result and what else
 * is left in the folder. The success test compares the file with csv_bytes() for the same header
 * and rows. The failure tests are parameterised by a function that prepares a destination which
 * cannot be written, and compare the folder's entries before and after the call. entries_of()
 * serves both, so a forgotten temporary file fails either one.
 */
#include "models/csv_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/temporary_folder.h"
#include "support/file_bytes.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

// Recursive, so that a stray file inside a subfolder is found as well.
std::set<fs::path> entries_of(const fs::path& folder) {
    std::set<fs::path> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        entries.insert(entry.path());
    }
    return entries;
}

TEST(CsvFile, HoldsExactlyTheBytesAndReplacesAWholeEarlierFile) {
    platform::TemporaryFolder folder("krestal-csv-");
    const fs::path destination = folder.path() / "Справка.csv";
    // 5000 bytes are far more than the new content, so a write over the old file without cutting
    // it would leave a tail of x. The stream is a temporary and is closed at the end of the
    // statement, before write_csv_file() runs.
    std::ofstream(destination, std::ios::binary) << std::string(5000, 'x');
    const std::vector<CsvRecord> rows = {{"a;b", "c"}};

    write_csv_file(destination, {"Един", "Два"}, rows);

    EXPECT_EQ(testing::read_bytes(destination), csv_bytes({"Един", "Два"}, rows));
    // The destination is the single entry: whatever was used on the way to it is gone.
    EXPECT_EQ(entries_of(folder.path()), std::set<fs::path>{destination});
}

// Each case makes the destination unwritable in its own way and names what
// must be in the folder afterwards: nothing new, no partial file.
struct UnwritableCase {
    std::string name;
    // A function and not a path, because the temporary folder does not exist yet when the cases
    // are registered.
    std::function<fs::path(const fs::path& folder)> destination;
};

class CsvUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(CsvUnwritable, FailsAndLeavesNothingBehind) {
    platform::TemporaryFolder folder("krestal-csv-");
    const fs::path destination = GetParam().destination(folder.path());
    // Taken after destination() has run, since one case creates a folder itself and that must
    // count as there before.
    const std::set<fs::path> before = entries_of(folder.path());

    EXPECT_THROW(write_csv_file(destination, {"Дата"}, {{"2025-03-07"}}), FileWriteError);

    EXPECT_EQ(entries_of(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, CsvUnwritable,
    ::testing::Values(UnwritableCase{"MissingFolder",
                                     [](const fs::path& folder) {
                                         return folder / "missing" / "Справка.csv";
                                     }},
                      // Written completely, then refused at the rename.
                      UnwritableCase{"AFolderOfThatName",
                                     [](const fs::path& folder) {
                                         // A folder already has the file's name, so a file cannot
                                         // be renamed over it.
                                         fs::create_directory(folder / "Справка.csv");
                                         return folder / "Справка.csv";
                                     }}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

}  // namespace
}  // namespace krestal
