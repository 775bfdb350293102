/*
 * Writes one report table as a CSV file and as a workbook, then checks what ended up on disk. The
 * CSV is compared byte by byte. The workbook is opened as a ZIP archive, and its XML parts are
 * searched for the cells, texts and styles they should hold. Both use the same table, so the two
 * ways of keeping formula-like text from being run can be compared: an apostrophe in the CSV, a
 * text cell in the workbook. The last test covers a path that cannot be written.
 */
#include "models/report_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/temporary_folder.h"
#include "platform/zip_archive.h"
#include "support/file_bytes.h"
#include "utils/csv.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

// The UTF-8 byte order mark, expected once at the very start of the CSV.
const std::string BOM = "\xEF\xBB\xBF";

// Names that a spreadsheet would take for formulas, beside ordinary cells.
ReportTable hostile_table() {
    // The last name has its equals sign in the middle and must stay unchanged. The first amount
    // starts with a minus but stands in a money column, so it is not treated as text.
    return ReportTable{
        .name = "Получени постъпления",
        .currency = "EUR",
        .columns = {{"date", "Дата", 95, "center", ColumnKind::date},
                    {"name", "Свързано с", 200, "w", ColumnKind::text},
                    {"amount", "Сума", 130, "e", ColumnKind::money}},
        .rows = {{"2025-03-07", "=1+1", "-1 234,56 EUR"},
                 {"2025-03-08", "=HYPERLINK(\"http://x\",\"x\")", "70,00 EUR"},
                 {"2025-03-09", "+359 88", "0,05 EUR"},
                 {"2025-03-10", "-минус", "1 000 000,00 EUR"},
                 {"2025-03-11", "@sum", "1,00 EUR"},
                 {"2025-03-12", "\tтаб", "2,00 EUR"},
                 {"2025-03-13", "Клиент = АД", "3,00 EUR"}},
    };
}

TEST(ReportCsv, TextThatASpreadsheetWouldTakeForAFormulaGetsAnApostrophe) {
    platform::TemporaryFolder folder("krestal-report-files-");
    const fs::path file = folder.path() / platform::path_from_utf8("Справка.csv");
    write_report_csv(file, hostile_table());
    // The apostrophe goes in before the quoting: the HYPERLINK name contains quotes, so the cell
    // is wrapped in quotes, the inner ones are doubled, and the apostrophe ends up inside.
    EXPECT_EQ(testing::read_bytes(file),
              BOM +
                  "Дата;Свързано с;Сума\r\n"
                  "2025-03-07;'=1+1;-1 234,56 EUR\r\n"
                  "2025-03-08;\"'=HYPERLINK(\"\"http://x\"\",\"\"x\"\")\";70,00 EUR\r\n"
                  "2025-03-09;'+359 88;0,05 EUR\r\n"
                  "2025-03-10;'-минус;1 000 000,00 EUR\r\n"
                  "2025-03-11;'@sum;1,00 EUR\r\n"
                  "2025-03-12;'\tтаб;2,00 EUR\r\n"
                  "2025-03-13;Клиент = АД;3,00 EUR\r\n")
        << "amounts and dates are written as they are, a negative amount too";
}

// The workbook read back from its parts: the sheet, the shared strings and the styles.
class ReportWorkbook : public ::testing::Test {
  protected:
    void SetUp() override {
        write_report_workbook(file(), hostile_table());
        ZipReader archive(file());
        sheet = archive.read_entry("xl/worksheets/sheet1.xml");
        strings = archive.read_entry("xl/sharedStrings.xml");
        styles = archive.read_entry("xl/styles.xml");
        book = archive.read_entry("xl/workbook.xml");
    }

    fs::path file() const { return folder.path() / platform::path_from_utf8("Справка.xlsx"); }

