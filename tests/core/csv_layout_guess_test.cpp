/*
 * Feeds small bank exports as raw bytes to the layout guess and compares the separator, encoding,
 * number and date format, header rows and column positions it finds. The guess works from the
 * header titles first and from the values below them where a title leaves the question open, as
 * for debit/credit markers. guess_csv_layout() refuses a file whose needed columns it cannot find,
 * while guess_csv_layout_partially() returns what it has, with -1 for an unknown column. Some
 * tests pass the guessed layout on to read_bank_csv(), and the last one checks header_columns(),
 * which sorts titles into roles, by itself.
 */
#include "statements/csv_layout_guess.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "statements/bank_csv.h"
#include "statements/csv_header_titles.h"
#include "statements/csv_layout_memory.h"
#include "support/bank_csv_fixture.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::BOM;
using testing::layout_of;
using testing::windows_1251;

// The bytes are in the file's own encoding, and a column absent from the expected layout is
// expected to be -1.
struct GuessCase {
    std::string name;
    std::string bytes;
    CsvLayout expected;
};

// Shown by its name in test listings.
void PrintTo(const GuessCase& param, std::ostream* out) {
    *out << param.name;
}

class CsvGuess : public ::testing::TestWithParam<GuessCase> {};

TEST_P(CsvGuess, FindsTheHeaderItsColumnsAndTheFormatOfTheData) {
    // For a file that can be guessed in full, the strict and the partial guess must agree. Both
    // are compared as JSON, which puts the layout into one text and shows a mismatch readably.
    const CsvLayout guessed = guess_csv_layout(GetParam().bytes);
    EXPECT_EQ(csv_layout_to_json(guessed), csv_layout_to_json(GetParam().expected));
    EXPECT_EQ(csv_layout_to_json(guess_csv_layout_partially(GetParam().bytes)),
              csv_layout_to_json(GetParam().expected));
}

// Column numbers start at 0. In the first case three lines, one of them blank, precede the titles,
// so header_rows is 4, and the booking date in column 1 wins over the value date in column 0; the
// Windows-1251 case makes the same choice. A Вид column holding Д, nothing and к is a marker,
// while a Тип column holding Превод and Д beside a signed amount is not. With separate debit and
// credit columns the Д/К column is left out, since the column already gives the direction.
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
                             {&CsvLayout::marker_column, 2},
                             {&CsvLayout::reason_column, 3}})},
        GuessCase{"CurrencyAndMarkerBesideTheAmount",
                  "Date;Amount;Ccy;Dr/Cr;Details\n10.02.2026;500,00;USD;DR;Fee\n",
                  layout_of(';', CsvEncoding::utf8, true, CsvDateFormat::day_month_year, 1,
                            {{&CsvLayout::date_column, 0},
                             {&CsvLayout::amount_column, 1},
                             {&CsvLayout::currency_column, 2},
                             {&CsvLayout::marker_column, 3},
                             {&CsvLayout::reason_column, 4}})},
        GuessCase{"AKindColumnOfMarkersIsTheMarker",
                  "Дата;Сума;Вид;Контрагент\n10.01.2026;250,50;Д;Бета\n11.01.2026;100,00;;Гама\n"
                  "12.01.2026;100,00;к;Алфа\n",
                  layout_of(';', CsvEncoding::utf8, true, CsvDateFormat::day_month_year, 1,
                            {{&CsvLayout::date_column, 0},
                             {&CsvLayout::amount_column, 1},
                             {&CsvLayout::marker_column, 2},
                             {&CsvLayout::counterparty_column, 3}})},
        GuessCase{"AKindColumnOfOtherValuesIsNoMarker",
                  "Дата;Сума;Тип;Контрагент\n10.01.2026;-250,50;Превод;Бета\n"
                  "11.01.2026;100,00;Д;Алфа\n",
                  layout_of(';', CsvEncoding::utf8, true, CsvDateFormat::day_month_year, 1,
                            {{&CsvLayout::date_column, 0},
                             {&CsvLayout::amount_column, 1},
                             {&CsvLayout::counterparty_column, 3}})},
        GuessCase{"AMarkerBesideDebitAndCreditIsNotUsed",
                  "Дата;Дебит;Кредит;Д/К;Вал.\n01.03.2026;10,00;;Д;EUR\n",
                  layout_of(';', CsvEncoding::utf8, true, CsvDateFormat::day_month_year, 1,
                            {{&CsvLayout::date_column, 0},
                             {&CsvLayout::debit_column, 1},
                             {&CsvLayout::credit_column, 2},
                             {&CsvLayout::currency_column, 4}})}),
    [](const ::testing::TestParamInfo<GuessCase>& info) { return info.param.name; });

TEST(CsvGuess, WithoutRecognisableTitlesItIsRefusedButAPartialGuessRemains) {
    // Three columns of good data with no titles above them: the values show the separator, but the
    // columns are not assigned from values alone.
    const std::string no_titles = "01.03.2026;10,50;Магазин\n02.03.2026;-4,00;Такса\n";
    try {
        guess_csv_layout(no_titles);
        ADD_FAILURE() << "guessed";
    } catch (const ValidationError& error) {
        EXPECT_STREQ(error.what(), "Не можах да разпозная колоните на файла. Посочете ги ръчно.");
    }
    const CsvLayout partial = guess_csv_layout_partially(no_titles);
    // Found although no title was recognised, so the user who has to point out the columns starts
    // from rows that are already split.
    EXPECT_EQ(partial.separator, ';');
    EXPECT_EQ(partial.header_rows, 0);  // the first row is data already
    EXPECT_EQ(partial.date_column, -1);
    EXPECT_EQ(partial.amount_column, -1);

    // One known title is enough to take the first row as a header, but a date without an amount,
    // debit or credit column is not a usable layout, so the strict guess still throws.
    const std::string only_date = "Дата,Нещо\n2026-03-01,1\n";
    EXPECT_THROW(guess_csv_layout(only_date), ValidationError);
    const CsvLayout dated = guess_csv_layout_partially(only_date);
    EXPECT_EQ(dated.separator, ',');
    EXPECT_EQ(dated.header_rows, 1);
    EXPECT_EQ(dated.date_column, 0);
    // Taken from the value 2026-03-01, not from the title.
    EXPECT_EQ(dated.date_format, CsvDateFormat::iso);
}

