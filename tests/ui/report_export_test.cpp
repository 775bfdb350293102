/*
 * Exports the report on screen to CSV or to an Excel workbook, and checks the file, the options of
 * the save dialog and the messages. A test shows a report, queues a path in `text_answers` and
 * then exports; the path has to be queued first because the dialog takes it during the export, and
 * with none queued the dialog counts as cancelled. Prompts are recorded in order, so the file
 * dialog is `asked[0]` and the outcome `asked[1]`. What is exported is the table last shown, not
 * the filters as they stand at that moment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "models/reports.h"
#include "platform/clock.h"
#include "platform/zip_archive.h"
#include "support/reports_fixture.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::ChartReading;
using testing::Column;
using testing::DUE_COLUMNS;
using testing::expect_chart;
using testing::FORECAST_COLUMNS;
using testing::IN_CASH;
using testing::read_file;
using testing::ReportsPageTest;
using testing::Rows;
using testing::TRANSACTION_COLUMNS;
using tk::Obj;

// The file that the command inside a client's name would create if the name were ever run as Tcl
// script. Its absence shows that the name stayed plain text.
constexpr const char* PWNED = "/tmp/krestal-reports-pwned";

// The file dialog of an export: its title, the file's type, and a name of
// today's date (not the report's period).
void expect_save_dialog(const tk::FileDialogOptions& options, const std::string& extension,
                        const std::string& type_label) {
    EXPECT_EQ(options.title, "Експорт на справка");
    EXPECT_EQ(options.default_extension, extension);
    // Guards the indexing below. A failed ASSERT leaves only this helper; the calling test carries
    // on.
    ASSERT_EQ(options.file_types.size(), 1u);
    EXPECT_EQ(options.file_types[0].label, type_label);
    EXPECT_EQ(options.file_types[0].pattern, "*" + extension);
    // Named after the computer's day, whatever the store's clock says.
    EXPECT_EQ(options.initial_file, "Справка-" + platform::local_date_compact() + extension);
}

// ---- export ----

TEST_F(ReportsPageTest, ExportBeforeAnyReportAsksForAReportFirst) {
    page()._export();
    page()._export_workbook();
    // One prompt per export and both are messages, so the refusal comes before any file dialog is
    // opened.
    ASSERT_EQ(prompts().asked.size(), 2u);
    for (const testing::Asked& asked : prompts().asked) {
        EXPECT_EQ(asked.kind, "information");
        EXPECT_EQ(asked.title, "Няма данни");
        EXPECT_EQ(asked.message, "Първо генерирайте справка.");
    }
}

TEST_F(ReportsPageTest, ExportWritesAWorkbookOfTheTableLastShown) {
    build_business();
    show("Получени постъпления", "2024-03-01", "2024-03-31");
    const fs::path file = database.folder() / "Справка.xlsx";
    prompts().text_answers.push_back(file.string());
    interp.call({page().workbook_button(), "invoke"});

    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    const std::string sheet = ZipReader(file).read_entry("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<v>120</v>"), std::string::npos) << "the receipt of 120,00 as a number";
    // The sheet carries the name of the report shown.
    EXPECT_NE(ZipReader(file).read_entry("xl/workbook.xml").find("name=\"Получени постъпления\""),
              std::string::npos);

    ASSERT_EQ(prompts().save_options.size(), 1u);
    expect_save_dialog(prompts().save_options[0], ".xlsx", "Excel файл");
    // The file dialog comes first and the confirmation second.
    ASSERT_EQ(prompts().asked.size(), 2u);
    EXPECT_EQ(prompts().asked[1].title, "Готово");
    EXPECT_EQ(interp.text({page().workbook_button(), "cget", "-text"}), "Експорт Excel");
}

TEST_F(ReportsPageTest, ExportWritesTheTableLastShownAsTheTableShowsIt) {
    // A file left by an earlier run would make the check at the end fail for no reason.
    fs::remove(PWNED);
    build_business();
    const Id bank = db().list_accounts().front().id;
    // The name combines what could go wrong on the way to the file: quotes, the semicolon that
    // separates CSV fields, and square brackets, which Tcl uses for command substitution.
    const std::string awkward = "ООД \"Звезда; Юг\" [exec touch " + std::string(PWNED) + "]";
    const Id odd = item(ITEM_SALE, awkward, 7000, "2024-03-20");
    // The item is dated the 20th and paid on the 21st. The report goes by the day of payment, so
    // the row below carries 2024-03-21.
    testing::settle(db(), true, "2024-03-21", bank, IN_CASH, odd, 7000);
    show("Получени постъпления", "2024-03-01", "2024-03-31");
    // Rows run from newest to oldest, so the payment of the 21st is row 0; column 3 is the
    // description.
    ASSERT_EQ(rows().at(0).at(3), awkward) << "the name is shown as it is";
    // A changed filter without "Покажи" does not change what is exported.
    page().report_variable().set("Ликвидна прогноза");

    const fs::path file = database.folder() / "Справка.csv";
    prompts().text_answers.push_back(file.string());
    interp.call({page().export_button(), "invoke"});

    // The file starts with a UTF-8 byte order mark, by which Excel recognises the encoding, and
    // its lines end in CRLF. A field with a semicolon or quotes is put in quotes and its own
    // quotes are doubled, so "Звезда; Юг" becomes ""Звезда; Юг"". Amounts keep the text of the
    // table, "70,00 EUR", whereas the workbook holds numbers.
    EXPECT_EQ(read_file(file),
              "\xEF\xBB\xBF"
              "Дата;Сметка/каса;Операция;Свързано с/описание;Начин;Сума\r\n"
              "2024-03-21;Банка;Постъпление;\"ООД \"\"Звезда; Юг\"\" [exec touch " +
                  std::string(PWNED) +
                  "]\";В брой;70,00 EUR\r\n"
                  "2024-03-08;Банка;Постъпление;Клиент В;В брой;120,00 EUR\r\n"
                  "2024-03-07;Каса;Вътрешен трансфер;Захранване;—;50,00 EUR\r\n");
    EXPECT_FALSE(fs::exists(PWNED));

    ASSERT_EQ(prompts().save_options.size(), 1u);
    expect_save_dialog(prompts().save_options[0], ".csv", "CSV файл");

    ASSERT_EQ(prompts().asked.size(), 2u);
    EXPECT_EQ(prompts().asked[0].kind, "save_file");
    EXPECT_EQ(prompts().asked[0].parent, page().path());
    EXPECT_EQ(prompts().asked[1].kind, "information");
    EXPECT_EQ(prompts().asked[1].title, "Готово");
    EXPECT_EQ(prompts().asked[1].message, "Справката е експортирана успешно.");
}

TEST_F(ReportsPageTest, ACancelledDialogWritesNothing) {
    show("Ликвидна прогноза", "2024-03-01", "2024-03-02");
    page()._export();  // no answer planned: the dialog is cancelled
    // Cancelling ends the export quietly: neither a success nor an error message follows.
    ASSERT_EQ(prompts().asked.size(), 1u);
    EXPECT_EQ(prompts().asked[0].kind, "save_file");
}

TEST_F(ReportsPageTest, AFailedWriteIsShownUnderErrorAndLeavesNoFile) {
    show("Ликвидна прогноза", "2024-03-01", "2024-03-02");
    // The folder does not exist, so the file cannot be opened for writing.
    const fs::path file = database.folder() / "missing" / "Справка.csv";
    prompts().text_answers.push_back(file.string());
    page()._export();

    ASSERT_EQ(prompts().asked.size(), 2u);
    EXPECT_EQ(prompts().asked[1].kind, "error");
    EXPECT_EQ(prompts().asked[1].parent, page().path());
    EXPECT_EQ(prompts().asked[1].title, "Грешка");
    // Only the beginning is compared, up to the path; the whole message is printed if the check
    // fails.
    EXPECT_TRUE(
        prompts().asked[1].message.starts_with("Файлът не може да бъде записан: " + file.string()))
        << prompts().asked[1].message;
    // The export must not create the missing folder to make the write succeed.
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

}  // namespace
}  // namespace krestal
