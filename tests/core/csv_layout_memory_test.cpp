#include "statements/csv_layout_memory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "statements/bank_csv.h"
#include "statements/csv_layout_guess.h"
#include "support/bank_csv_fixture.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::BOM;
using testing::layout_of;
using testing::windows_1251;
using Texts = std::vector<std::string>;

TEST(CsvLayoutJson, ComesBackAsItWasWritten) {
    const CsvLayout layout = layout_of('\t', CsvEncoding::windows1251, false, CsvDateFormat::iso, 3,
                                       {{&CsvLayout::date_column, 2},
                                        {&CsvLayout::debit_column, 5},
                                        {&CsvLayout::credit_column, 6},
                                        {&CsvLayout::counterparty_column, 0},
                                        {&CsvLayout::iban_column, 1},
                                        {&CsvLayout::reason_column, 7},
                                        {&CsvLayout::reference_column, 8}});
    const CsvLayout back = csv_layout_from_json(csv_layout_to_json(layout));
    EXPECT_EQ(back.separator, '\t');
    EXPECT_EQ(back.encoding, CsvEncoding::windows1251);
    EXPECT_FALSE(back.decimal_comma);
    EXPECT_EQ(back.date_format, CsvDateFormat::iso);
    EXPECT_EQ(back.header_rows, 3);
    EXPECT_EQ(back.date_column, 2);
    EXPECT_EQ(back.amount_column, -1);
    EXPECT_EQ(back.debit_column, 5);
    EXPECT_EQ(back.credit_column, 6);
    EXPECT_EQ(back.counterparty_column, 0);
    EXPECT_EQ(back.iban_column, 1);
    EXPECT_EQ(back.reason_column, 7);
    EXPECT_EQ(back.reference_column, 8);
}

TEST(CsvLayoutJson, KeepsTheHeaderItWasConfirmedWith) {
    CsvLayout layout;
    layout.header = {"Дата", "Сума", ""};
    EXPECT_EQ(csv_layout_from_json(csv_layout_to_json(layout)).header, layout.header);
    EXPECT_TRUE(csv_layout_from_json(R"({"date_column": 1})").header.empty());
    EXPECT_THROW(csv_layout_from_json(R"({"header": "Дата"})"), ValidationError);
    EXPECT_THROW(csv_layout_from_json(R"({"header": [1]})"), ValidationError);
}

TEST(CsvLayoutJson, MissingKeysTakeTheirDefaults) {
    const CsvLayout layout = csv_layout_from_json(R"({"date_column": 1, "amount_column": 4})");
    EXPECT_EQ(layout.separator, ';');
    EXPECT_EQ(layout.encoding, CsvEncoding::utf8);
    EXPECT_TRUE(layout.decimal_comma);
    EXPECT_EQ(layout.header_rows, 1);
    EXPECT_EQ(layout.date_column, 1);
    EXPECT_EQ(layout.amount_column, 4);
    EXPECT_EQ(layout.debit_column, -1);
}

TEST(CsvLayoutJson, AnythingElseIsRefused) {
    for (const std::string text :
         {"", "not json", "[1, 2]", R"({"separator": ";;"})", R"({"separator": "\""})",
          R"({"separator": 59})", R"({"encoding": "latin1"})", R"({"date_format": "MM/DD/YYYY"})",
          R"({"decimal_comma": "yes"})", R"({"header_rows": -1})", R"({"date_column": -2})",
          R"({"amount_column": 1.5})", R"({"reason_column": "2"})",
          R"({"iban_column": 99999999999})"}) {
        EXPECT_THROW(csv_layout_from_json(text), ValidationError) << text;
    }
}

TEST(CsvLayoutMemory, TheFilesOwnEncodingAndHeaderBeatWhatWasRemembered) {
    // Remembered from a Windows-1251 export with a header of its own.
    const std::string old_export = windows_1251(u"Дата;Сума;Основание\n01.02.2026;-1,00;Такса\n");
    CsvLayout remembered = guess_csv_layout(old_export);
    remembered.header = csv_header_row(old_export, remembered);
    ASSERT_EQ(remembered.encoding, CsvEncoding::windows1251);
    ASSERT_EQ(remembered.header, (Texts{"Дата", "Сума", "Основание"}));

    // The same export again: the remembered layout as it is.
    const CsvLayoutChoice again = layout_for_file(old_export, remembered);
    EXPECT_FALSE(again.header_changed);
    EXPECT_EQ(again.layout.encoding, CsvEncoding::windows1251);

    // Now with a byte order mark in UTF-8: read as UTF-8, the header the same.
    const std::string with_bom = BOM + "Дата;Сума;Основание\n01.03.2026;-2,00;Такса\n";
    const CsvLayoutChoice utf8 = layout_for_file(with_bom, remembered);
    EXPECT_FALSE(utf8.header_changed);
    EXPECT_EQ(utf8.layout.encoding, CsvEncoding::utf8);
    const StatementFile read = read_bank_csv(with_bom, utf8.layout);
    ASSERT_EQ(read.statements.at(0).lines.size(), 1u);
    EXPECT_EQ(read.statements[0].lines[0].remittance, "Такса");

    // Another header: guessed afresh, and said so.
    const std::string other = "Основание;Дата;Кредит;Дебит\nТакса;01.03.2026;;2,00\n";
    const CsvLayoutChoice fresh = layout_for_file(other, remembered);
    EXPECT_TRUE(fresh.header_changed);
    EXPECT_EQ(fresh.layout.date_column, 1);
    EXPECT_EQ(fresh.layout.debit_column, 3);
    EXPECT_EQ(fresh.layout.amount_column, -1);

    // The export now writes decimal points and ISO dates under the same header.
    const std::string points =
        "Дата;Сума;Основание\n2026-03-01;-2.50;Такса\n2026-03-02;1,234;X\n"
        "2026-03-03;4.00;Y\n";
    const CsvLayoutChoice reformatted = layout_for_file(points, remembered);
    EXPECT_FALSE(reformatted.header_changed);
    EXPECT_FALSE(reformatted.layout.decimal_comma);
    EXPECT_EQ(reformatted.layout.date_format, CsvDateFormat::iso);
    const StatementFile points_read = read_bank_csv(points, reformatted.layout);
    ASSERT_EQ(points_read.statements.at(0).lines.size(), 3u);
    EXPECT_EQ(points_read.statements[0].lines[1].amount_minor, 123400);  // grouped thousands

    // A remembered column the rows do not reach reads nothing: guessed afresh.
    CsvLayout beyond = remembered;
    beyond.reference_column = 9;
    EXPECT_TRUE(layout_for_file(with_bom, beyond).header_changed);

    // A layout remembered without its header is trusted while it reads the
    // rows; without any, the guess.
    remembered.header.clear();
    EXPECT_FALSE(layout_for_file(with_bom, remembered).header_changed);
    EXPECT_TRUE(layout_for_file(other, remembered).header_changed);
    EXPECT_EQ(layout_for_file(other, std::nullopt).layout.debit_column, 3);
}

}  // namespace
}  // namespace krestal
