/*
 * Compares the reports built from a fixed sample business with columns, formatted rows and charts
 * written out in full. One parameterised test builds the sample in a fresh database for each case,
 * looks the report up by id and runs it with the case's filters. The expected values rest on the
 * sample's accounts, dates and amounts, so a change there has to be carried into the rows below.
 * Plain tests then cover the list of reports, the missing account and the rules for a period.
 */
#include "models/reports.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

using Rows = std::vector<std::vector<std::string>>;

// The filters take an id, not a name. If the sample saved the cash desk first, the bank cases
// would report on the wrong account.
constexpr Id BANK = 1;  // the known business's accounts, in the order it saves them
constexpr Id TILL = 2;

constexpr ColumnKind DATE = ColumnKind::date;
constexpr ColumnKind MONEY = ColumnKind::money;

// Rows of a due-items case follow this order. The chart takes the remaining amount, not the total:
// the purchase of 300,00 with 200,00 left is drawn as -200, and the sale already paid on 31 March
// as 0, its day still getting a label.
const std::vector<ColumnSpec> DUE_COLUMNS = {
    {"date", "Падеж", 95, "center", DATE},     {"type", "Вид", 100, "w"},
    {"name", "Контрагент/описание", 220, "w"}, {"number", "№/референция", 120, "w"},
    {"category", "Категория", 150, "w"},       {"total", "Общо", 120, "e", MONEY},
    {"remaining", "Остатък", 120, "e", MONEY}, {"status", "Статус", 120, "center"},
};
// Shared by payments and receipts, which both show amounts without a sign. Rows come newest first
// while the chart runs oldest first: payments list 9, 7 and 6 March, but are drawn as 100, 50, 5.
// The transfer of 50,00 is in both reports, once for each account.
const std::vector<ColumnSpec> TRANSACTION_COLUMNS = {
    {"date", "Дата", 95, "center", DATE}, {"account", "Сметка/каса", 180, "w"},
    {"type", "Операция", 140, "w"},       {"description", "Свързано с/описание", 300, "w"},
    {"method", "Начин", 120, "w"},        {"amount", "Сума", 130, "e", MONEY},
};
// Here amounts carry a sign and rows run oldest first, because the balance builds up from row to
// row: from an opening 1 000,00 the bank goes to 900,00, then 850,00 after -50,00, then 970,00
// after 120,00.
const std::vector<ColumnSpec> ACCOUNT_COLUMNS = {
    {"date", "Дата", 95, "center", DATE},  {"type", "Операция", 150, "w"},
    {"description", "Описание", 320, "w"}, {"amount", "Движение", 135, "e", MONEY},
    {"balance", "Салдо", 135, "e", MONEY},
};
// Net is incoming less outgoing, and the balance adds it to that of the day before. From an
// opening 1 015,00, 14 April gives 500 - 400 = 100 and so 1 115,00; the next day's -2 000,00
// leaves -885,00. A negative balance sets the status, and a day without movement still has its
// row.
const std::vector<ColumnSpec> FORECAST_COLUMNS = {
    {"date", "Дата", 95, "center", DATE},
    {"incoming", "Очаквани входящи", 150, "e", MONEY},
    {"outgoing", "Очаквани изходящи", 150, "e", MONEY},
    {"planned", "В т.ч. регулярни", 140, "e", MONEY},
    {"net", "Нетен поток", 130, "e", MONEY},
    {"balance", "Прогнозна наличност", 165, "e", MONEY},
    {"status", "Сигнал", 100, "center"},
};

struct SeriesCase {
    std::string name;
    std::string color_key;
    // In whole currency units, not minor units, one value for each chart label: 500,00 EUR is 500.
    std::vector<double> values;
};

struct ReportCase {
    std::string name;
    ReportId report;
    std::string start;
    std::string end;
    // Empty puts no limit on the type. Due items obey the filter, while the forecast does not: it
    // still counts 500,00 incoming in the case that passes ITEM_PURCHASE.
    std::optional<ItemType> item_type;
    // Empty stands for all accounts. The forecast ignores a chosen one: its opening 1 015,00 is
    // 970,00 in the bank plus 45,00 in the cash desk, although the case passes BANK.
    std::optional<Id> account;
    // Dereferenced without a check, so a case must point it at one of the tables above.
    const std::vector<ColumnSpec>* columns;
    Rows rows;
    std::string chart_title;
    std::string chart_kind;
    std::vector<std::string> labels;
    std::vector<SeriesCase> series;
};

// GoogleTest finds this through the argument's namespace and prints the name for a failing case,
// instead of a dump of the object's bytes.
void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.name;
}

class ReportOfTheKnownBusiness : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportOfTheKnownBusiness, HasItsRowsAndChart) {
    const ReportCase& c = GetParam();
    TestDatabase database;
    testing::build_known_business(database.db());
    // An empty optional is not equal to BANK and falls through to the last name; any other account
    // that is set counts as the cash desk. The name shows up in the chart title of the account
    // report.
    const std::string account_name = c.account == BANK ? "Банка" : c.account ? "Каса" : "Всички";
    const Report report =
        report_definition(c.report).build(database.db(), ReportFilters{.start = c.start,
                                                                       .end = c.end,
                                                                       .item_type = c.item_type,
                                                                       .account_id = c.account,
                                                                       .account_name = account_name,
                                                                       .currency = "EUR"});

