// The money of a bank CSV's rows: the currency column, the debit/credit
// marker beside a single amount column, and the signs in debit and credit
// columns apart. A row whose money is unclear refuses the whole file.

#include "statements/csv_row_money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "statements/bank_csv.h"
#include "statements/csv_layout_guess.h"
#include "utils/errors.h"

namespace krestal {
namespace {

// Date, amount, marker, reason.
CsvLayout marked_layout() {
    // Columns are counted from zero, in the order of the cells. The debit and credit columns are
    // left alone, so the direction can come only from the marker or from the sign of the amount.
    CsvLayout layout;
    layout.date_column = 0;
    layout.amount_column = 1;
    layout.marker_column = 2;
    layout.reason_column = 3;
    return layout;
}

// Date, debit, credit.
CsvLayout debit_credit_layout() {
    // There is no amount column here: the direction follows from which of the two cells holds the
    // money.
    CsvLayout layout;
    layout.date_column = 0;
    layout.debit_column = 1;
    layout.credit_column = 2;
    return layout;
}

// Date, amount, currency.
CsvLayout currency_layout() {
    CsvLayout layout;
    layout.date_column = 0;
    layout.amount_column = 1;
    layout.currency_column = 2;
    return layout;
}

// The signed amount of the only line the file gives.
std::int64_t only_amount(const std::string& bytes, const CsvLayout& layout) {
    // read_bank_csv throws when it refuses a file. The helper does not catch that, so a refusal
    // fails the calling test instead of giving a wrong number.
    const StatementFile file = read_bank_csv(bytes, layout);
    EXPECT_TRUE(file.skipped.empty()) << bytes;
    EXPECT_EQ(file.statements.at(0).lines.size(), 1u) << bytes;
    // EXPECT_EQ records a failure and carries on, and ASSERT cannot be used in a function that
    // returns a value. Without this guard an empty list would be indexed. The 0 matches none of
    // the amounts the tests expect.
    if (file.statements[0].lines.empty()) return 0;
    return signed_amount(file.statements[0].lines[0]);
}

// The message with which the file is refused, or "" when it is read.
std::string refusal_of(const std::string& bytes, const CsvLayout& layout) {
    try {
        // The result is dropped because what matters is whether the call throws. An exception of
        // another type passes through and fails the test, so "" always means that the file was
        // read.
        read_bank_csv(bytes, layout);
    } catch (const ValidationError& error) {
        return error.what();
    }
    return "";
}

TEST(CsvRowMoney, AMarkerGivesTheDirectionOfTheAmount) {
    struct Case {
        std::string amount, marker;
        std::int64_t expected;
    };
    // Expected amounts are in minor units, negative for money out: "500,00" with "Дт" gives
    // -50000. A minus beside a debit marker agrees with it and does not turn the amount round, so
    // "-250,50" with "Д" stays -25050, and likewise "+100,00" with "К" stays 10000. Spaces around
    // the marker and its letter case do not matter, in Cyrillic as in Latin.
    const std::vector<Case> cases = {
        {"500,00", "Дт", -50000}, {"500,00", " д ", -50000}, {"500,00", "ДЕБИТ", -50000},
        {"1,00", "D", -100},      {"1,00", "dr", -100},      {"1,00", "Debit", -100},
        {"1,00", "DBIT", -100},   {"1,00", "-", -100},       {"-250,50", "Д", -25050},
        {"100,00", "К", 10000},   {"100,00", "кт", 10000},   {"100,00", "Кредит", 10000},
        {"1,00", "c", 100},       {"1,00", "CR", 100},       {"1,00", "credit", 100},
        {"1,00", "CRDT", 100},    {"1,00", "+", 100},        {"+100,00", "К", 10000},
    };
    for (const Case& c : cases) {
        const std::string bytes =
            "Дата;Сума;Дт/Кт;Основание\n01.03.2026;" + c.amount + ";" + c.marker + ";x\n";
        EXPECT_EQ(only_amount(bytes, marked_layout()), c.expected) << c.amount << " " << c.marker;
    }
}

TEST(CsvRowMoney, AnUnclearMarkerRefusesTheFileNamingTheRow) {
    // The four ways a marker can be unclear: an unknown sign, a blank cell beside an amount, a
    // minus on a credit and a plus on a debit. The last two are refused because the sign and the
    // marker contradict each other; "-250,50" with "Д" above is read because they agree.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"01.03.2026;100,00;Х;x",
         "Ред 3 на файла: „Х“ в колоната за дебит/кредит не е познат знак (очаква се „Д“ или „К“, "
         "„Дт“ или „Кт“, „DR“ или „CR“). Файлът не е внесен: поправете реда или посочете друга "
         "колона за дебит/кредит."},
        {"01.03.2026;100,00; ;x",
         "Ред 3 на файла има сума, но няма знак в колоната за дебит/кредит, затова не е ясно дали "
         "парите са постъпили или са изплатени. Файлът не е внесен: поправете реда или посочете "
         "друга колона за дебит/кредит."},
        {"01.03.2026;-100,00;К;x",
         "Ред 3 на файла: сумата „-100,00“ е със знак минус, а в колоната за дебит/кредит редът е "
         "кредит (постъпление), затова не е ясно дали парите са постъпили или са изплатени. "
         "Файлът не е внесен: проверете реда в извлечението от банката."},
        {"01.03.2026;+100,00;Дт;x",
         "Ред 3 на файла: сумата „+100,00“ е със знак плюс, а в колоната за дебит/кредит редът е "
         "дебит (плащане), затова не е ясно дали парите са постъпили или са изплатени. Файлът не "
         "е внесен: проверете реда в извлечението от банката."},
    };
    for (const auto& [row, message] : cases) {
        // The good row comes first to show that one bad row refuses the rows before it as well.
        // Row numbers in messages count from one and include the heading: heading 1, good row 2,
        // bad row 3, hence "Ред 3".
        const std::string bytes =
            "Дата;Сума;Дт/Кт;Основание\n01.03.2026;1,00;К;добър\n" + row + "\n";
        EXPECT_EQ(refusal_of(bytes, marked_layout()), message) << row;
    }
}

