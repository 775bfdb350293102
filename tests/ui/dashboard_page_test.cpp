/*
 * Checks the start page by filling a test database through its own operations, refreshing the page
 * and reading back cards, table rows, the low-point line and the chart's canvas. Nothing reaches
 * the page without refresh(), so each test stores its data first, refreshes, and then reads. Dates
 * are offsets from one fixed day, which keeps the expected texts stable. The second fixture loads
 * very large amounts into small windows and measures whether the texts still fit. Those
 * measurements need a pass of the event loop after the refresh, since Tk settles sizes there.
 */
#include "pages/dashboard_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/page_support.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::TestDatabase;
using tk::Obj;

// Holds Tcl command substitution, variable substitution and an unbalanced brace. If a name were
// evaluated as script, the exec would leave a file behind, which the test using this text looks
// for.
constexpr const char* HOSTILE = "[exec touch /tmp/krestal-dashboard-pwned] $env(HOME) {";

using NoHost = testing::OnePageHost;

using Row = testing::ShownRow;

// A business of today: an account with an opening balance and open items of
// every kind around today, built through the data store's own operations.
class DashboardPageTest : public ::testing::Test {
  protected:
    // Styles are set up before a page exists, and the window gets a fixed size so that layout does
    // not depend on the screen.
    DashboardPageTest() : today(testing::TEST_TODAY) {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1400x860"});
    }

    // The page is built on first use, so a test may change the window or the data beforehand. It
    // is packed at once because an unpacked page would have no real width to measure.
    DashboardPage& page() {
        if (!page_) {
            page_ = std::make_unique<DashboardPage>(interp, ".", database.db(), host);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
        }
        return *page_;
    }

    // Created once, on the first balance or payment. A test that needs neither runs without an
    // account, as the empty-database test does.
    Id account() {
        if (!account_) account_ = database.db().save_account("Банка", ACCOUNT_BANK);
        return *account_;
    }

    // Amounts are in hundredths: 100000 shows as 1 000,00 EUR.
    void opening_balance(Minor amount) {
        database.db().create_adjustment({.transaction_date = today,
                                         .account_id = account(),
                                         .amount_minor = amount,
                                         .incoming = true,
                                         .description = "Начално салдо",
                                         .opening = true});
    }

    // A negative due_in_days puts the due date in the past. The document date lies 20 days back so
    // that it still precedes the earliest due date used here, 7 days ago.
    Id item(ItemType type, const std::string& name, Minor amount, int due_in_days) {
        return testing::add_item(database.db(), {.type = type,
                                                 .name = name,
                                                 .net = amount,
                                                 .document_date = add_days(today, -20),
                                                 .due = add_days(today, due_in_days)});
    }

    // Paying less than the item's amount leaves the rest open. The money leaves the shared
    // account, so the balance card changes as well.
    void pay(Id item_id, Minor amount) {
        testing::settle(database.db(), false, today, account(), std::nullopt, item_id, amount);
    }

    std::vector<Row> rows() { return testing::shown_rows(interp, page().tree()); }

    // Gathers the cards into one map, so a test can compare them in a single check and see the
    // differing key on failure.
    std::map<std::string, std::string> cards() {
        std::map<std::string, std::string> values;
        for (const char* key :
             {"balance", "receivables", "payables", "overdue_in", "overdue_out"}) {
            values[key] = page().card_value(key);
        }
        return values;
    }

    // Texts drawn on the chart's canvas.
    std::vector<std::string> chart_texts() {
        std::vector<std::string> texts;
        const std::string canvas = page().chart().path();
        for (const Obj& id : interp.call({canvas, "find", "withtag", "all"}).elements()) {
            if (interp.text({canvas, "type", id}) == "text") {
                texts.push_back(interp.text({canvas, "itemcget", id, "-text"}));
            }
        }
        return texts;
    }

    // Counts canvas items by Tk type, which allows checks on the drawing without knowing item ids
    // or coordinates.
    std::size_t chart_items(const std::string& type) {
        std::size_t count = 0;
        const std::string canvas = page().chart().path();
        for (const Obj& id : interp.call({canvas, "find", "withtag", "all"}).elements()) {
            if (interp.text({canvas, "type", id}) == type) ++count;
        }
        return count;
    }