TEST(CsvGuess, AColumnOfMarkersBesideUnsignedAmountsIsTheMarkerWhateverItsTitle) {
    // The titles range from abbreviations to plain words such as Операция, and all must lead to
    // the same result, because the values К and Д under them are what counts.
    for (const std::string title : {"DC", "Indicator", "Посока", "Операция", "Знак", "Direction",
                                    "Вид операция", "Д/Т", "Дт / Кт"}) {
        // The amounts 500,00 and 250,50 carry no sign, so without the third column nothing would
        // tell money in from money out.
        const std::string bytes = "Дата;Сума;" + title +
                                  ";Контрагент;Основание\n"
                                  "10.01.2026;500,00;К;Гама АД;ф-ра 102\n"
                                  "11.01.2026;250,50;Д;Бета ЕООД;ф-ра 2001\n";
        const CsvLayout layout = guess_csv_layout(bytes);
        EXPECT_EQ(layout.marker_column, 2) << title;
        // Reading with the guessed layout shows that the marker is also applied: К in the first
        // line makes a credit, Д in the second a debit.
        const StatementFile file = read_bank_csv(bytes, layout);
        // ASSERT and not EXPECT, because the next checks index into the lines.
        ASSERT_EQ(file.statements.at(0).lines.size(), 2u) << title;
        EXPECT_TRUE(file.statements[0].lines[0].credit) << title;
        EXPECT_FALSE(file.statements[0].lines[1].credit) << title;
    }
    // Signed amounts need no marker; a column of dashes for "nothing" is none.
    EXPECT_EQ(
        guess_csv_layout("Дата;Сума;DC\n10.01.2026;-5,00;Д\n11.01.2026;6,00;К\n").marker_column,
        -1);
    EXPECT_EQ(
        guess_csv_layout("Дата;Сума;Бележка\n10.01.2026;5,00;-\n11.01.2026;6,00;-\n").marker_column,
        -1);
}

TEST(CsvGuess, AKindColumnWithSomeMarkersRefusesTheRowThatHasNone) {
    // Two of the three values are markers and the amounts are unsigned, so the column is still
    // taken as the marker. The row with Такса then has no known direction.
    const std::string bytes =
        "Дата;Сума;Вид;Контрагент;Основание\n"
        "10.01.2026;500,00;К;Гама АД;102\n"
        "11.01.2026;250,50;Д;Бета ЕООД;2001\n"
        "12.01.2026;1,50;Такса;Банка;такса\n";
    const CsvLayout layout = guess_csv_layout(bytes);
    EXPECT_EQ(layout.marker_column, 2);
    try {
        // The guess accepts the file and the reader refuses it: an unknown marker stops the whole
        // reading and is not quietly taken as a credit or a debit.
        read_bank_csv(bytes, layout);
        ADD_FAILURE() << "read";
    } catch (const ValidationError& error) {
        // A position of 0 means that the message begins with this text. The row is 4 because the
        // header counts as row 1.
        EXPECT_EQ(std::string(error.what()).find("Ред 4 на файла: „Такса“"), 0u) << error.what();
    }
}

TEST(CsvHeaderTitles, NameTheCurrencyAndTheMarkerByWholeTitlesInAnyCase) {
    // Letter case, outer spaces and a closing full stop make no difference to a title.
    for (const std::string title :
         {"Валута", "ВАЛУТА", " Вал. ", "вал", "Currency", "CCY", "Код валута"}) {
        // Дата takes column 0, so the title under test is column 1.
        EXPECT_EQ(header_columns({"Дата", title}).currency, 1) << title;
    }
    for (const std::string title :
         {"Дт/Кт", "Д / К", "Дебит/Кредит", "D/C", "Dr/Cr", "CdtDbtInd", "Credit/Debit", "дт-кт"}) {
        const HeaderColumns columns = header_columns({"Дата", title});
        EXPECT_EQ(columns.marker, 1) << title;
        // A title such as Дебит/Кредит contains the word for debit, yet must not be taken for the
        // debit column, or amounts would be looked for among the markers.
        EXPECT_EQ(columns.debit, -1) << title;
        // Two titles recognised: the date and the marker.
        EXPECT_EQ(columns.found, 2) << title;
    }
    // A sum in a currency, or the day of it, names no currency.
    for (const std::string title :
         {"Сума във валута", "Дата на валутиране", "Валута на сметката"}) {
        // Each of these contains валута or a word built on it, which is why the currency has to be
        // matched by the whole title and not by a part of it.
        EXPECT_EQ(header_columns({title}).currency, -1) << title;
    }
    // A kind may be the direction or anything else: only its values tell.
    for (const std::string title : {"Вид", "ТИП", "Type", "Тип операция"}) {
        const HeaderColumns columns = header_columns({title});
        // The position is kept for a later look at the values.
        EXPECT_EQ(columns.kind, 0) << title;
        EXPECT_EQ(columns.marker, -1) << title;
        // An undecided kind does not count as recognised, so a row holding nothing but such a
        // title gives no sign of being a header.
        EXPECT_EQ(columns.found, 0) << title;
    }
}

}  // namespace
}  // namespace krestal