TEST(CsvRowMoney, ARowLeftOutForItsDateOrAmountNeedsNoMarker) {
    // A totals row without a date and a row without an amount are left out
    // as before; their missing marker is no reason to refuse the file.
    const std::string bytes =
        "Дата;Сума;Дт/Кт;Основание\n"
        "01.03.2026;5,00;Д;добър\n"
        "Общо;5,00;;\n"
        "02.03.2026;;;без сума\n";
    // The totals row has an amount and no marker, which refuses the file when the date is valid.
    // It is merely skipped here, so the date has to be judged before the marker. The last row has
    // a date but no amount, so there is no money whose direction could be unclear.
    const StatementFile file = read_bank_csv(bytes, marked_layout());
    ASSERT_EQ(file.statements.at(0).lines.size(), 1u);
    ASSERT_EQ(file.skipped.size(), 2u);
    EXPECT_EQ(file.skipped[0].reason, "Датата „Общо“ не е валидна.");
    EXPECT_EQ(file.skipped[1].reason, "Редът няма сума.");
}

TEST(CsvRowMoney, AMarkerColumnWithoutAnAmountColumnIsRefused) {
    // Column 3 exists in the file, and its "Д" agrees with the 1,00 in the debit column. The
    // refusal is therefore about the combination of columns in the layout, not about the data.
    CsvLayout layout = debit_credit_layout();
    layout.marker_column = 3;
    EXPECT_EQ(refusal_of("Дата;Дебит;Кредит;Д/К\n01.03.2026;1,00;;Д\n", layout),
              "Колоната за дебит/кредит казва посоката на сумата от колоната със сумата: посочете "
              "и колоната със сумата или махнете колоната за дебит/кредит.");
}

TEST(CsvRowMoney, DebitsReadWithOrWithoutMinusAndACreditWithMinusIsRefused) {
    // The debit column already says that money went out, so "-250,50" and "250,50" both give
    // -25050. A zero counts as an empty cell: "0,00;30,00" is a credit of 3000, not a row with two
    // amounts.
    const std::vector<std::pair<std::string, std::int64_t>> read = {
        {"01.03.2026;-250,50;", -25050}, {"01.03.2026;250,50;", -25050},
        {"01.03.2026;;100,00", 10000},   {"01.03.2026;0,00;30,00", 3000},
        {"01.03.2026;;+7,00", 700},
    };
    for (const auto& [row, expected] : read) {
        EXPECT_EQ(only_amount("Дата;Дебит;Кредит\n" + row + "\n", debit_credit_layout()), expected)
            << row;
    }
    // The same minus that is accepted in the debit column contradicts the credit column, so the
    // file is refused although its first row is good.
    EXPECT_EQ(refusal_of("Дата;Дебит;Кредит\n01.03.2026;5,00;\n01.03.2026;;-100,00\n",
                         debit_credit_layout()),
              "Ред 3 на файла: в колоната за кредит сумата „-100,00“ е със знак минус и не е ясно "
              "дали парите са постъпили или са изплатени. Файлът не е внесен: проверете файла и го "
              "изтеглете от банката отново.");
}

