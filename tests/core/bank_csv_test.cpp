#include "statements/bank_csv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "statements/csv_layout_memory.h"
#include "utils/errors.h"

namespace krestal {
namespace {

const std::string BOM = "\xEF\xBB\xBF";

using Texts = std::vector<std::string>;
using Skipped = std::vector<std::pair<int, std::string>>;

// Windows-1251 bytes of a text in ASCII and the Russian-Bulgarian alphabet А-я.
std::string windows_1251(std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else {
            EXPECT_TRUE(c >= u'А' && c <= u'я') << static_cast<int>(c);
            bytes.push_back(static_cast<char>(0xC0 + (c - u'А')));
        }
    }
    return bytes;
}

Skipped skipped_of(const StatementFile& file) {
    Skipped skipped;
    for (const SkippedStatementLine& line : file.skipped) {
        skipped.emplace_back(line.line_number, line.reason);
    }
    return skipped;
}

// ---- Encodings --------------------------------------------------------------

TEST(CsvEncoding, Windows1251IsDecodedByTheCodePage) {
    std::string all_letters;
    for (int byte = 0xC0; byte <= 0xFF; ++byte) all_letters.push_back(static_cast<char>(byte));
    EXPECT_EQ(decode_csv_text(all_letters, CsvEncoding::windows1251),
              "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя");
    EXPECT_EQ(decode_csv_text("No\xB9 5 \x84\xCA\xEE\x93 \x96 100\x88\xA0\xA8\xB8 \x80\x90",
                              CsvEncoding::windows1251),
              "No№ 5 „Ко“ – 100€\u00A0Ёё Ђђ");
    EXPECT_EQ(decode_csv_text("\xAB\xB2\xB3\xBF\xAF\xBB", CsvEncoding::windows1251), "«ІіїЇ»");
}

TEST(CsvEncoding, AByteOrderMarkIsRemovedAndBrokenUtf8MadeShowable) {
    EXPECT_EQ(decode_csv_text(BOM + "Дата;Сума", CsvEncoding::utf8), "Дата;Сума");
    EXPECT_EQ(decode_csv_text(BOM + "\xC4", CsvEncoding::windows1251), "Д");
    EXPECT_EQ(decode_csv_text("a\xC4z", CsvEncoding::utf8), "a\uFFFDz");
}

TEST(CsvEncoding, IsUtf8WhenEveryByteIsAndWindows1251Otherwise) {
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
    EXPECT_EQ(rows[0].fields, (Texts{"a", "b;c", "d \"e\""}));
    EXPECT_EQ(rows[1].line, 2);
    EXPECT_EQ(rows[1].fields, (Texts{"two\nlines", "x"}));
    EXPECT_EQ(rows[2].line, 4);  // the quoted line break counts
    EXPECT_EQ(rows[2].fields, Texts{""});
    EXPECT_EQ(rows[3].line, 5);
    EXPECT_EQ(rows[3].fields, (Texts{"last", "", ""}));
}

TEST(CsvRows, ALineBreakAtTheEndStartsNoRecordAndALoneCrEndsOne) {
    const std::vector<CsvRow> rows = split_csv_rows("a,b\rc,d\n", ',');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].fields, (Texts{"c", "d"}));
    EXPECT_EQ(rows[1].line, 2);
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

// ---- Reading ----------------------------------------------------------------

CsvLayout signed_layout() {
    CsvLayout layout;
    layout.date_column = 0;
    layout.reference_column = 1;
    layout.counterparty_column = 2;
    layout.iban_column = 3;
    layout.reason_column = 4;
    layout.amount_column = 5;
    return layout;
}

