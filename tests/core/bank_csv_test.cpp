/*
 * Feeds the bank CSV reader small files built in memory and checks what comes back. A test fills a
 * CsvLayout by hand or has it guessed from the bytes, then hands both to read_bank_csv,
 * read_bank_csv_head or csv_column_titles. The tests tell three outcomes apart: a row becomes a
 * statement line, a row is left out and listed with its line number and reason, or the whole file
 * is refused with a ValidationError. The tests share no state, so they can run in any order.
 */
#include "statements/bank_csv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "statements/csv_layout_guess.h"
#include "support/bank_csv_fixture.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::BOM;
using testing::windows_1251;
using Texts = std::vector<std::string>;
using Skipped = std::vector<std::pair<int, std::string>>;

// Flattens the skipped rows to pairs so that one comparison covers their number, order, line
// numbers and wording.
Skipped skipped_of(const StatementFile& file) {
    Skipped skipped;
    for (const SkippedStatementLine& line : file.skipped) {
        skipped.emplace_back(line.line_number, line.reason);
    }
    return skipped;
}

// The message of the ValidationError reading throws, empty when it reads.
std::string refusal(const std::string& bytes, const CsvLayout& layout) {
    // Only ValidationError is caught, so an exception of another type escapes and fails the test
    // instead of passing for a refusal.
    try {
        read_bank_csv(bytes, layout);
    } catch (const ValidationError& error) {
        return error.what();
    }
    // An accepted file gives an empty string, in which find() locates no expected text, so the
    // message checks fail as they should.
    return "";
}

// Sets the columns alone, counted from 0. The separator, the single header row, the decimal comma
// and the day-first dates come from CsvLayout's defaults, so changing a default breaks the tests
// that rely on it.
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
    // By physical line: 1 the titles, 2 the first payment, 3 only separators, 4 blank, 5 the
    // second payment, 6 the third. Doubled quotes inside a quoted field stand for one quote, and a
    // semicolon there does not split the field.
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
    // The period runs from the earliest to the latest booking date, not from the first row to the
    // last: the rows are dated 3, 5 and 1 February.
    EXPECT_EQ(statement.from_date, "2026-02-01");
    EXPECT_EQ(statement.to_date, "2026-02-05");
    ASSERT_EQ(statement.lines.size(), 3u);

    const StatementLine& first = statement.lines[0];
    // "1 234,56" loses its grouping space and is counted in hundredths, 123456. The amount is
    // stored without a sign; the direction is in credit.
    EXPECT_EQ(first.amount_minor, 123456);
    EXPECT_TRUE(first.credit);
    EXPECT_EQ(first.booking_date, "2026-02-03");
    EXPECT_EQ(first.bank_reference, "R1");
    EXPECT_EQ(first.counterparty_name, "Търговия \"Звезда\" ООД");
    EXPECT_EQ(first.counterparty_iban, "BG80BNBG96611020345678");
    EXPECT_EQ(first.remittance, "Фактура 7; аванс");
    EXPECT_EQ(first.source_line, 2);

    const StatementLine& second = statement.lines[1];
    // With a decimal comma the dot only groups thousands, so "-1.000,50" is 100050 hundredths, and
    // the minus makes it a debit.
    EXPECT_EQ(second.amount_minor, 100050);
    EXPECT_FALSE(second.credit);
    // Day and month may have one digit, and the time after the date is dropped.
    EXPECT_EQ(second.booking_date, "2026-02-05");
    EXPECT_EQ(second.counterparty_iban, "");  // only an IBAN is kept
    // Empty rows still count here, so the number matches the line seen in a text editor.
    EXPECT_EQ(second.source_line, 5);

    EXPECT_EQ(statement.lines[2].amount_minor, 7);
    EXPECT_TRUE(statement.lines[2].credit);
}

