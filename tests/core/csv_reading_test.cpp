/*
 * Checks the lowest layer of CSV reading: turning bytes into UTF-8 text and splitting the text
 * into records. guess_csv_encoding() picks one of two encodings, decode_csv_text() converts and
 * drops a byte order mark, and split_csv_rows() returns the fields of each record with the line it
 * starts on. split_csv_head() splits the same way but stops at a number of records and tolerates a
 * text that was cut short.
 */
#include "utils/csv_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bank_csv_fixture.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::BOM;
using testing::windows_1251;
using Texts = std::vector<std::string>;

// ---- Encodings --------------------------------------------------------------

TEST(CsvEncoding, Windows1251IsDecodedByTheCodePage) {
    std::string all_letters;
    // The counter is an int because an unsigned char could not pass 0xFF to end the loop. The 64
    // bytes are the Russian alphabet in order, capitals first, without Ё.
    for (int byte = 0xC0; byte <= 0xFF; ++byte) all_letters.push_back(static_cast<char>(byte));
    EXPECT_EQ(decode_csv_text(all_letters, CsvEncoding::windows1251),
              "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя");
    // Bytes outside that block, which follow no alphabetical order and need a table: 0xB9 is №,
    // 0x88 the euro sign, 0xA0 a no-break space.
    EXPECT_EQ(decode_csv_text("No\xB9 5 \x84\xCA\xEE\x93 \x96 100\x88\xA0\xA8\xB8 \x80\x90",
                              CsvEncoding::windows1251),
              "No№ 5 „Ко“ – 100€\u00A0Ёё Ђђ");
    EXPECT_EQ(decode_csv_text("\xAB\xB2\xB3\xBF\xAF\xBB", CsvEncoding::windows1251), "«ІіїЇ»");
}

TEST(CsvEncoding, AByteOrderMarkIsRemovedAndBrokenUtf8MadeShowable) {
    EXPECT_EQ(decode_csv_text(BOM + "Дата;Сума", CsvEncoding::utf8), "Дата;Сума");
    // The mark is removed even when the caller names Windows-1251; otherwise its three bytes would
    // be decoded as letters before Д.
    EXPECT_EQ(decode_csv_text(BOM + "\xC4", CsvEncoding::windows1251), "Д");
    // 0xC4 opens a two-byte sequence in UTF-8 but z cannot continue it, so that one byte is
    // replaced and z is kept.
    EXPECT_EQ(decode_csv_text("a\xC4z", CsvEncoding::utf8), "a\uFFFDz");
}

TEST(CsvEncoding, IsUtf8WhenEveryByteIsAndWindows1251Otherwise) {
    // Plain ASCII reads the same in both encodings and counts as UTF-8.
    EXPECT_EQ(guess_csv_encoding("Date;Amount\n"), CsvEncoding::utf8);
    EXPECT_EQ(guess_csv_encoding("Дата;Сума\n"), CsvEncoding::utf8);
    EXPECT_EQ(guess_csv_encoding(BOM + "Дата;Сума\n"), CsvEncoding::utf8);
    EXPECT_EQ(guess_csv_encoding(windows_1251(u"Дата;Сума\n")), CsvEncoding::windows1251);
    // One such byte far down the file is enough.
    EXPECT_EQ(guess_csv_encoding(std::string(5000, 'a') + windows_1251(u"я")),
              CsvEncoding::windows1251);
}

// ---- Records ----------------------------------------------------------------

TEST(CsvRows, QuotedFieldsHoldSeparatorsQuotesAndLineBreaks) {
    const std::vector<CsvRow> rows = split_csv_rows(
        "a;\"b;c\";\"d \"\"e\"\"\"\r\n"
        "\"two\nlines\";x\r\n"
        "\n"
        "last;;\"\"",
        ';');
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].line, 1);
    // Inside quotes a semicolon is text and a doubled quote stands for one; the CR and LF after
    // the field count as one line break.
    EXPECT_EQ(rows[0].fields, (Texts{"a", "b;c", "d \"e\""}));
    EXPECT_EQ(rows[1].line, 2);
    EXPECT_EQ(rows[1].fields, (Texts{"two\nlines", "x"}));
    EXPECT_EQ(rows[2].line, 4);  // the quoted line break counts
    // A blank line is not skipped: it gives a record with one empty field.
    EXPECT_EQ(rows[2].fields, Texts{""});
    EXPECT_EQ(rows[3].line, 5);
    // The text ends without a line break, and the last record is still returned with its quoted
    // empty field.
    EXPECT_EQ(rows[3].fields, (Texts{"last", "", ""}));
}

TEST(CsvRows, ALineBreakAtTheEndStartsNoRecordAndALoneCrEndsOne) {
    const std::vector<CsvRow> rows = split_csv_rows("a,b\rc,d\n", ',');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].fields, (Texts{"c", "d"}));
    EXPECT_EQ(rows[1].line, 2);
    // No text gives no records, not one blank record.
    EXPECT_TRUE(split_csv_rows("", ';').empty());
}

TEST(CsvRows, AQuoteNeverClosedIsRefusedWithItsLine) {
    try {
        split_csv_rows("a;b\n1;\"open\n2;3\n", ';');
        ADD_FAILURE() << "split";
    } catch (const ValidationError& error) {
        EXPECT_NE(std::string(error.what()).find("ред 2"), std::string::npos) << error.what();
    }
}

TEST(CsvRows, TheHeadOfACutTextStopsAtItsLimitAndRefusesNothing) {
    const std::string text = "a;b\n1;2\n3;4\n";
    // The limit counts records from the top, the title row included.
    const std::vector<CsvRow> two = split_csv_head(text, ';', 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].fields, (Texts{"1", "2"}));
    EXPECT_EQ(split_csv_head(text, ';', 10).size(), 3u);

    // Cut inside a quoted field: the field runs to the end of the text.
    const std::vector<CsvRow> cut = split_csv_head("a;b\n1;\"open\n2", ';', 10);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].line, 2);
    EXPECT_EQ(cut[1].fields, (Texts{"1", "open\n2"}));
}

}  // namespace
}  // namespace krestal