    // The <c> element of a cell, such as "C2".
    std::string cell(const std::string& reference) const {
        // The quote after the reference keeps C2 from matching C20. In a cell with content the
        // match ends at the first closing tag, so a neighbour's value is not picked up.
        const std::regex element("<c r=\"" + reference + "\"[^>]*(/>|>.*?</c>)");
        std::smatch found;
        return std::regex_search(sheet, found, element) ? found.str() : "";
    }

    platform::TemporaryFolder folder{"krestal-report-files-"};
    std::string sheet;
    std::string strings;
    std::string styles;
    std::string book;
};

TEST_F(ReportWorkbook, HoldsAmountsAsNumbersDatesAsDatesAndTextAsText) {
    EXPECT_NE(book.find("name=\"Получени постъпления\""), std::string::npos) << book;
    // Headings: bold, the amount's with its currency, frozen and filtered.
    EXPECT_NE(strings.find("<t>Сума (EUR)</t>"), std::string::npos);
    EXPECT_NE(sheet.find("<pane ySplit=\"1\""), std::string::npos);
    // Three columns, and eight rows: the headings and seven rows of data. The first data row is
    // therefore row 2 of the sheet.
    EXPECT_NE(sheet.find("<autoFilter ref=\"A1:C8\""), std::string::npos);
    EXPECT_NE(styles.find("<b/>"), std::string::npos);

    // Amounts are numbers in the currency's units with two decimals.
    EXPECT_NE(cell("C2").find("<v>-1234.56</v>"), std::string::npos) << cell("C2");
    // The value is stored without decimals; the two places come from the number format in the
    // styles.
    EXPECT_NE(cell("C5").find("<v>1000000</v>"), std::string::npos) << cell("C5");
    // A missing cell would pass this check too, as cell() then returns an empty string. The value
    // check on C2 above rules that out.
    EXPECT_EQ(cell("C2").find("t=\"s\""), std::string::npos) << "not a text";
    EXPECT_NE(styles.find("formatCode=\"#,##0.00\""), std::string::npos);

    // Dates are day numbers (7 March 2025 is day 45723) in a date format.
    EXPECT_NE(cell("A2").find("<v>45723</v>"), std::string::npos) << cell("A2");
    EXPECT_NE(styles.find("formatCode=\"yyyy-mm-dd\""), std::string::npos);

    // Formula-like names are text, never formulas.
    EXPECT_EQ(sheet.find("<f>"), std::string::npos);
    EXPECT_NE(cell("B2").find("t=\"s\""), std::string::npos) << cell("B2");
    // No apostrophe here, unlike the CSV: the cell's type already marks it as text.
    EXPECT_NE(strings.find("<t>=1+1</t>"), std::string::npos);
    EXPECT_NE(strings.find("<t>=HYPERLINK(\"http://x\",\"x\")</t>"), std::string::npos) << strings;

    // Each column as wide as its widest text, with two characters of room (and
    // the pixels of padding that the format adds to every width).
    for (const char* width : {"<col min=\"1\" max=\"1\" width=\"12.7109375\"",
                              "<col min=\"2\" max=\"2\" width=\"28.7109375\"",
                              "<col min=\"3\" max=\"3\" width=\"18.7109375\""}) {
        // A date has 10 characters, so its column is 12 wide plus the padding. The HYPERLINK name
        // has 26, giving 28, and "1 000 000,00 EUR" has 16, giving 18.
        EXPECT_NE(sheet.find(width), std::string::npos) << width;
    }
}

TEST(ReportWorkbookFile, AFailedWriteLeavesNoFileAndNamesIt) {
    platform::TemporaryFolder folder("krestal-report-files-");
    const fs::path file = folder.path() / "missing" / platform::path_from_utf8("Справка.xlsx");
    try {
        write_report_workbook(file, hostile_table());
        FAIL() << "the workbook was written into a folder that does not exist";
    } catch (const FileWriteError& failure) {
        EXPECT_TRUE(std::string(failure.what()).starts_with("Файлът не може да бъде записан: "))
            << failure.what();
    }
    // The writer must not create the missing folder either.
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

}  // namespace
}  // namespace krestal
