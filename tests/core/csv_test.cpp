/*
 * Pins the exact bytes csv_bytes makes from a heading and rows: a UTF-8 byte order mark, cells
 * parted by semicolons, and CR LF after a record. The parameterised cases pass one field as the
 * heading without rows, so its quoting is seen alone, and the plain tests then check whole
 * records.
 */
#include "utils/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krestal {
namespace {

const std::string BOM = "\xEF\xBB\xBF";

struct FieldCase {
    std::string field;
    std::string written;
};

class CsvField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvField, IsQuotedOnlyWhenItHoldsASeparatorAQuoteOrALineBreak) {
    EXPECT_EQ(csv_bytes({GetParam().field}, {}), BOM + GetParam().written + "\r\n");
}

// A quote inside a field is doubled and the field is enclosed, so a lone quote becomes four.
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
    // Empty cells keep their separator, so a row still has as many cells as the heading.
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

}  // namespace
}  // namespace krestal