    // The order of these members matters. They are destroyed from last to first, so the page goes
    // before the host, interpreter and database it was built with.
    const std::string today;
    TestDatabase database;
    tk::Interp interp;
    NoHost host;
    std::optional<Id> account_;
    std::unique_ptr<DashboardPage> page_;
};

TEST_F(DashboardPageTest, ShowsDashesUntilTheFirstRefresh) {
    // Building the page loads no figures: the dash stands for "not loaded yet" and differs from a
    // real zero, which the next test expects after a refresh.
    for (const auto& [key, value] : cards()) EXPECT_EQ(value, "—") << key;
    EXPECT_EQ(page().low_point_text(), "");
    EXPECT_TRUE(rows().empty());
}

TEST_F(DashboardPageTest, EmptyDatabaseShowsZeroEverywhere) {
    page().refresh();
    for (const auto& [key, value] : cards()) EXPECT_EQ(value, "0,00 EUR") << key;
    EXPECT_TRUE(rows().empty());
    // With no data each projected day is equally low at zero. Naming today shows that a tie goes
    // to the earliest day.
    EXPECT_EQ(page().low_point_text(), "Най-ниска прогнозна наличност: 0,00 EUR на " + today);
}

TEST_F(DashboardPageTest, FiguresRowsAndLowPointOfAKnownBusiness) {
    opening_balance(100000);
    item(ITEM_SALE, "Клиент А", 30000, -5);                           // overdue receivable
    const Id partly = item(ITEM_PURCHASE, "Доставчик Б", 20000, -3);  // past due, partly paid
    pay(partly, 5000);
    item(ITEM_EXPENSE, "Данък", 150000, 10);  // due in ten days
    const Id paid = item(ITEM_PURCHASE, "Доставчик В", 10000, -1);
    pay(paid, 10000);  // settled: never listed
    const Id cancelled = item(ITEM_SALE, "Клиент Г", 7000, 2);
    database.db().cancel_cash_item(cancelled);
    item(ITEM_PURCHASE, "Доставчик Д", 40000, -2);  // overdue payable

    page().refresh();

    // 1000 - 50 - 100 on the account; the partly paid purchase is not overdue.
    const std::map<std::string, std::string> expected_cards = {
        {"balance", "850,00 EUR"},    {"receivables", "300,00 EUR"}, {"payables", "2 050,00 EUR"},
        {"overdue_in", "300,00 EUR"}, {"overdue_out", "400,00 EUR"},
    };
    // Payables add up what is still open: 150 + 1 500 + 400 = 2 050. Overdue payables hold just
    // the 400, and the cancelled sale of 70 appears in neither receivables nor the overdue
    // figures.
    EXPECT_EQ(cards(), expected_cards);

    const std::vector<Row> expected_rows = {
        {{add_days(today, -5), "Продажба", "Клиент А", "300,00 EUR"}, "overdue"},
        {{add_days(today, -3), "Покупка", "Доставчик Б", "150,00 EUR"}, ""},
        {{add_days(today, -2), "Покупка", "Доставчик Д", "400,00 EUR"}, "overdue"},
        {{add_days(today, 10), "Друг разход", "Данък", "1 500,00 EUR"}, ""},
    };
    // Rows run by due date and show the remaining amount, so the purchase of 200 with 50 paid
    // reads 150. It is past due but carries no overdue tag, in step with the overdue card.
    EXPECT_EQ(rows(), expected_rows);

    // Today: 850 + 300 - 150 - 400 = 600; in ten days 600 - 1500 = -900.
    EXPECT_EQ(page().low_point_text(), "Най-ниска прогнозна наличност: -900,00 EUR на " +
                                           add_days(today, 10) + " — ликвиден недостиг");
}

// Guards the boundary: 100 - 100 = 0 in two days. The shortage suffix belongs to negative amounts,
// so the expected text ends at the date.
TEST_F(DashboardPageTest, ExactlyZeroAtTheLowPointIsNoShortfall) {
    opening_balance(10000);
    item(ITEM_EXPENSE, "Наем", 10000, 2);
    page().refresh();
    EXPECT_EQ(page().low_point_text(),
              "Най-ниска прогнозна наличност: 0,00 EUR на " + add_days(today, 2));
}

