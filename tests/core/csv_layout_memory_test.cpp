/*
 * Covers how a CSV layout is stored as JSON and how a stored layout is applied to the next file
 * from the same account. csv_layout_to_json() and csv_layout_from_json() must form a round trip,
 * and malformed text must end in ValidationError. layout_for_file() then takes the file's bytes
 * and the remembered layout, keeps the columns while they still fit, adapts encoding and formats
 * to the file, and otherwise guesses again and reports header_changed. Layouts stored without
 * currency and marker columns get separate tests, because a column that was unknown at the time
 * must be told apart from one the user turned off. Several results are passed to read_bank_csv()
 * to see the amounts that come out.
 */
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
    // The nine columns set here have nine different numbers, so two keys swapped in writing or
    // reading would show. Separator, encoding, decimal sign, date format and header rows all
    // differ from the defaults too, so a key that was lost would show as well.
    const CsvLayout layout = layout_of('\t', CsvEncoding::windows1251, false, CsvDateFormat::iso, 3,
                                       {{&CsvLayout::date_column, 2},
                                        {&CsvLayout::debit_column, 5},
                                        {&CsvLayout::credit_column, 6},
                                        {&CsvLayout::counterparty_column, 0},
                                        {&CsvLayout::iban_column, 1},
                                        {&CsvLayout::reason_column, 7},
                                        {&CsvLayout::reference_column, 8},
                                        {&CsvLayout::currency_column, 9},
                                        {&CsvLayout::marker_column, 4}});
    const CsvLayout back = csv_layout_from_json(csv_layout_to_json(layout));
    EXPECT_EQ(back.separator, '\t');
    EXPECT_EQ(back.encoding, CsvEncoding::windows1251);
    EXPECT_FALSE(back.decimal_comma);
    EXPECT_EQ(back.date_format, CsvDateFormat::iso);
    EXPECT_EQ(back.header_rows, 3);
    EXPECT_EQ(back.date_column, 2);
    // Left unset above, so -1 for "no such column" has to survive the round trip.
    EXPECT_EQ(back.amount_column, -1);
    EXPECT_EQ(back.debit_column, 5);
    EXPECT_EQ(back.credit_column, 6);
    EXPECT_EQ(back.counterparty_column, 0);
    EXPECT_EQ(back.iban_column, 1);
    EXPECT_EQ(back.reason_column, 7);
    EXPECT_EQ(back.reference_column, 8);
    EXPECT_EQ(back.currency_column, 9);
    EXPECT_EQ(back.marker_column, 4);
    EXPECT_FALSE(back.from_older_version);
}

TEST(CsvLayoutJson, KeepsTheHeaderItWasConfirmedWith) {
    CsvLayout layout;
    // The last title is empty: it must stay in place, or the header would have one column fewer
    // than the file.
    layout.header = {"Дата", "Сума", ""};
    EXPECT_EQ(csv_layout_from_json(csv_layout_to_json(layout)).header, layout.header);
    // A layout without the key loads with an empty header, whereas a key of the wrong type, a text
    // or a list of numbers, is an error.
    EXPECT_TRUE(csv_layout_from_json(R"({"date_column": 1})").header.empty());
    EXPECT_THROW(csv_layout_from_json(R"({"header": "Дата"})"), ValidationError);
    EXPECT_THROW(csv_layout_from_json(R"({"header": [1]})"), ValidationError);
}