TEST(BankCsv, DebitAndCreditColumnsInWindows1251) {
    CsvLayout layout;
    layout.separator = '\t';
    layout.encoding = CsvEncoding::windows1251;
    // Turns the roles round: the comma now groups and the dot is the decimal sign, so "1,500.00"
    // gives 150000.
    layout.decimal_comma = false;
    layout.date_format = CsvDateFormat::iso;
    layout.header_rows = 2;
    layout.date_column = 0;
    layout.counterparty_column = 1;
    // amount_column stays unset; the direction comes from which of these two columns holds the
    // amount.
    layout.debit_column = 2;
    layout.credit_column = 3;
    const std::string bytes = windows_1251(
        u"Извлечение\n"
        u"Дата\tНаредител/Получател\tДебит\tКредит\n"
        u"2026-03-01\tИван Иванов\t\t1,500.00\n"
        u"2026-03-02T09:00:00\tЕнергo АД\t75.5\t0.00\n"
        u"2026-03-04\tНито едно\t\t0\n");

    const StatementFile file = read_bank_csv(bytes, layout);

    ASSERT_EQ(file.statements.size(), 1u);
    const std::vector<StatementLine>& lines = file.statements[0].lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].counterparty_name, "Иван Иванов");
    EXPECT_EQ(lines[0].amount_minor, 150000);
    EXPECT_TRUE(lines[0].credit);
    // "75.5" has one decimal, read as tenths: 7550. The "0.00" in the credit column counts as no
    // amount, so the row is a plain debit.
    EXPECT_EQ(lines[1].amount_minor, 7550);
    EXPECT_FALSE(lines[1].credit);
    EXPECT_EQ(lines[1].booking_date, "2026-03-02");
    EXPECT_EQ(skipped_of(file),
              (Skipped{{5,
                        "Редът няма сума нито в колоната за дебит, нито в колоната "
                        "за кредит."}}));
}

TEST(BankCsv, RowsWithoutADateOrAnAmountAreListedWithTheirLines) {
    const std::string bytes =
        "Дата;Сума;Основание\n"
        "01.02.2026;10,00;добър\n"
        "30.02.2026;5,00;няма такъв ден\n"
        "03.02.2026;7,00\n"
        ";7,00;без дата\n"
        "04.02.2026;;без сума\n"
        "06.02.2026;0,00;нула\n"
        "2026-02-08;1,00;друг формат\n"
        "Общо;абв;\n"
        "09.02.2026;20,00;добър\n";
    CsvLayout layout;
    layout.date_column = 0;
    layout.amount_column = 1;
    layout.reason_column = 2;

    const StatementFile file = read_bank_csv(bytes, layout);

    ASSERT_EQ(file.statements.size(), 1u);
    ASSERT_EQ(file.statements[0].lines.size(), 2u);
    EXPECT_EQ(file.statements[0].lines[0].source_line, 2);
    EXPECT_EQ(file.statements[0].lines[1].source_line, 10);
    EXPECT_EQ(file.statements[0].from_date, "2026-02-01");
    EXPECT_EQ(file.statements[0].to_date, "2026-02-09");
    EXPECT_EQ(skipped_of(file), (Skipped{{3, "Датата „30.02.2026“ не е валидна."},
                                         {4,
                                          "Редът има 2 полета, а според избраните колони "
                                          "трябва да има поне 3."},
                                         {5, "Редът няма дата."},
                                         {6, "Редът няма сума."},
                                         {7, "Сумата на реда е нула."},
                                         {8, "Датата „2026-02-08“ не е валидна."},
                                         {9, "Датата „Общо“ не е валидна."}}));
}