TEST_F(DashboardPageTest, ListsOnlyTheFirstTwelveOpenItemsByDueDate) {
    for (int day = 0; day < 14; ++day)
        item(ITEM_EXPENSE, "Разход " + std::to_string(day), 100, day - 7);
    // The fourteen items fall due from day -7 to day 6. Keeping the twelve earliest ends the list
    // at day 4 and drops days 5 and 6.
    page().refresh();
    const std::vector<Row> listed = rows();
    ASSERT_EQ(listed.size(), 12u);
    EXPECT_EQ(listed.front().values[0], add_days(today, -7));
    EXPECT_EQ(listed.back().values[0], add_days(today, 4));
}

TEST_F(DashboardPageTest, PlannedObligationsJoinTheListMutedAndTheProjection) {
    opening_balance(100000);
    item(ITEM_EXPENSE, "Наем", 10000, 3);
    RecurringInput salaries;
    salaries.item_type = ITEM_EXPENSE;
    salaries.description = "Заплати";
    salaries.net_amount_minor = 150000;
    salaries.first_date = add_days(today, 5);
    // With a yearly repeat a single occurrence falls within the page's horizon, so one planned row
    // is expected.
    salaries.every_months = 12;
    database.db().save_recurring(salaries);
    page().refresh();

    const std::vector<Row> listed = rows();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].values[2], "Наем");
    // A planned payment differs from an open item in two ways: the suffix in its kind and the tag
    // that gives it the muted colour.
    EXPECT_EQ(listed[1], (Row{{add_days(today, 5), "Друг разход (план)", "Заплати", "1 500,00 EUR"},
                              "planned"}));
    EXPECT_EQ(interp.text({page().tree(), "tag", "configure", "planned", "-foreground"}),
              color("muted"));
    // 1 000 - 100 = 900 on day 3, then 900 - 1 500 = -600 on day 5. The planned payment must
    // therefore count in the projection as well as in the list.
    EXPECT_EQ(page().low_point_text(), "Най-ниска прогнозна наличност: -600,00 EUR на " +
                                           add_days(today, 5) + " — ликвиден недостиг");
}

TEST_F(DashboardPageTest, PlannedRowsNeverPushOutARealOpenItem) {
    // Twelve weekly payments planned from a week back, before a real overdue
    // invoice of 240,00 due yesterday and five more items in the days after.
    for (int week = 0; week < 12; ++week) {
        RecurringInput fee;
        fee.item_type = ITEM_EXPENSE;
        fee.description = "Такса " + std::to_string(week);
        fee.net_amount_minor = 1000;
        // First dates run from 7 days back for number 0 to 18 days back for number 11, so all
        // twelve planned payments are earlier than the real items and would fill the list if date
        // alone decided.
        fee.first_date = add_days(today, -7 - week);
        fee.every_months = 12;
        database.db().save_recurring(fee);
    }
    item(ITEM_PURCHASE, "Доставчик", 24000, -1);
    for (int day = 1; day <= 5; ++day)
        item(ITEM_EXPENSE, "Разход " + std::to_string(day), 100, day);
    page().refresh();

    const std::vector<Row> listed = rows();
    ASSERT_EQ(listed.size(), 12u);
    // The six real items first, the overdue invoice at the top; the six
    // earliest planned payments after them.
    EXPECT_EQ(listed[0].values[3], "240,00 EUR");
    for (std::size_t index = 0; index < listed.size(); ++index) {
        EXPECT_EQ(listed[index].tags == "planned", index >= 6) << index;
        // Index 0 has no row before it. At index 6 the dates start over, from day 5 of the last
        // real item to day -18 of the first planned one, so order is checked within each group.
        if (index != 0 && index != 6) {
            EXPECT_LE(listed[index - 1].values[0], listed[index].values[0]) << index;
        }
    }
    // The earliest planned date is -7 - 11 = -18, which shows that the planned rows kept are the
    // oldest and not the first saved.
    EXPECT_EQ(listed[6].values[0], add_days(today, -18));
}

TEST_F(DashboardPageTest, RefreshReplacesTheRows) {
    const Id first = item(ITEM_EXPENSE, "Първи", 100, 1);
    page().refresh();
    ASSERT_EQ(rows().size(), 1u);
    // The old item must vanish and the new one appear in the same refresh. Appended rows would
    // give two, and a skipped reload would still show the first name.
    database.db().cancel_cash_item(first);
    item(ITEM_EXPENSE, "Втори", 100, 1);
    page().refresh();
    const std::vector<Row> listed = rows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].values[2], "Втори");
}