TEST(CsvRowMoney, AnUnreadableOrDoubleAmountInAnyLayoutRefusesTheFile) {
    struct Case {
        std::string bytes;
        CsvLayout layout;
        std::string message_start;
    };
    // The first case has money in both columns, so neither direction can be chosen. The others
    // hold cells that are not plain numbers: brackets, a currency after the amount, and a trailing
    // minus. These are not skipped like a row without an amount, since a left-out payment would go
    // unnoticed among the good rows.
    const std::vector<Case> cases = {
        {"Дата;Дебит;Кредит\n01.03.2026;5,00;\n02.03.2026;250,50;100,00\n", debit_credit_layout(),
         "Ред 3 на файла има сума и в колоната за дебит, и в колоната за кредит"},
        {"Дата;Дебит;Кредит\n01.03.2026;(5,00);\n", debit_credit_layout(),
         "Ред 2 на файла: Сумата „(5,00)“ не е валидна."},
        {"Дата;Дебит;Кредит\n01.03.2026;;5,00 лв.\n", debit_credit_layout(),
         "Ред 2 на файла: Сумата „5,00 лв.“ не е валидна."},
        {"Дата;Сума;Дт/Кт;Основание\n01.03.2026;500,00-;Д;а\n", marked_layout(),
         "Ред 2 на файла: Сумата „500,00-“ не е валидна."},
    };
    for (const Case& item : cases) {
        const std::string message = refusal_of(item.bytes, item.layout);
        // Position 0 means the message begins with the expected text. The wording in between stays
        // free, but the user must still be told that nothing was imported.
        EXPECT_EQ(message.find(item.message_start), 0u) << message;
        EXPECT_NE(message.find("Файлът не е внесен"), std::string::npos) << message;
    }
}

TEST(CsvRowMoney, EachRowIsInTheCurrencyItsCellNames) {
    // The code is trimmed and put in capitals, so " usd " becomes "USD". An empty or blank cell is
    // no error: the line is read with an empty currency.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"USD", "USD"}, {" usd ", "USD"}, {"Eur", "EUR"}, {"", ""}, {"  ", ""}};
    for (const auto& [cell, expected] : cases) {
        const StatementFile file =
            read_bank_csv("Дата;Сума;Валута\n01.03.2026;1,00;" + cell + "\n", currency_layout());
        ASSERT_EQ(file.statements.at(0).lines.size(), 1u) << cell;
        EXPECT_EQ(file.statements[0].lines[0].currency, expected) << cell;
    }
}

TEST(CsvRowMoney, ACurrencyCellThatIsNoCodeRefusesTheFileNamingTheRow) {
    // The cell is " лв. " with spaces, while the message quotes "лв.": the text is trimmed before
    // it is checked and shown.
    EXPECT_EQ(refusal_of("Дата;Сума;Валута\n01.03.2026;1,00;EUR\n02.03.2026;2,00; лв. \n",
                         currency_layout()),
              "Ред 3 на файла: „лв.“ в колоната за валутата не е трибуквен код на валута (например "
              "EUR или USD). Файлът не е внесен: поправете реда или посочете друга колона за "
              "валутата.");
    // Length alone cannot decide. "U S" and "12A" are three characters long, "ЛВА" is three
    // letters but not Latin ones, and "€" is one character that takes three bytes in UTF-8.
    for (const std::string cell : {"US", "EURO", "ЛВА", "U S", "12A", "€"}) {
        const std::string message =
            refusal_of("Дата;Сума;Валута\n01.03.2026;1,00;" + cell + "\n", currency_layout());
        EXPECT_TRUE(message.starts_with("Ред 2 на файла: „" + cell + "“")) << cell << message;
    }
}