TEST(BankCsv, ADatedRowWhoseAmountCannotBeReadExactlyRefusesTheFile) {
    // These amounts are present but unreadable, unlike the empty or zero ones that only skip their
    // row. "12.34" fails because the dot groups thousands here and needs three digits after it; a
    // minus counts only as the plain hyphen in front of the number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12,345", "е с повече от два десетични знака"},
        {"абв", "не е валидна"},
        {"12.34", "не е валидна"},
        {"\u2212250,50", "не е валидна"},
        {"\u2013250,50", "не е валидна"},
        {"500,00-", "не е валидна"},
        {"(500,00)", "не е валидна"},
        {"500,00 USD", "не е валидна"},
    };
    CsvLayout layout;
    layout.date_column = 0;
    layout.amount_column = 1;
    for (const auto& [amount, why] : cases) {
        const std::string message =
            refusal("Дата;Сума\n01.02.2026;10,00\n02.02.2026;\"" + amount + "\"\n", layout);
        EXPECT_EQ(message.find("Ред 3 на файла: Сумата „" + amount + "“ " + why), 0u) << message;
        EXPECT_NE(message.find("Файлът не е внесен"), std::string::npos) << message;
    }
}

TEST(BankCsv, AmountsAreReadExactlyWhateverTheirGrouping) {
    // The last case has twelve digits before the comma, the most that is read; one more is refused
    // in the list below. A no-break space groups like a plain one, and a space may follow the
    // sign.
    const std::vector<std::pair<std::string, std::int64_t>> comma_cases = {
        {"1234,5", 123450},          {"1 234,56", 123456}, {"1\u00A0234,56", 123456},
        {"1.234.567,89", 123456789}, {"- 3,10", -310},     {"999999999999,99", 99999999999999},
    };
    // In order: too many digits, a group of two digits, no digits after the comma, a second comma,
    // an exponent, and brackets for a negative.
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
        // Joins the unsigned amount and the direction again, so one number checks both.
        EXPECT_EQ(line.credit ? line.amount_minor : -line.amount_minor, minor) << text;
    }
    for (const std::string& text : refused) {
        EXPECT_THROW(read_bank_csv("01.01.2026;\"" + text + "\"\n", layout), ValidationError)
            << text;
    }
}

TEST(BankCsv, ALayoutWithoutADateOrAnAmountColumnIsRefused) {
    // The rows are readable in themselves; the refusal is due to the layout, which needs a date
    // column and some column for amounts.
    CsvLayout no_amount;
    no_amount.date_column = 0;
    EXPECT_THROW(read_bank_csv("Дата\n01.01.2026\n", no_amount), ValidationError);
    CsvLayout no_date;
    no_date.amount_column = 0;
    EXPECT_THROW(read_bank_csv("Сума\n1,00\n", no_date), ValidationError);
}

TEST(BankCsv, ARowWithMoreFilledFieldsThanTheHeaderIsRefused) {
    // Unquoted decimal commas in a comma-separated file: the cents would land
    // in the next column.
    const std::vector<std::pair<std::string, std::string>> spilled = {
        {"Дата,Контрагент,Основание,Сума\n"
         "10.01.2026,Гама АД,ф-ра 102,\"1,00\"\n"
         "11.01.2026,Гама АД,ф-ра 102,500,99\n",
         "Ред 3 на файла"},
        {"Date,Amount,Name,Details\n2026-01-10,1,234.56,Алфа,101\n", "Ред 2 на файла"},
    };
    for (const auto& [bytes, row] : spilled) {
        const std::string message = refusal(bytes, guess_csv_layout_partially(bytes));
        EXPECT_NE(message.find(row), std::string::npos) << message;
        EXPECT_NE(message.find("повече полета"), std::string::npos) << message;
    }
    // Empty fields past the header, as when a line ends in the separator, are read.
    const std::string trailing = "Дата;Сума;Основание\n10.01.2026;5,00;а;\n11.01.2026;6,00;б;;\n";
    // The rows have four and five fields under three titles, but the extra ones are empty, so
    // nothing has moved out of its column.
    const StatementFile file = read_bank_csv(trailing, guess_csv_layout(trailing));
    EXPECT_EQ(file.statements.at(0).lines.size(), 2u);
}