TEST(CsvLayoutJson, MissingKeysTakeTheirDefaults) {
    // Only two keys are given; the rest must come out as a usual semicolon file with one header
    // row and no further columns.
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
    // Apart from the first three, each text is a JSON object with one bad value. A separator must
    // be a text of one character and not the quote sign. Columns may be -1 for "none" but nothing
    // lower, while header_rows may not be negative at all. 99999999999 is a whole number but does
    // not fit in a 32-bit int, so it must be refused and not cut down to some other column.
    for (const std::string text :
         {"", "not json", "[1, 2]", R"({"separator": ";;"})", R"({"separator": "\""})",
          R"({"separator": 59})", R"({"encoding": "latin1"})", R"({"date_format": "MM/DD/YYYY"})",
          R"({"decimal_comma": "yes"})", R"({"header_rows": -1})", R"({"date_column": -2})",
          R"({"amount_column": 1.5})", R"({"reason_column": "2"})",
          R"({"iban_column": 99999999999})", R"({"currency_column": "2"})",
          R"({"marker_column": -5})"}) {
        EXPECT_THROW(csv_layout_from_json(text), ValidationError) << text;
    }
}

TEST(CsvLayoutMemory, TheFilesOwnEncodingAndHeaderBeatWhatWasRemembered) {
    // Remembered from a Windows-1251 export with a header of its own.
    const std::string old_export = windows_1251(u"Дата;Сума;Основание\n01.02.2026;-1,00;Такса\n");
    CsvLayout remembered = guess_csv_layout(old_export);
    // Stored in a step of its own, as decoded text and not as bytes, which is what lets it be
    // compared with a file in another encoding.
    remembered.header = csv_header_row(old_export, remembered);
    ASSERT_EQ(remembered.encoding, CsvEncoding::windows1251);
    ASSERT_EQ(remembered.header, (Texts{"Дата", "Сума", "Основание"}));

    // The same export again: the remembered layout as it is.
    const CsvLayoutChoice again = layout_for_file(old_export, remembered);
    EXPECT_FALSE(again.header_changed);
    EXPECT_EQ(again.layout.encoding, CsvEncoding::windows1251);

    // Now with a byte order mark in UTF-8: read as UTF-8, the header the same.
    const std::string with_bom = BOM + "Дата;Сума;Основание\n01.03.2026;-2,00;Такса\n";
    // The titles have different bytes in the two encodings, so they match only after each file is
    // decoded in its own. The column choice is kept and just the encoding is replaced.
    const CsvLayoutChoice utf8 = layout_for_file(with_bom, remembered);
    EXPECT_FALSE(utf8.header_changed);
    EXPECT_EQ(utf8.layout.encoding, CsvEncoding::utf8);
    const StatementFile read = read_bank_csv(with_bom, utf8.layout);
    ASSERT_EQ(read.statements.at(0).lines.size(), 1u);
    // Had the remembered Windows-1251 been kept, these UTF-8 bytes would have come out as other
    // letters.
    EXPECT_EQ(read.statements[0].lines[0].remittance, "Такса");

    // Another header: guessed afresh, and said so.
    const std::string other = "Основание;Дата;Кредит;Дебит\nТакса;01.03.2026;;2,00\n";
    // The date moves from column 0 to 1 and the single amount gives way to debit and credit, so
    // nothing of the remembered columns may be carried over.
    const CsvLayoutChoice fresh = layout_for_file(other, remembered);
    EXPECT_TRUE(fresh.header_changed);
    EXPECT_EQ(fresh.layout.date_column, 1);
    EXPECT_EQ(fresh.layout.debit_column, 3);
    EXPECT_EQ(fresh.layout.amount_column, -1);

    // The export now writes decimal points and ISO dates under the same header.
    const std::string points =
        "Дата;Сума;Основание\n2026-03-01;-2.50;Такса\n2026-03-02;1,234;X\n"
        "2026-03-03;4.00;Y\n";
    // Same titles, so the columns stay, but the decimal sign and the date format are taken from
    // the data.
    const CsvLayoutChoice reformatted = layout_for_file(points, remembered);
    EXPECT_FALSE(reformatted.header_changed);
    EXPECT_FALSE(reformatted.layout.decimal_comma);
    EXPECT_EQ(reformatted.layout.date_format, CsvDateFormat::iso);
    const StatementFile points_read = read_bank_csv(points, reformatted.layout);
    ASSERT_EQ(points_read.statements.at(0).lines.size(), 3u);
    // With a decimal point the comma in 1,234 groups thousands: 1234.00, or 123400 in minor units.
    // With the remembered decimal comma it would have been little more than 1.
    EXPECT_EQ(points_read.statements[0].lines[1].amount_minor, 123400);  // grouped thousands

    // A remembered column the rows do not reach reads nothing: guessed afresh.
    CsvLayout beyond = remembered;
    // The file has three columns, so number 9 lies past the end of its rows.
    beyond.reference_column = 9;
    // The titles did not change here: the flag is also raised when the remembered columns no
    // longer fit and a new guess replaces them.
    EXPECT_TRUE(layout_for_file(with_bom, beyond).header_changed);

    // A layout remembered without its header is trusted while it reads the
    // rows; without any, the guess.
    remembered.header.clear();
    // With no header to compare, the rows decide: column 0 holds a date and column 1 an amount, as
    // remembered.
    EXPECT_FALSE(layout_for_file(with_bom, remembered).header_changed);
    // Column 0 now holds Такса where a date is expected, so the layout is dropped.
    EXPECT_TRUE(layout_for_file(other, remembered).header_changed);
    EXPECT_EQ(layout_for_file(other, std::nullopt).layout.debit_column, 3);
}