TEST(BankCsv, ASignedAmountColumnGivesTheDirection) {
    const std::string bytes = BOM +
                              "Дата;Референция;Контрагент;IBAN;Основание;Сума\r\n"
                              "03.02.2026;R1;\"Търговия \"\"Звезда\"\" ООД\";BG80 BNBG 9661 1020 "
                              "3456 78;\"Фактура 7; аванс\";1 234,56\r\n"
                              ";;;;;\r\n"
                              "\r\n"
                              "5.2.2026 14:30;R2;Доставчик;не е IBAN;Наем;-1.000,50\r\n"
                              "01.02.2026;;;;;+0,07\r\n";
    const StatementFile file = read_bank_csv(bytes, signed_layout());

    EXPECT_TRUE(file.skipped.empty());
    ASSERT_EQ(file.statements.size(), 1u);
    const Statement& statement = file.statements[0];
    EXPECT_EQ(statement.account_iban, "");
    EXPECT_EQ(statement.currency, "");
    EXPECT_TRUE(statement.balances.empty());
    EXPECT_EQ(statement.from_date, "2026-02-01");
    EXPECT_EQ(statement.to_date, "2026-02-05");
    ASSERT_EQ(statement.lines.size(), 3u);

    const StatementLine& first = statement.lines[0];
    EXPECT_EQ(first.amount_minor, 123456);
    EXPECT_TRUE(first.credit);
    EXPECT_EQ(first.booking_date, "2026-02-03");
    EXPECT_EQ(first.bank_reference, "R1");
    EXPECT_EQ(first.counterparty_name, "Търговия \"Звезда\" ООД");
    EXPECT_EQ(first.counterparty_iban, "BG80BNBG96611020345678");
    EXPECT_EQ(first.remittance, "Фактура 7; аванс");
    EXPECT_EQ(first.source_line, 2);

    const StatementLine& second = statement.lines[1];
    EXPECT_EQ(second.amount_minor, 100050);
    EXPECT_FALSE(second.credit);
    EXPECT_EQ(second.booking_date, "2026-02-05");
    EXPECT_EQ(second.counterparty_iban, "");  // only an IBAN is kept
    EXPECT_EQ(second.source_line, 5);

    EXPECT_EQ(statement.lines[2].amount_minor, 7);
    EXPECT_TRUE(statement.lines[2].credit);
}

TEST(BankCsv, DebitAndCreditColumnsInWindows1251) {
    CsvLayout layout;
    layout.separator = '\t';
    layout.encoding = CsvEncoding::windows1251;
    layout.decimal_comma = false;
    layout.date_format = CsvDateFormat::iso;
    layout.header_rows = 2;
    layout.date_column = 0;
    layout.counterparty_column = 1;
    layout.debit_column = 2;
    layout.credit_column = 3;
    const std::string bytes = windows_1251(
        u"Извлечение\n"
        u"Дата\tНаредител/Получател\tДебит\tКредит\n"
        u"2026-03-01\tИван Иванов\t\t1,500.00\n"
        u"2026-03-02T09:00:00\tЕнергo АД\t75.5\t0.00\n"
        u"2026-03-03\tДвете\t1.00\t2.00\n"
        u"2026-03-04\tНито едно\t\t0\n");

    const StatementFile file = read_bank_csv(bytes, layout);

    ASSERT_EQ(file.statements.size(), 1u);
    const std::vector<StatementLine>& lines = file.statements[0].lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].counterparty_name, "Иван Иванов");
    EXPECT_EQ(lines[0].amount_minor, 150000);
    EXPECT_TRUE(lines[0].credit);
    EXPECT_EQ(lines[1].amount_minor, 7550);
    EXPECT_FALSE(lines[1].credit);
    EXPECT_EQ(lines[1].booking_date, "2026-03-02");
    EXPECT_EQ(skipped_of(file),
              (Skipped{{5, "Редът има сума и в колоната за дебит, и в колоната за кредит."},
                       {6,
                        "Редът няма сума нито в колоната за дебит, нито в колоната "
                        "за кредит."}}));
}