TEST(BankCsv, ACurrencyCodeInTheAmountsTitleIsEveryRowsWithoutACurrencyColumn) {
    // A code in the title is taken in capitals, and a word such as "нето" is no currency. Once
    // there is a currency column, its cell decides even when empty: the last case gives no
    // currency, not USD.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Дата;Сума (USD);Основание\n10.01.2026;500,00;а\n", "USD"},
        {"Дата;Amount (eur);Основание\n10.01.2026;500,00;а\n", "EUR"},
        {"Дата;Дебит (GBP);Кредит (GBP)\n10.01.2026;;500,00\n", "GBP"},
        {"Дата;Сума (нето);Основание\n10.01.2026;500,00;а\n", ""},
        {"Дата;Сума (USD);Валута\n10.01.2026;500,00;CHF\n", "CHF"},
        {"Дата;Сума (USD);Валута\n10.01.2026;500,00;\n", ""},
    };
    for (const auto& [bytes, currency] : cases) {
        const StatementFile file = read_bank_csv(bytes, guess_csv_layout(bytes));
        ASSERT_EQ(file.statements.at(0).lines.size(), 1u) << bytes;
        EXPECT_EQ(file.statements[0].lines[0].currency, currency) << bytes;
    }
    // "лв." names a currency without being a three-letter code, so the file is refused instead of
    // being read with the currency left blank.
    const std::string named = "Дата;Сума (лв.);Основание\n10.01.2026;500,00;а\n";
    EXPECT_EQ(refusal(named, guess_csv_layout(named)).find("Заглавието „Сума (лв.)“"), 0u);
}

TEST(BankCsvHead, ReadsTheFirstRowsAsTheWholeFileWouldBe) {
    std::string bytes = "Дата;Сума;Основание\n";
    for (int day = 1; day <= 9; ++day) {
        bytes += "0" + std::to_string(day) + (day == 2 ? ".13.2026;" : ".03.2026;") + "-1,00;Ред " +
                 std::to_string(day) + "\n";
    }
    const CsvLayout layout = guess_csv_layout(bytes);
    const StatementFile head = read_bank_csv_head(bytes, layout, 3);
    const StatementFile whole = read_bank_csv(bytes, layout);
    // Asks for at least two lines, leaving open whether a skipped row counts towards the three
    // requested.
    ASSERT_GE(head.statements.at(0).lines.size(), 2u);
    EXPECT_EQ(head.statements[0].lines[0].remittance, whole.statements[0].lines[0].remittance);
    EXPECT_EQ(head.statements[0].lines[1].source_line, 4);  // row 3 of the file is left out
    ASSERT_FALSE(head.skipped.empty());
    EXPECT_EQ(head.skipped[0].line_number, 3);
    EXPECT_EQ(head.skipped[0].reason, whole.skipped[0].reason);
    // The whole file gives eight lines; fewer here shows that the head stopped early.
    EXPECT_LT(head.statements[0].lines.size(), whole.statements[0].lines.size());
    CsvLayout no_date = layout;
    // -1 marks a column as not chosen; the head refuses such a layout just as the full read does.
    no_date.date_column = -1;
    EXPECT_THROW(read_bank_csv_head(bytes, no_date, 3), ValidationError);
}

TEST(CsvColumnTitles, AreTheHeaderCellsOrNumberedColumns) {
    CsvLayout layout;
    // A blank title is replaced by its number, counted from 1, and the four-field data row adds a
    // column the header lacks.
    EXPECT_EQ(csv_column_titles("Дата; ;Сума\n1;2;3;4\n", layout),
              (Texts{"Дата", "Колона 2", "Сума", "Колона 4"}));
    layout.header_rows = 0;
    layout.separator = ',';
    EXPECT_EQ(csv_column_titles("1,2\n3,4,5\n", layout),
              (Texts{"Колона 1", "Колона 2", "Колона 3"}));
    // With several header rows the titles come from the last one, not from the report name above
    // it.
    layout.header_rows = 2;
    layout.separator = '\t';
    layout.encoding = CsvEncoding::windows1251;
    EXPECT_EQ(csv_column_titles(windows_1251(u"Извлечение\nДата\tСума\n"), layout),
              (Texts{"Дата", "Сума"}));
}

}  // namespace
}  // namespace krestal