// What an earlier version stored for an account whose export has a currency
// and a debit/credit column: it knew neither.
constexpr const char* OLDER_VERSIONS_LAYOUT =
    R"({"separator":";","encoding":"utf-8","decimal_comma":true,"date_format":"DD.MM.YYYY",)"
    R"("header_rows":1,"date_column":0,"amount_column":1,"debit_column":-1,"credit_column":-1,)"
    R"("counterparty_column":4,"iban_column":-1,"reason_column":5,"reference_column":-1,)"
    R"("header":["Дата","Сума","Валута","Дт/Кт","Контрагент","Основание"]})";

TEST(CsvLayoutJson, AnOlderVersionsLayoutLoadsAsItWasWritten) {
    // The stored text has no currency_column and no marker_column key at all. Compare
    // remembered_json further down, which has both keys set to -1 and does not count as older.
    const CsvLayout layout = csv_layout_from_json(OLDER_VERSIONS_LAYOUT);
    EXPECT_TRUE(layout.from_older_version);
    EXPECT_EQ(layout.date_column, 0);
    EXPECT_EQ(layout.amount_column, 1);
    EXPECT_EQ(layout.counterparty_column, 4);
    EXPECT_EQ(layout.reason_column, 5);
    EXPECT_EQ(layout.currency_column, -1);
    EXPECT_EQ(layout.marker_column, -1);
    // The stored header already names Валута and Дт/Кт, although no column number points to them;
    // the next test fills them in from there.
    EXPECT_EQ(layout.header, (Texts{"Дата", "Сума", "Валута", "Дт/Кт", "Контрагент", "Основание"}));
    // Written again, it is this version's: the columns left out stay out.
    EXPECT_FALSE(csv_layout_from_json(csv_layout_to_json(layout)).from_older_version);
}