TEST(BankCsv, RowsThatCannotBeReadExactlyAreListedWithTheirLines) {
    const std::string bytes =
        "Дата;Сума;Основание\n"
        "01.02.2026;10,00;добър\n"
        "02.02.2026;12,345;три десетични\n"
        "30.02.2026;5,00;няма такъв ден\n"
        "03.02.2026;7,00\n"
        ";7,00;без дата\n"
        "04.02.2026;;без сума\n"
        "05.02.2026;абв;не е число\n"
        "06.02.2026;0,00;нула\n"
        "07.02.2026;12.34;точка при десетична запетая\n"
        "2026-02-08;1,00;друг формат\n"
        "09.02.2026;20,00;добър\n";
    CsvLayout layout;
    layout.date_column = 0;
    layout.amount_column = 1;
    layout.reason_column = 2;

    const StatementFile file = read_bank_csv(bytes, layout);

    ASSERT_EQ(file.statements.size(), 1u);
    ASSERT_EQ(file.statements[0].lines.size(), 2u);
    EXPECT_EQ(file.statements[0].lines[0].source_line, 2);
    EXPECT_EQ(file.statements[0].lines[1].source_line, 12);
    EXPECT_EQ(file.statements[0].from_date, "2026-02-01");
    EXPECT_EQ(file.statements[0].to_date, "2026-02-09");
    EXPECT_EQ(
        skipped_of(file),
        (Skipped{
            {3,
             "Сумата „12,345“ е с повече от два десетични знака и не може да бъде записана точно."},
            {4, "Датата „30.02.2026“ не е валидна."},
            {5,
             "Редът има 2 полета, а според избраните колони "
             "трябва да има поне 3."},
            {6, "Редът няма дата."},
            {7, "Редът няма сума."},
            {8, "Сумата „абв“ не е валидна."},
            {9, "Сумата на реда е нула."},
            {10, "Сумата „12.34“ не е валидна."},
            {11, "Датата „2026-02-08“ не е валидна."}}));
}

TEST(BankCsv, AmountsAreReadExactlyWhateverTheirGrouping) {
    const std::vector<std::pair<std::string, std::int64_t>> comma_cases = {
        {"1234,5", 123450},          {"1 234,56", 123456}, {"1\u00A0234,56", 123456},
        {"1.234.567,89", 123456789}, {"- 3,10", -310},     {"999999999999,99", 99999999999999},
    };
    const std::vector<std::string> refused = {
        "1000000000000,00", "1 23,00", "12,", "1,2,3", "1e3", "(5,00)"};
    CsvLayout layout;
    layout.header_rows = 0;
    layout.date_column = 0;
    layout.amount_column = 1;
    for (const auto& [text, minor] : comma_cases) {
        const StatementFile file = read_bank_csv("01.01.2026;\"" + text + "\"\n", layout);
        ASSERT_EQ(file.statements.at(0).lines.size(), 1u) << text;
        const StatementLine& line = file.statements[0].lines[0];
        EXPECT_EQ(line.credit ? line.amount_minor : -line.amount_minor, minor) << text;
    }
    for (const std::string& text : refused) {
        const StatementFile file = read_bank_csv("01.01.2026;\"" + text + "\"\n", layout);
        EXPECT_TRUE(file.statements.at(0).lines.empty()) << text;
    }
}

TEST(BankCsv, ALayoutWithoutADateOrAnAmountColumnIsRefused) {
    CsvLayout no_amount;
    no_amount.date_column = 0;
    EXPECT_THROW(read_bank_csv("Дата\n01.01.2026\n", no_amount), ValidationError);
    CsvLayout no_date;
    no_date.amount_column = 0;
    EXPECT_THROW(read_bank_csv("Сума\n1,00\n", no_date), ValidationError);
}

// ---- The guess --------------------------------------------------------------

struct GuessCase {
    std::string name;
    std::string bytes;
    CsvLayout expected;
};

// Shown by its name in test listings.
void PrintTo(const GuessCase& param, std::ostream* out) {
    *out << param.name;
}