    EXPECT_EQ(report.columns, *c.columns);
    EXPECT_EQ(report.rows, c.rows);
    EXPECT_EQ(report.chart.title, c.chart_title);
    EXPECT_EQ(report.chart.kind, c.chart_kind);
    EXPECT_EQ(report.chart.labels, c.labels);
    // Fatal, because the loop below indexes the report's series by the number expected of it.
    ASSERT_EQ(report.chart.series.size(), c.series.size());
    for (std::size_t s = 0; s < c.series.size(); ++s) {
        EXPECT_EQ(report.chart.series[s].name, c.series[s].name);
        EXPECT_EQ(report.chart.series[s].color_key, c.series[s].color_key);
        EXPECT_EQ(report.chart.series[s].values, c.series[s].values);
    }
}

// The function at the end makes the case name part of the test name, so it must be unique and
// consist of letters, digits or underscores. The two receipts cases differ in the account alone,
// and the one for the cash desk loses the bank's row of 120,00. An empty period gives no rows or
// labels, yet both series must still be there.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportOfTheKnownBusiness,
    ::testing::Values(
        // Paid items stay, cancelled ones and those due in April do not; the
        // account plays no part.
        ReportCase{
            "DueInMarch",
            ReportId::due_items,
            "2024-03-01",
            "2024-03-31",
            std::nullopt,
            BANK,
            &DUE_COLUMNS,
            {{"2024-03-05", "Продажба", "Клиент Б", "П-7", "—", "500,00 EUR", "500,00 EUR",
              "Просрочена"},
             {"2024-03-05", "Покупка", "Доставчик А", "Ф-1", "Материали за обекта", "300,00 EUR",
              "200,00 EUR", "Частично платена"},
             {"2024-03-10", "Друг разход", "Наем", "—", "—", "200,00 EUR", "200,00 EUR",
              "Просрочена"},
             {"2024-03-31", "Продажба", "Клиент В", "—", "—", "120,00 EUR", "0,00 EUR", "Платена"}},
            "Падежиращи потоци (EUR)",
            "bar",
            {"03-05", "03-10", "03-31"},
            {{"Входящи", "success", {500, 0, 0}}, {"Изходящи", "danger", {-200, -200, 0}}}},
        ReportCase{"DuePurchasesOnly",
                   ReportId::due_items,
                   "2024-03-01",
                   "2024-03-31",
                   ITEM_PURCHASE,
                   std::nullopt,
                   &DUE_COLUMNS,
                   {{"2024-03-05", "Покупка", "Доставчик А", "Ф-1", "Материали за обекта",
                     "300,00 EUR", "200,00 EUR", "Частично платена"}},
                   "Падежиращи потоци (EUR)",
                   "bar",
                   {"03-05"},
                   {{"Входящи", "success", {0}}, {"Изходящи", "danger", {-200}}}},
        // What a transaction paid comes before its own description.
        ReportCase{"PaymentsOfEveryKind",
                   ReportId::payments,
                   "2024-03-01",
                   "2024-03-31",
                   std::nullopt,
                   std::nullopt,
                   &TRANSACTION_COLUMNS,
                   {{"2024-03-09", "Каса", "Корекция", "Липса", "—", "5,00 EUR"},
                    {"2024-03-07", "Банка", "Вътрешен трансфер", "Захранване", "—", "50,00 EUR"},
                    {"2024-03-06", "Банка", "Плащане", "Доставчик А", "Банков път", "100,00 EUR"}},
                   "Плащания (EUR)",
                   "bar",
                   {"03-06", "03-07", "03-09"},
                   {{"Плащания", "danger", {100, 50, 5}}}},
        ReportCase{"ReceiptsOfAllAccounts",
                   ReportId::receipts,
                   "2024-03-01",
                   "2024-03-31",
                   std::nullopt,
                   std::nullopt,
                   &TRANSACTION_COLUMNS,
                   {{"2024-03-08", "Банка", "Постъпление", "Клиент В", "В брой", "120,00 EUR"},
                    {"2024-03-07", "Каса", "Вътрешен трансфер", "Захранване", "—", "50,00 EUR"}},
                   "Постъпления (EUR)",
                   "bar",
                   {"03-07", "03-08"},
                   {{"Постъпления", "success", {50, 120}}}},
        ReportCase{"ReceiptsOfTheCashDeskOnly",
                   ReportId::receipts,
                   "2024-03-01",
                   "2024-03-31",
                   std::nullopt,
                   TILL,
                   &TRANSACTION_COLUMNS,
                   {{"2024-03-07", "Каса", "Вътрешен трансфер", "Захранване", "—", "50,00 EUR"}},
                   "Постъпления (EUR)",
                   "bar",
                   {"03-07"},
                   {{"Постъпления", "success", {50}}}},
        // The February opening balance carries into the first row; the
        // description comes before what a transaction paid.
        ReportCase{"BankAccountFromItsEarlierBalance",
                   ReportId::account_movements,
                   "2024-03-01",
                   "2024-03-31",
                   std::nullopt,
                   BANK,
                   &ACCOUNT_COLUMNS,
                   {{"2024-03-06", "Плащане", "по фактура", "-100,00 EUR", "900,00 EUR"},
                    {"2024-03-07", "Вътрешен трансфер", "Захранване", "-50,00 EUR", "850,00 EUR"},
                    {"2024-03-08", "Постъпление", "Клиент В", "120,00 EUR", "970,00 EUR"}},
                   "Салдо по Банка (EUR)",
                   "line",
                   {"03-06", "03-07", "03-08"},
                   {{"Салдо", "blue", {900, 850, 970}}}},
        // Opening 1 015,00; everything overdue falls on the first day.
        ReportCase{"ForecastIntoAShortfall",
                   ReportId::forecast,
                   "2024-04-14",
                   "2024-04-16",
                   ITEM_PURCHASE,
                   BANK,
                   &FORECAST_COLUMNS,
                   {{"2024-04-14", "500,00 EUR", "400,00 EUR", "0,00 EUR", "100,00 EUR",
                     "1 115,00 EUR", ""},
                    {"2024-04-15", "0,00 EUR", "2 000,00 EUR", "0,00 EUR", "-2 000,00 EUR",
                     "-885,00 EUR", "НЕДОСТИГ"},
                    {"2024-04-16", "0,00 EUR", "0,00 EUR", "0,00 EUR", "0,00 EUR", "-885,00 EUR",
                     "НЕДОСТИГ"}},
                   "Прогнозна наличност (EUR)",
                   "line",
                   {"04-14", "04-15", "04-16"},
                   {{"Наличност", "teal", {1115, -885, -885}}}},
        ReportCase{"ForecastOfOneDay",
                   ReportId::forecast,
                   "2024-04-15",
                   "2024-04-15",
                   std::nullopt,
                   std::nullopt,
                   &FORECAST_COLUMNS,
                   {{"2024-04-15", "500,00 EUR", "2 400,00 EUR", "0,00 EUR", "-1 900,00 EUR",
                     "-885,00 EUR", "НЕДОСТИГ"}},
                   "Прогнозна наличност (EUR)",
                   "line",
                   {"04-15"},
                   {{"Наличност", "teal", {-885}}}},
        ReportCase{"DueInAnEmptyPeriod",
                   ReportId::due_items,
                   "2023-01-01",
                   "2023-01-31",
                   std::nullopt,
                   std::nullopt,
                   &DUE_COLUMNS,
                   {},
                   "Падежиращи потоци (EUR)",
                   "bar",
                   {},
                   {{"Входящи", "success", {}}, {"Изходящи", "danger", {}}}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(Reports, AreOfferedInTheirOrderEachUnderItsId) {
    std::vector<std::string> names;
    for (const ReportDefinition& report : REPORTS) names.emplace_back(report.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Падежиращи позиции", "Извършени плащания",
                                               "Получени постъпления", "Движение по сметка",
                                               "Ликвидна прогноза"}));
    // The names above are all different, so a lookup that answered with another report's entry
    // would show here.
    for (const ReportDefinition& report : REPORTS) {
        EXPECT_EQ(report_definition(report.id).name, report.name);
    }
}