TEST_F(DashboardPageTest, ChartShowsThe31DayProjectionAsALine) {
    opening_balance(10000);
    page().refresh();
    // Lets pending layout and drawing finish, so the canvas items read below belong to the chart
    // at its final size.
    interp.update();
    const std::vector<std::string> texts = chart_texts();
    auto shown = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(shown("Прогнозна обща наличност (EUR)"));
    EXPECT_TRUE(shown("Прогнозна наличност"));
    // Cutting five characters drops the year and its hyphen from an ISO date, leaving month and
    // day as on the axis.
    EXPECT_TRUE(shown(today.substr(5)));
    EXPECT_TRUE(shown(add_days(today, 28).substr(5)));
    // One marker per projected day, with today as the first of the 31.
    EXPECT_EQ(chart_items("oval"), 31u);
    const std::string canvas = page().chart().path();
    bool teal_line = false;
    // A chart may draw other canvas lines too, so the projection is recognised by its colour and
    // not by the item type alone.
    for (const Obj& id : interp.call({canvas, "find", "withtag", "all"}).elements()) {
        if (interp.text({canvas, "type", id}) == "line" &&
            interp.text({canvas, "itemcget", id, "-fill"}) == color("teal")) {
            teal_line = true;
        }
    }
    EXPECT_TRUE(teal_line);
    EXPECT_EQ(interp.text({canvas, "cget", "-height"}), "360");
}

TEST_F(DashboardPageTest, NamesAreShownLiterally) {
    // A file left by an earlier run would make the last check fail for the wrong reason.
    std::filesystem::remove("/tmp/krestal-dashboard-pwned");
    item(ITEM_SALE, HOSTILE, 100, 3);
    page().refresh();
    interp.update();
    const std::vector<Row> listed = rows();
    ASSERT_EQ(listed.size(), 1u);
    // The text must come back character for character, so neither substitution nor added escaping
    // is accepted.
    EXPECT_EQ(listed[0].values[2], HOSTILE);
    EXPECT_FALSE(std::filesystem::exists("/tmp/krestal-dashboard-pwned"));
}

TEST_F(DashboardPageTest, TableHasTheFourColumns) {
    const std::string tree = page().tree();
    struct Column {
        const char* key;
        const char* heading;
        const char* width;
        const char* anchor;
    };
    const Column columns[] = {{"due", "Падеж", "92", "center"},
                              {"type", "Вид", "92", "w"},
                              {"name", "Контрагент/описание", "180", "w"},
                              {"remaining", "Остатък", "115", "e"}};
    std::vector<std::string> keys;
    for (const Obj& key : interp.call({tree, "cget", "-columns"}).elements()) {
        keys.push_back(key.str());
    }
    // This order is also the order of a row's values: the tests above read the date at index 0,
    // the name at 2 and the amount at 3.
    EXPECT_EQ(keys, (std::vector<std::string>{"due", "type", "name", "remaining"}));
    for (const Column& column : columns) {
        SCOPED_TRACE(column.key);
        EXPECT_EQ(interp.text({tree, "heading", column.key, "-text"}), column.heading);
        EXPECT_EQ(interp.text({tree, "column", column.key, "-width"}), column.width);
        EXPECT_EQ(interp.text({tree, "column", column.key, "-anchor"}), column.anchor);
    }
    // Counted in rows, not pixels. The list can hold twelve, so a full one is longer than the
    // visible part.
    EXPECT_EQ(interp.text({tree, "cget", "-height"}), "10");
}

// ---- Texts that fit ----