CsvLayout layout_of(char separator, CsvEncoding encoding, bool decimal_comma, CsvDateFormat format,
                    int header_rows,
                    std::initializer_list<std::pair<int CsvLayout::*, int>> columns) {
    CsvLayout layout;
    layout.separator = separator;
    layout.encoding = encoding;
    layout.decimal_comma = decimal_comma;
    layout.date_format = format;
    layout.header_rows = header_rows;
    for (const auto& [column, index] : columns) layout.*column = index;
    return layout;
}

class CsvGuess : public ::testing::TestWithParam<GuessCase> {};

TEST_P(CsvGuess, FindsTheHeaderItsColumnsAndTheFormatOfTheData) {
    const CsvLayout guessed = guess_csv_layout(GetParam().bytes);
    EXPECT_EQ(csv_layout_to_json(guessed), csv_layout_to_json(GetParam().expected));
    EXPECT_EQ(csv_layout_to_json(guess_csv_layout_partially(GetParam().bytes)),
              csv_layout_to_json(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvGuess,
    ::testing::Values(
        GuessCase{"BulgarianDebitCreditAfterAPreamble",
                  BOM +
                      "Извлечение по сметка BG80BNBG96611020345678\n"
                      "Период: 01.02.2026 - 28.02.2026\n"
                      "\n"
                      "Дата вальор;Дата на осчетоводяване;Референция;Контрагент;IBAN на "
                      "контрагента;Основание за плащане;Дебит;Кредит;Салдо\n"
                      "02.02.2026;03.02.2026;R1;Фирма;BG80BNBG96611020345678;Наем;1 200,00;;5,00\n",
                  layout_of(';', CsvEncoding::utf8, true, CsvDateFormat::day_month_year, 4,
                            {{&CsvLayout::date_column, 1},
                             {&CsvLayout::reference_column, 2},
                             {&CsvLayout::counterparty_column, 3},
                             {&CsvLayout::iban_column, 4},
                             {&CsvLayout::reason_column, 5},
                             {&CsvLayout::debit_column, 6},
                             {&CsvLayout::credit_column, 7}})},
        GuessCase{"EnglishCommaIso",
                  "Booking Date,Value Date,Description,Amount,Reference,Counterparty,Counterparty "
                  "Account\n"
                  "2026-02-03,2026-02-03,Coffee,-4.50,X1,Cafe,\n"
                  "2026-02-04,2026-02-04,Salary,\"1,000.00\",X2,Employer,DE89370400440532013000\n",
                  layout_of(',', CsvEncoding::utf8, false, CsvDateFormat::iso, 1,
                            {{&CsvLayout::date_column, 0},
                             {&CsvLayout::reason_column, 2},
                             {&CsvLayout::amount_column, 3},
                             {&CsvLayout::reference_column, 4},
                             {&CsvLayout::counterparty_column, 5},
                             {&CsvLayout::iban_column, 6}})},
        GuessCase{"Windows1251Tabs",
                  windows_1251(u"Дата вальор\tДата\tСума\tНаредител/Получател\tОписание\n"
                               u"1.2.2026\t1.2.2026\t-3,50\tМагазин\tПокупка\n"),
                  layout_of('\t', CsvEncoding::windows1251, true, CsvDateFormat::day_month_year, 1,
                            {{&CsvLayout::date_column, 1},
                             {&CsvLayout::amount_column, 2},
                             {&CsvLayout::counterparty_column, 3},
                             {&CsvLayout::reason_column, 4}})},
        GuessCase{"PipesAndUpperCase",
                  "DATE|DEBIT|CREDIT|BENEFICIARY|DETAILS\n05.03.2026|10.00||Shop|Card\n",
                  layout_of('|', CsvEncoding::utf8, false, CsvDateFormat::day_month_year, 1,
                            {{&CsvLayout::date_column, 0},
                             {&CsvLayout::debit_column, 1},
                             {&CsvLayout::credit_column, 2},
                             {&CsvLayout::counterparty_column, 3},
                             {&CsvLayout::reason_column, 4}})},
        GuessCase{"DirectionMarkColumnIsNoDebit",
                  "Дата;Сума;Дебит/Кредит;Основание\n01.03.2026;10,00;Д;Такса\n",
                  layout_of(';', CsvEncoding::utf8, true, CsvDateFormat::day_month_year, 1,
                            {{&CsvLayout::date_column, 0},
                             {&CsvLayout::amount_column, 1},
                             {&CsvLayout::reason_column, 3}})}),
    [](const ::testing::TestParamInfo<GuessCase>& info) { return info.param.name; });

TEST(CsvGuess, WithoutRecognisableTitlesItIsRefusedButAPartialGuessRemains) {
    const std::string no_titles = "01.03.2026;10,50;Магазин\n02.03.2026;-4,00;Такса\n";
    try {
        guess_csv_layout(no_titles);
        ADD_FAILURE() << "guessed";
    } catch (const ValidationError& error) {
        EXPECT_STREQ(error.what(), "Не можах да разпозная колоните на файла. Посочете ги ръчно.");
    }
    const CsvLayout partial = guess_csv_layout_partially(no_titles);
    EXPECT_EQ(partial.separator, ';');
    EXPECT_EQ(partial.header_rows, 0);  // the first row is data already
    EXPECT_EQ(partial.date_column, -1);
    EXPECT_EQ(partial.amount_column, -1);

    const std::string only_date = "Дата,Нещо\n2026-03-01,1\n";
    EXPECT_THROW(guess_csv_layout(only_date), ValidationError);
    const CsvLayout dated = guess_csv_layout_partially(only_date);
    EXPECT_EQ(dated.separator, ',');
    EXPECT_EQ(dated.header_rows, 1);
    EXPECT_EQ(dated.date_column, 0);
    EXPECT_EQ(dated.date_format, CsvDateFormat::iso);
}

TEST(CsvColumnTitles, AreTheHeaderCellsOrNumberedColumns) {
    CsvLayout layout;
    EXPECT_EQ(csv_column_titles("Дата; ;Сума\n1;2;3;4\n", layout),
              (Texts{"Дата", "Колона 2", "Сума", "Колона 4"}));
    layout.header_rows = 0;
    layout.separator = ',';
    EXPECT_EQ(csv_column_titles("1,2\n3,4,5\n", layout),
              (Texts{"Колона 1", "Колона 2", "Колона 3"}));
    layout.header_rows = 2;
    layout.separator = '\t';
    layout.encoding = CsvEncoding::windows1251;
    EXPECT_EQ(csv_column_titles(windows_1251(u"Извлечение\nДата\tСума\n"), layout),
              (Texts{"Дата", "Сума"}));
}

// ---- Remembering a layout ----------------------------------------------------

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

TEST(BankCsvHead, ReadsTheFirstRowsAsTheWholeFileWouldBe) {
    std::string bytes = "Дата;Сума;Основание\n";
    for (int day = 1; day <= 9; ++day) {
        bytes += "0" + std::to_string(day) + ".03.2026;" + (day == 2 ? "x" : "-1,00") + ";Ред " +
                 std::to_string(day) + "\n";
    }
    const CsvLayout layout = guess_csv_layout(bytes);
    const StatementFile head = read_bank_csv_head(bytes, layout, 3);
    const StatementFile whole = read_bank_csv(bytes, layout);
    ASSERT_GE(head.statements.at(0).lines.size(), 2u);
    EXPECT_EQ(head.statements[0].lines[0].remittance, whole.statements[0].lines[0].remittance);
    EXPECT_EQ(head.statements[0].lines[1].source_line, 4);  // row 3 of the file is left out
    ASSERT_FALSE(head.skipped.empty());
    EXPECT_EQ(head.skipped[0].line_number, 3);
    EXPECT_EQ(head.skipped[0].reason, whole.skipped[0].reason);
    EXPECT_LT(head.statements[0].lines.size(), whole.statements[0].lines.size());
    CsvLayout no_date = layout;
    no_date.date_column = -1;
    EXPECT_THROW(read_bank_csv_head(bytes, no_date, 3), ValidationError);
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

}  // namespace
}  // namespace krestal