TEST(Reports, TheAccountReportNeedsOneAccount) {
    TestDatabase database;
    testing::expect_error<ValidationError>(
        [&] {
            // The period is valid and account_id is left out, so the refusal must come from the
            // missing account.
            report_definition(ReportId::account_movements)
                .build(database.db(), {.start = "2024-03-01", .end = "2024-03-31"});
        },
        "Изберете конкретна сметка или каса.");
}

TEST(Reports, APeriodNeedsTwoRealDaysTheEndNotBeforeTheStart) {
    struct Case {
        const char* start;
        const char* end;
        const char* refusal;  // empty: accepted
    };
    // A single day is a valid period. 2024-02-30 has the right form but is no day of the calendar,
    // and gets the same message as 31.03.2024, whose form is wrong. One is tried as the start, the
    // other as the end.
    const Case cases[] = {
        {"2024-03-01", "2024-03-31", ""},
        {"2024-03-31", "2024-03-31", ""},
        {"2024-03-31", "2024-03-30", "Крайната дата трябва да бъде след началната."},
        {"2024-02-30", "2024-03-31", "Датата трябва да бъде във формат ГГГГ-ММ-ДД."},
        {"2024-03-01", "31.03.2024", "Датата трябва да бъде във формат ГГГГ-ММ-ДД."},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(std::string(tried.start) + " " + tried.end);
        const std::string refusal =
            testing::message_of<ValidationError>([&] { checked_period(tried.start, tried.end); });
        // The first character of an empty text is the terminating zero, so an accepted case
        // expects what message_of gives when nothing was thrown.
        EXPECT_EQ(refusal, *tried.refusal ? tried.refusal : "(no failure)");
    }
}

}  // namespace
}  // namespace krestal