TEST(CsvRowMoney, GuessedColumnsReadTheCurrencyAndTheMarker) {
    // Two currencies in one file are kept per line within a single statement; reading neither
    // converts them nor refuses the mix.
    const std::string currencies =
        "Дата;Сума;Валута;Контрагент;Основание\n"
        "10.02.2026;500,00;USD;Гама АД;ф-ра 0000000102\n"
        "11.02.2026;100,00;EUR;Каппа ООД;ф-ра 3002\n";
    const StatementFile priced = read_bank_csv(currencies, guess_csv_layout(currencies));
    ASSERT_EQ(priced.statements.at(0).lines.size(), 2u);
    EXPECT_EQ(priced.statements[0].lines[0].currency, "USD");
    EXPECT_EQ(priced.statements[0].lines[1].currency, "EUR");

    // The amounts carry no sign and both rows are debits, so the marker column has to be
    // recognised without a credit to compare with. If the guess missed it, the sums would not come
    // out negative.
    const std::string debits =
        "Дата;Сума;Дт/Кт;Контрагент;Основание\n"
        "10.02.2026;500,00;Дт;Гама АД;връщане по ф-ра 0000000102\n"
        "11.02.2026;250,50;Дт;Бета Доставки ЕООД;ф-ра 2001\n";
    const StatementFile marked = read_bank_csv(debits, guess_csv_layout(debits));
    ASSERT_EQ(marked.statements.at(0).lines.size(), 2u);
    EXPECT_EQ(signed_amount(marked.statements[0].lines[0]), -50000);
    EXPECT_EQ(signed_amount(marked.statements[0].lines[1]), -25050);
}

TEST(CsvRowMoney, TheHeadOfALargeFileDoesNotReadARowItsSampleCutsShort) {
    // Three long rows; the sample ends inside the last one's marker "Дебит",
    // after "Д" and one byte of "е": cut short, the marker would be unknown.
    const std::string header = "Дата;Сума;Основание;Дт/Кт\n";
    const std::string second = "02.03.2026;2,00;" + std::string(100 * 1024, 'x') + ";Кт\n";
    const std::string third_start = "03.03.2026;3,00;" + std::string(100 * 1024, 'y') + ";";
    const std::string first_start = "01.03.2026;1,00;";
    const std::string first_end = ";Кт\n";
    // Solves for the length of the first row's text so that everything before the last marker
    // takes CSV_SAMPLE_BYTES - 3 bytes. The arithmetic is unsigned: the sample has to be larger
    // than the other parts, a little over 200 KiB, or the result wraps round to a huge length.
    const std::size_t first_text = CSV_SAMPLE_BYTES - 3 - header.size() - second.size() -
                                   third_start.size() - first_start.size() - first_end.size();
    const std::string bytes = header + first_start + std::string(first_text, 'z') + first_end +
                              second + third_start + "Дебит\n";
    // "Д" is D0 94 in UTF-8 and "е" starts with D0, so these three bytes prove that the cut falls
    // inside a letter. Changing any of the strings above without the sum would be caught here.
    ASSERT_EQ(bytes.substr(CSV_SAMPLE_BYTES - 3, 3), "\xD0\x94\xD0");
    // The marker is moved to the last cell, behind the long text, so that the cut falls in it
    // while the date and amount of the row are complete.
    CsvLayout layout = marked_layout();
    layout.reason_column = 2;
    layout.marker_column = 3;

    // Three rows are asked for and two come back. The cut row is neither listed as skipped nor
    // allowed to refuse the file, as its half marker would.
    const StatementFile head = read_bank_csv_head(bytes, layout, 3);
    EXPECT_EQ(head.statements.at(0).lines.size(), 2u);
    EXPECT_TRUE(head.skipped.empty());
    // The same bytes read whole give the third row, with its marker complete: 3,00 as a debit is
    // -300.
    const StatementFile whole = read_bank_csv(bytes, layout);
    ASSERT_EQ(whole.statements.at(0).lines.size(), 3u);
    EXPECT_EQ(signed_amount(whole.statements[0].lines[2]), -300);
}

TEST(CsvRowMoney, DirectionMarkersAreKnownInAnyCase) {
    EXPECT_EQ(direction_marker(" дт "), MarkedDirection::out);
    EXPECT_EQ(direction_marker("Crdt"), MarkedDirection::in);
    // The whole cell has to match a known marker: a trailing dot, two markers together or a near
    // miss such as "DB" give no direction, rather than a default one.
    for (const std::string text : {"", "Дт.", "дебит кредит", "X", "1", "DB"}) {
        EXPECT_FALSE(direction_marker(text)) << text;
    }
}

}  // namespace
}  // namespace krestal
