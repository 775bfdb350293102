/*
 * Drives the reports page through its filters and compares the table, the chart and the prompts
 * with what the model or a fixed list gives. A test fills the database, sets the filters with
 * `choose`, and has the report built by `refresh`, by the show button or by a pick in the report
 * list; `show` leaves the chosen report on screen. Changing another filter alone leaves the old
 * report in place. A refused request gives one error prompt and likewise keeps the report, its
 * chart and its export data. Prompts accumulate within a test, so an exact count also proves that
 * the earlier steps asked nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "models/reports.h"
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
using testing::read_file;
using testing::ReportsPageTest;
using testing::Rows;
using testing::TRANSACTION_COLUMNS;
using tk::Obj;

// ---- the five reports ----

// What each report holds is the model's (tests/core/reports_test.cpp); the
// page shows exactly that: its columns, its rows and its chart.
struct ShownReport {
    ReportId report;
    std::string start;
    std::string end;
    // Item type and account hold the labels shown in the page's lists, with "Всички" for no
    // restriction. The test has to translate them before it can ask the model.
    std::string item_type;
    std::string account;
};

// GoogleTest finds this overload by the argument's type and prints a failing case by its report
// name instead of as raw bytes.
void PrintTo(const ShownReport& c, std::ostream* out) {
    *out << report_definition(c.report).name;
}

class ReportOfTheKnownBusiness : public ReportsPageTest,
                                 public ::testing::WithParamInterface<ShownReport> {};

TEST_P(ReportOfTheKnownBusiness, IsShownAsTheModelLaysItOut) {
    const ShownReport& c = GetParam();
    build_business();
    const std::string name(report_definition(c.report).name);
    show(name, c.start, c.end, c.item_type, c.account);

    const std::vector<AccountView> accounts = db().list_accounts();
    // Stays empty for "Всички", as no account of the known business has that name; an empty id
    // asks the model for all accounts.
    std::optional<Id> account;
    for (const AccountView& listed : accounts) {
        if (listed.name == c.account) account = listed.id;
    }
    // Built from the same database and with the filters the page should derive from its labels.
    // The comparison therefore proves that the page passes them on and shows the result unchanged,
    // not that the figures are right.
    const Report expected = report_definition(c.report).build(
        db(), ReportFilters{.start = c.start,
                            .end = c.end,
                            .item_type = code_for(ITEM_LABELS, c.item_type),
                            .account_id = account,
                            .account_name = c.account,
                            .currency = "EUR"});
    // Two empty tables would also be equal, so each case must have rows for the comparison to mean
    // anything.
    ASSERT_FALSE(expected.rows.empty());

    EXPECT_TRUE(prompts().asked.empty());
    std::vector<Column> expected_columns;
    for (const ColumnSpec& column : expected.columns) {
        expected_columns.push_back({column.key, column.heading, column.width, column.anchor});
    }
    expect_columns(expected_columns);
    // A Treeview measures its height in rows, and it is 8 however many rows the report has.
    EXPECT_EQ(interp.text({page().tree(), "cget", "-height"}), "8");
    EXPECT_EQ(rows(), expected.rows);

    ChartReading expected_chart{
        expected.chart.title, expected.chart.kind, expected.chart.labels, {}};
    // The model names a colour by its theme key, while the chart is read back with the actual
    // colour, so the key is resolved before comparing.
    for (const ReportSeries& series : expected.chart.series) {
        expected_chart.series.push_back(
            {series.name, std::string(color(series.color_key)), series.values});
    }
    expect_chart(chart(), expected_chart);
}

// Each report appears at least once. Items due appears twice, so that the account filter and the
// type filter are each tried without the other. Account movements needs a real account, as the
// page refuses it for all of them.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportOfTheKnownBusiness,
    ::testing::Values(
        ShownReport{ReportId::due_items, "2024-03-01", "2024-03-31", "Всички", "Банка"},
        ShownReport{ReportId::due_items, "2024-03-01", "2024-03-31", "Покупка", "Всички"},
        ShownReport{ReportId::payments, "2024-03-01", "2024-03-31", "Всички", "Всички"},
        ShownReport{ReportId::receipts, "2024-03-01", "2024-03-31", "Всички", "Каса"},
        ShownReport{ReportId::account_movements, "2024-03-01", "2024-03-31", "Всички", "Банка"},
        ShownReport{ReportId::forecast, "2024-04-14", "2024-04-16", "Покупка", "Банка"}));

TEST_F(ReportsPageTest, APeriodWithoutDataGivesAnEmptyTableTheNoDataChartAndAHeadingOnlyFile) {
    build_business();
    // The period lies before the known business has any data, so the report is valid but empty.
    show("Падежиращи позиции", "2023-01-01", "2023-01-31");
    expect_columns(DUE_COLUMNS);
    EXPECT_TRUE(rows().empty());
    const ChartReading shown = chart();
    // The chart changes its kind to "empty" but keeps the title of the report.
    EXPECT_EQ(shown.kind, "empty");
    EXPECT_EQ(shown.title, "Падежиращи потоци (EUR)");

    const fs::path file = database.folder() / "empty.csv";
    prompts().text_answers.push_back(file.string());
    // An empty report still counts as shown, so the export goes ahead and writes the heading line,
    // where a page with no report at all would ask for one first.
    page()._export();
    EXPECT_EQ(read_file(file),
              "\xEF\xBB\xBF"
              "Падеж;Вид;Контрагент/описание;№/референция;Категория;Общо;"
              "Остатък;Статус\r\n");
}

// ---- filters ----

TEST_F(ReportsPageTest, StartsOnTheDueReportFromTheFirstOfTheMonthToThirtyDaysAhead) {
    const std::string today = db().today();
    EXPECT_EQ(page().tree(), "") << "no table before the first report";
    EXPECT_EQ(page().report_variable().get(), "Падежиращи позиции");
    // The first eight characters of an ISO date are the year and month with both dashes:
    // "2024-03-15" gives "2024-03-", and "01" completes it to 2024-03-01.
    EXPECT_EQ(page().start_variable().get(), today.substr(0, 8) + "01");
    EXPECT_EQ(page().end_variable().get(), add_days(today, 30));
    EXPECT_EQ(page().item_type_variable().get(), "Всички");
    EXPECT_EQ(page().account_variable().get(), "Всички");
    EXPECT_EQ(values_of(page().report_combo()),
              (std::vector<std::string>{"Падежиращи позиции", "Извършени плащания",
                                        "Получени постъпления", "Движение по сметка",
                                        "Ликвидна прогноза"}));
    EXPECT_EQ(values_of(page().item_type_combo()),
              (std::vector<std::string>{"Всички", "Покупка", "Продажба", "Друг разход"}));

    item(ITEM_EXPENSE, "Наем", 10000, today);
    // One day past the default end of 30 days, so only the item due today may appear.
    item(ITEM_EXPENSE, "Късно", 10000, add_days(today, 31));
    // No filter has been touched, so this shows the report for the defaults checked above.
    page().refresh();

    EXPECT_TRUE(prompts().asked.empty());
    expect_columns(DUE_COLUMNS);
    const Rows shown = rows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][2], "Наем");
    EXPECT_EQ(interp.text({page().tree(), "children", ""}), "0") << "rows are numbered from 0";
}

TEST_F(ReportsPageTest, AReportChosenFromTheListShowsAtOnceOtherFiltersWaitForShow) {
    build_business();
    // `choose` only fills in the filters; the refresh that follows builds the table.
    choose("Падежиращи позиции", "2024-03-01", "2024-03-31");
    page().refresh();
    ASSERT_EQ(rows().size(), 4u);

    page().item_type_variable().set("Покупка");
    page().report_variable().set("Ликвидна прогноза");
    // Tk raises this event when a user picks from the list, not when the variable is set from
    // code, so the test has to generate it.
    interp.call({"event", "generate", page().report_combo(), "<<ComboboxSelected>>"});
    expect_columns(FORECAST_COLUMNS);
    // The forecast has one row per day, and March has 31.
    EXPECT_EQ(rows().size(), 31u);

    page().report_variable().set("Падежиращи позиции");
    interp.call({"event", "generate", page().report_combo(), "<<ComboboxSelected>>"});
    EXPECT_EQ(rows().size(), 1u) << "the item type chosen before counts once a report is shown";
    page().item_type_variable().set("Продажба");
    // The table still shows the one purchase, because the new type waits for the button. Of the
    // four items due in March, one is a purchase and two are sales, hence 2 after pressing it.
    EXPECT_EQ(rows().size(), 1u);
    interp.call({page().show_button(), "invoke"});
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(ReportsPageTest, TheAccountChoiceKeepsItsAccountByIdAndFallsBackToAll) {
    // The id is needed to rename and later deactivate this same account.
    const Id till = db().save_account("Каса", ACCOUNT_CASH);
    db().save_account("Банка", ACCOUNT_BANK);
    page().refresh();
    // The entry for all accounts stays first and the accounts follow by name, so "Банка" precedes
    // "Каса" although it was saved later.
    EXPECT_EQ(values_of(page().account_combo()),
              (std::vector<std::string>{"Всички", "Банка", "Каса"}));

    page().account_variable().set("Каса");
    page().refresh();
    EXPECT_EQ(page().account_variable().get(), "Каса");

    // Passing the id renames the account while it is chosen. A choice remembered as text would no
    // longer find "Каса" in the list and would fall back to all accounts.
    db().save_account("Главна каса", ACCOUNT_CASH, "", till);
    page().refresh();
    EXPECT_EQ(values_of(page().account_combo()),
              (std::vector<std::string>{"Всички", "Банка", "Главна каса"}));
    EXPECT_EQ(page().account_variable().get(), "Главна каса") << "the same account, renamed";

    // A deactivated account leaves the list, so the choice has nothing to hold on to and returns
    // to all.
    database.exec("UPDATE accounts SET is_active = 0 WHERE id = ?", till);
    page().refresh();
    EXPECT_EQ(values_of(page().account_combo()), (std::vector<std::string>{"Всички", "Банка"}));
    EXPECT_EQ(page().account_variable().get(), "Всички");
}

TEST_F(ReportsPageTest, AnAccountNamedAllIsReportedOnLikeAnyOther) {
    db().save_account("Банка", ACCOUNT_BANK);
    // The account has the very label of the entry for all accounts, so the text of the choice
    // cannot tell them apart; only the position in the list can.
    const Id named_all = db().save_account("Всички", ACCOUNT_CASH);
    db().create_adjustment({"2024-03-02", named_all, 25000, true, "Начално", true});
    page().refresh();
    // Positions 0 and 2 read the same: the first is the entry for all, the last is the account.
    ASSERT_EQ(values_of(page().account_combo()),
              (std::vector<std::string>{"Всички", "Банка", "Всички"}));

    choose("Движение по сметка", "2024-03-01", "2024-03-31");
    // As the user picks the third entry from the list.
    interp.call({page().account_combo(), "current", 2});
    interp.call({page().show_button(), "invoke"});
    EXPECT_TRUE(prompts().asked.empty());
    // The opening balance of 25000 is 250,00, and as the only movement it is both the amount and
    // the balance after it.
    EXPECT_EQ(rows(),
              (Rows{{"2024-03-02", "Начално салдо", "Начално", "250,00 EUR", "250,00 EUR"}}));
    EXPECT_EQ(chart().title, "Салдо по Всички (EUR)");

    // The first entry is all accounts, which the account report cannot show.
    interp.call({page().account_combo(), "current", 0});
    interp.call({page().show_button(), "invoke"});
    // The first prompt of the test: the report on the account itself raised none.
    ASSERT_EQ(prompts().asked.size(), 1u);
    EXPECT_EQ(prompts().asked[0].message, "Изберете конкретна сметка или каса.");
}

// A page as wide as the main window leaves it at its default size, at its
// smallest, and on a wide screen: every filter and both buttons stay whole
// inside the card; only a page wide enough keeps them in one row.
struct FilterLayoutCase {
    std::string name;
    // Size of the main window in pixels, as Tk writes it: width x height.
    std::string geometry;
    bool one_row;
};

void PrintTo(const FilterLayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class FilterLayout : public ReportsPageTest,
                     public ::testing::WithParamInterface<FilterLayoutCase> {};

TEST_P(FilterLayout, KeepsEveryControlInsideTheCard) {
    // The size is set before the page is built, and the update lets Tk lay everything out; until
    // then the widths read back would not be the real ones.
    interp.call({"wm", "geometry", ".", GetParam().geometry});
    page();
    interp.update();
    const std::string card = page().path() + ".filters";
    // The right limit for the controls, 14 pixels in from the card's edge. In a card 900 wide, a
    // control at x 700 may be up to 186 wide.
    const std::int64_t inside = interp.call({"winfo", "width", card}).as_int() - 14;
    // Tk gives a widget's x relative to its parent, so the frame that holds the buttons is
    // measured; a button's own x would count from that frame and not from the card.
    const std::string actions = interp.text({"winfo", "parent", page().show_button()});
    for (const std::string& control :
         {page().report_combo(), page().item_type_combo(), page().account_combo(), actions}) {
        SCOPED_TRACE(control);
        EXPECT_LE(interp.call({"winfo", "x", control}).as_int() +
                      interp.call({"winfo", "width", control}).as_int(),
                  inside);
        // Narrower than the requested width would mean that the control is cut off, even if it
        // ends inside the card.
        EXPECT_GE(interp.call({"winfo", "width", control}).as_int(),
                  interp.call({"winfo", "reqwidth", control}).as_int());
    }
    // `grid info` returns one flat list of option names and values, so the value is the element
    // after its name. The result is empty for a widget that grid does not manage.
    auto grid_row = [&](const std::string& widget) {
        const std::vector<Obj> info = interp.call({"grid", "info", widget}).elements();
        for (std::size_t index = 0; index + 1 < info.size(); ++index) {
            if (info[index].str() == "-row") return info[index + 1].str();
        }
        return std::string();
    };
    // Checks both ways: the wide page must keep the buttons in the row of the report list, and the
    // two narrower ones must move them to another row.
    EXPECT_EQ(grid_row(actions) == grid_row(page().report_combo()), GetParam().one_row);
}

INSTANTIATE_TEST_SUITE_P(Widths, FilterLayout,
                         ::testing::Values(FilterLayoutCase{"Wide", "1600x900", true},
                                           FilterLayoutCase{"Default", "1190x880", false},
                                           FilterLayoutCase{"Smallest", "910x720", false}),
                         [](const ::testing::TestParamInfo<FilterLayoutCase>& info) {
                             // GoogleTest puts this into the test's name, so it may hold only
                             // letters, digits and underscores.
                             return info.param.name;
                         });

// Each refusal leaves the report shown before, its chart and its export data.
struct RefusalCase {
    std::string name;
    std::string report;
    // Dates as typed by the user, so they may be no real date or use the other accepted format.
    std::string start;
    std::string end;
    std::string account;
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedReport : public ReportsPageTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedReport, IsShownUnderCheckThePeriodAndKeepsThePreviousReport) {
    const RefusalCase& c = GetParam();
    build_business();
    // A report of another kind than the refused ones, so a table or chart replaced by mistake
    // would show in its columns and title.
    show("Извършени плащания", "2024-03-01", "2024-03-31");
    const Rows before = rows();
    // The widget's path is kept as well: a table rebuilt with equal contents could give itself
    // away by a different one.
    const std::string tree = page().tree();
    ASSERT_EQ(before.size(), 3u);

    choose(c.report, c.start, c.end, "Всички", c.account);
    page().refresh();

    ASSERT_EQ(prompts().asked.size(), 1u);
    EXPECT_EQ(prompts().asked[0].kind, "error");
    EXPECT_EQ(prompts().asked[0].parent, page().path());
    EXPECT_EQ(prompts().asked[0].title, "Проверете периода");
    EXPECT_EQ(prompts().asked[0].message, c.message);
    EXPECT_EQ(page().tree(), tree);
    expect_columns(TRANSACTION_COLUMNS);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(chart().title, "Плащания (EUR)");

    const fs::path file = database.folder() / "after-refusal.csv";
    prompts().text_answers.push_back(file.string());
    page()._export();
    // The heading belongs to the payments table, so the refused request did not touch the export
    // data either.
    EXPECT_TRUE(
        read_file(file).starts_with("\xEF\xBB\xBF"
                                    "Дата;Сметка/каса;Операция;"))
        << "the export keeps the table shown";
}

// The end is one day before the start, the smallest reversal. 2024-02-30 does not exist even in a
// leap year, and 31.04.2024 is written in the other accepted format but April has 30 days. The
// last case has a valid period and lacks only an account.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedReport,
    ::testing::Values(
        RefusalCase{"EndBeforeStart", "Ликвидна прогноза", "2024-03-31", "2024-03-30", "Всички",
                    "Крайната дата трябва да бъде след началната."},
        RefusalCase{
            "StartNoDate", "Ликвидна прогноза", "2024-02-30", "2024-03-31", "Всички",
            "Полето „От дата“ не съдържа валидна дата. Въведете я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ."},
        RefusalCase{
            "EndNoDate", "Ликвидна прогноза", "2024-03-01", "31.04.2024", "Всички",
            "Полето „До дата“ не съдържа валидна дата. Въведете я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ."},
        RefusalCase{"AccountReportForAllAccounts", "Движение по сметка", "2024-03-01", "2024-03-31",
                    "Всички", "Изберете конкретна сметка или каса."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace krestal