// A business in the tens of millions with a shortfall ahead, shown in a page as
// wide as the main window leaves it at its smallest (1180 less the sidebar).
class DashboardFitTest : public DashboardPageTest {
  protected:
    // The size is set before page() builds the page, so its first layout already happens at that
    // width. In EUR the amounts are 1 164 697,56 on the account, 49 960 000 to receive on day 20
    // and 25 000 000 to pay on day 5. The low point is therefore -23 835 302,44 on day 5, before
    // the sale comes in. In hundredths the two items exceed a 32-bit integer.
    void show_large_business(const std::string& geometry) {
        interp.call({"wm", "geometry", ".", geometry});
        opening_balance(116'469'756);
        item(ITEM_SALE, "Клиент", 4'996'000'000, 20);
        item(ITEM_EXPENSE, "Лизинг", 2'500'000'000, 5);
        page().refresh();
        interp.update();
    }

    std::int64_t number(const std::vector<Obj>& command) { return interp.call(command).as_int(); }

    std::string panes() { return page().path() + ".panes"; }
};

TEST_F(DashboardFitTest, TheLowPointLineWrapsInsideItsCardAndTheListKeepsItsColumnsWhole) {
    show_large_business("910x720");
    // Makes sure the long form with the shortage suffix is present, since a shorter line could fit
    // without wrapping and prove nothing.
    ASSERT_TRUE(page().low_point_text().ends_with(" — ликвиден недостиг"));
    const std::string chart_card = panes() + ".chart_card";
    const std::string line = chart_card + ".low_point";
    const std::int64_t inside = number({"winfo", "width", chart_card}) - 2 * 16;
    // The requested width is what the text needs. The actual width would not do, because the
    // layout can squeeze a label and cut its text.
    EXPECT_LE(number({"winfo", "reqwidth", line}), inside);
    EXPECT_GE(number({"winfo", "reqheight", line}),
              2 * number({"font", "metrics", "TkDefaultFont", "-linespace"}))
        << "the line takes two rows";

    // The chart gives up width so that the dates, kinds and amounts of the
    // list stay whole beside a part of each name.
    const double chart_width = static_cast<double>(number({"winfo", "width", chart_card}));
    const double list_width =
        static_cast<double>(number({"winfo", "width", panes() + ".list_card"}));
    EXPECT_LT(chart_width / list_width, 1.5);
    const std::string tree = page().tree();
    std::int64_t whole_columns = 0;
    for (const char* key : {"due", "type", "remaining"}) {
        whole_columns += number({tree, "column", key, "-width"});
    }
    // What remains of the table after the three fixed-content columns is the share of the name
    // column, the one allowed to cut its text.
    EXPECT_GE(number({"winfo", "width", tree}) - whole_columns, 100) << "room for the names";
}

TEST_F(DashboardFitTest, CardTextsStayWholeAtTheSmallestWindow) {
    show_large_business("910x720");
    for (const char* key : {"balance", "receivables", "payables", "overdue_in", "overdue_out"}) {
        SCOPED_TRACE(key);
        const std::string body = page().path() + ".cards." + key + ".body";
        // Takes 15 pixels off each side of the card body, which leaves the room the label and
        // value may use.
        const std::int64_t inside = number({"winfo", "width", body}) - 2 * 15;
        EXPECT_LE(number({"winfo", "reqwidth", body + ".label"}), inside);
        EXPECT_LE(number({"winfo", "reqwidth", body + ".value"}), inside);
        const std::string font = interp.text({body + ".value", "cget", "-font"});
        // Shrinking has a floor: a value must fit without its font going below size 12.
        EXPECT_GE(number({"font", "actual", font, "-size"}), 12);
    }
}

TEST_F(DashboardFitTest, ACardValueStepsDownOnlyAsFarAsItNeeds) {
    show_large_business("1190x880");  // the page of a 1460 × 880 window
    auto value = [&](const char* key) { return page().path() + ".cards." + key + ".body.value"; };
    // 49 960 000,00 EUR needs a smaller size; 0,00 EUR keeps the style's 18.
    const std::string large = interp.text({value("receivables"), "cget", "-font"});
    EXPECT_EQ(page().card_value("receivables"), "49 960 000,00 EUR");
    const std::int64_t size = number({"font", "actual", large, "-size"});
    EXPECT_LT(size, 18);
    EXPECT_GE(size, 12);
    const std::int64_t inside =
        number({"winfo", "width", page().path() + ".cards.receivables.body"}) - 2 * 15;
    EXPECT_LE(number({"font", "measure", large, "49 960 000,00 EUR"}), inside);
    // The text fits at the chosen size and no longer fits one size up, so the size is the largest
    // possible and not merely a small enough one.
    EXPECT_GT(
        number({"font", "measure", arial_bold(static_cast<int>(size) + 1), "49 960 000,00 EUR"}),
        inside);
    // Each card picks its size alone. The expense falls due in five days, so nothing is overdue,
    // and this short zero keeps the full size beside a shrunken neighbour.
    EXPECT_EQ(interp.text({value("overdue_out"), "cget", "-font"}), "Arial 18 bold");
}

}  // namespace
}  // namespace krestal
