#include "utils/csv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/temporary_folder.h"
#include "support/file_bytes.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

const std::string BOM = "\xEF\xBB\xBF";

std::set<fs::path> entries_of(const fs::path& folder) {
    std::set<fs::path> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        entries.insert(entry.path());
    }
    return entries;
}

struct FieldCase {
    std::string field;
    std::string written;
};

class CsvField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvField, IsQuotedOnlyWhenItHoldsASeparatorAQuoteOrALineBreak) {
    EXPECT_EQ(csv_bytes({GetParam().field}, {}), BOM + GetParam().written + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CsvField,
    ::testing::Values(FieldCase{"Доставчик", "Доставчик"},
                      FieldCase{"1 234,56 EUR", "1 234,56 EUR"},  // spaces and commas stay bare
                      FieldCase{"  padded  ", "  padded  "}, FieldCase{"—", "—"}, FieldCase{"", ""},
                      FieldCase{"А;Б", "\"А;Б\""},
                      FieldCase{"ООД \"Звезда\"", "\"ООД \"\"Звезда\"\"\""},
                      FieldCase{"\"", "\"\"\"\""}, FieldCase{"ред\nдва", "\"ред\nдва\""},
                      FieldCase{"ред\r\nдва", "\"ред\r\nдва\""}, FieldCase{"a\rb", "\"a\rb\""}));

TEST(CsvBytes, HeadingThenOneRecordPerRowEachEndedByCrLf) {
    const std::string bytes = csv_bytes(
        {"Дата", "Сума"}, {{"2025-03-07", "1,00 EUR"}, {"2025-03-08", ""}, {"", "НЕДОСТИГ"}});
    EXPECT_EQ(bytes, BOM +
                         "Дата;Сума\r\n"
                         "2025-03-07;1,00 EUR\r\n"
                         "2025-03-08;\r\n"
                         ";НЕДОСТИГ\r\n");
}

TEST(CsvBytes, WithoutRowsHoldsTheHeadingAlone) {
    EXPECT_EQ(csv_bytes({"Дата", "Сигнал"}, {}), BOM + "Дата;Сигнал\r\n");
}

TEST(CsvFile, HoldsExactlyTheBytesAndReplacesAWholeEarlierFile) {
    platform::TemporaryFolder folder("krestal-csv-");
    const fs::path destination = folder.path() / "Справка.csv";
    std::ofstream(destination, std::ios::binary) << std::string(5000, 'x');
    const std::vector<CsvRecord> rows = {{"a;b", "c"}};

    write_csv_file(destination, {"Един", "Два"}, rows);

    EXPECT_EQ(testing::read_bytes(destination), csv_bytes({"Един", "Два"}, rows));
    EXPECT_EQ(entries_of(folder.path()), std::set<fs::path>{destination});
}

// Each case makes the destination unwritable in its own way and names what
// must be in the folder afterwards: nothing new, no partial file.
struct UnwritableCase {
    std::string name;
    std::function<fs::path(const fs::path& folder)> destination;
};

class CsvUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(CsvUnwritable, FailsAndLeavesNothingBehind) {
    platform::TemporaryFolder folder("krestal-csv-");
    const fs::path destination = GetParam().destination(folder.path());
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
                                         fs::create_directory(folder / "Справка.csv");
                                         return folder / "Справка.csv";
                                     }}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

}  // namespace
}  // namespace krestal