TEST(CsvLayoutMemory, AnOlderVersionsLayoutTakesTheCurrencyAndMarkerTheFileNames) {
    const std::string bytes =
        "Дата;Сума;Валута;Дт/Кт;Контрагент;Основание\n"
        "10.02.2026;500,00;USD;Дт;Гама АД;връщане\n"
        "11.02.2026;250,50;;Кт;Бета ЕООД;ф-ра 2001\n";
    // The header matches the stored one exactly, so this is no new guess: the two missing columns
    // are added to the layout and the rest stays as it was.
    const CsvLayoutChoice older =
        layout_for_file(bytes, csv_layout_from_json(OLDER_VERSIONS_LAYOUT));
    EXPECT_FALSE(older.header_changed);
    EXPECT_EQ(older.layout.currency_column, 2);
    EXPECT_EQ(older.layout.marker_column, 3);
    EXPECT_EQ(older.layout.counterparty_column, 4);
    const StatementFile read = read_bank_csv(bytes, older.layout);
    ASSERT_EQ(read.statements.at(0).lines.size(), 2u);
    // 500,00 marked Дт becomes minus 50000 minor units; below, 250,50 marked Кт becomes plus
    // 25050. The amounts have no sign in the file, so the difference comes from the marker column.
    EXPECT_EQ(signed_amount(read.statements[0].lines[0]), -50000);
    EXPECT_EQ(read.statements[0].lines[0].currency, "USD");
    EXPECT_EQ(signed_amount(read.statements[0].lines[1]), 25050);

    // The user of this version chose to read neither: so it stays.
    CsvLayout chosen = older.layout;
    // The same layout with both columns turned off, then written and loaded as a saved choice
    // would be. The file still names both columns, and they must not be added again.
    chosen.currency_column = -1;
    chosen.marker_column = -1;
    const CsvLayoutChoice again =
        layout_for_file(bytes, csv_layout_from_json(csv_layout_to_json(chosen)));
    EXPECT_EQ(again.layout.currency_column, -1);
    EXPECT_EQ(again.layout.marker_column, -1);

    // An older layout that reads those columns as something else keeps them so.
    CsvLayout elsewhere = csv_layout_from_json(OLDER_VERSIONS_LAYOUT);
    // Columns 2 and 3, the currency and the marker by title, are already in use as reference and
    // reason. Adding them would read one column in two roles and override an earlier choice.
    elsewhere.reference_column = 2;
    elsewhere.reason_column = 3;
    const CsvLayoutChoice kept = layout_for_file(bytes, elsewhere);
    EXPECT_EQ(kept.layout.currency_column, -1);
    EXPECT_EQ(kept.layout.marker_column, -1);
}

TEST(CsvLayoutMemory, ALayoutRememberedWithoutItsHeaderTakesACurrencyOrMarkerColumnAddedSince) {
    // Date, amount, counterparty, reason: remembered before the export grew a column.
    const std::string remembered_json =
        R"({"separator":";","encoding":"utf-8","decimal_comma":true,"date_format":"DD.MM.YYYY",)"
        R"("header_rows":1,"date_column":0,"amount_column":1,"debit_column":-1,)"
        R"("credit_column":-1,"counterparty_column":2,"iban_column":-1,"reason_column":3,)"
        R"("reference_column":-1,"currency_column":-1,"marker_column":-1})";
    const CsvLayout remembered = csv_layout_from_json(remembered_json);
    // Guards the point of the test: what follows must come from the missing header, not from the
    // handling of older layouts tested above.
    ASSERT_FALSE(remembered.from_older_version);

    const std::string with_currency =
        "Дата;Сума;Контрагент;Основание;Валута\n10.01.2026;500,00;Гама АД;ф-ра 102;USD\n";
    const CsvLayout currency = layout_for_file(with_currency, remembered).layout;
    // The -1 in the stored text does not block this, unlike the saved choice in the test above:
    // that layout had a header showing that the column was there when it was turned off, and this
    // one has none.
    EXPECT_EQ(currency.currency_column, 4);
    EXPECT_EQ(read_bank_csv(with_currency, currency).statements.at(0).lines.at(0).currency, "USD");

    // A title made of both directions and a plain word for direction: either way the new column is
    // number 4, after the four remembered ones.
    for (const std::string title : {"Дт/Кт", "Посока"}) {
        const std::string with_marker = "Дата;Сума;Контрагент;Основание;" + title +
                                        "\n10.01.2026;250,50;Бета ЕООД;ф-ра 2001;Д\n";
        const CsvLayout marked = layout_for_file(with_marker, remembered).layout;
        EXPECT_EQ(marked.marker_column, 4) << title;
        // 250,50 has no sign in the file, so the minus can come only from Д in the added column.
        EXPECT_EQ(signed_amount(read_bank_csv(with_marker, marked).statements.at(0).lines.at(0)),
                  -25050)
            << title;
    }
}

}  // namespace
}  // namespace krestal
