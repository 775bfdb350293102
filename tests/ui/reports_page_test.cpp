#include "pages/reports_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/page_support.h"
#include "support/sample_items.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "models/reports.h"
#include "tk/interp.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::TestDatabase;
using tk::Obj;

using testing::IN_CASH;
constexpr const char* PWNED = "/tmp/krestal-reports-pwned";

using Rows = std::vector<std::vector<std::string>>;

using NoHost = testing::OnePageHost;

// Scripted prompts that also keep the options of every save dialog.
class ExportPrompts : public testing::ScriptedPrompts {
  public:
    std::vector<tk::FileDialogOptions> save_options;

    std::optional<std::string> save_file(const std::string& parent,
                                         const tk::FileDialogOptions& options) override {
        save_options.push_back(options);
        return ScriptedPrompts::save_file(parent, options);
    }
};

struct InstalledPrompts {
    InstalledPrompts() : InstalledPrompts(std::make_unique<ExportPrompts>()) {}
    explicit InstalledPrompts(std::unique_ptr<ExportPrompts> made)
        : prompts(made.get()), scope(std::move(made)) {}
    ExportPrompts* prompts;
    tk::PromptsScope scope;
};

struct Column {
    std::string key;
    std::string heading;
    int width;
    std::string anchor;
    bool operator==(const Column&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Column& column) {
    return out << column.key << " \"" << column.heading << "\" " << column.width << " "
               << column.anchor;
}

const std::vector<Column> DUE_COLUMNS = {
    {"date", "Падеж", 95, "center"},           {"type", "Вид", 100, "w"},
    {"name", "Контрагент/описание", 220, "w"}, {"number", "№/референция", 120, "w"},
    {"category", "Категория", 150, "w"},       {"total", "Общо", 120, "e"},
    {"remaining", "Остатък", 120, "e"},        {"status", "Статус", 120, "center"},
};
const std::vector<Column> TRANSACTION_COLUMNS = {
    {"date", "Дата", 95, "center"}, {"account", "Сметка/каса", 180, "w"},
    {"type", "Операция", 140, "w"}, {"description", "Свързано с/описание", 300, "w"},
    {"method", "Начин", 120, "w"},  {"amount", "Сума", 130, "e"},
};
const std::vector<Column> FORECAST_COLUMNS = {
    {"date", "Дата", 95, "center"},
    {"incoming", "Очаквани входящи", 150, "e"},
    {"outgoing", "Очаквани изходящи", 150, "e"},
    {"net", "Нетен поток", 130, "e"},
    {"balance", "Прогнозна наличност", 165, "e"},
    {"status", "Сигнал", 100, "center"},
};

struct Series {
    std::string name;
    std::string color;
    std::vector<double> values;  // currency units, read back from pixels
};

// What the chart's canvas shows.
struct ChartReading {
    std::string title;
    std::string kind;  // "bar", "line", or "empty" for the no-data text
    std::vector<std::string> labels;
    std::vector<Series> series;
};

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page on a business built by each test, in a window as large as the
// main window's page area.
class ReportsPageTest : public ::testing::Test {
  protected:
    ReportsPageTest() {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1400x900"});
    }

    ReportsPage& page() {
        if (!page_) {
            page_ = std::make_unique<ReportsPage>(interp, ".", db(), host);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
        }
        return *page_;
    }

    Database& db() { return database.db(); }
    ExportPrompts& prompts() { return *installed.prompts; }

    Id item(ItemType type, const std::string& name, Minor net, const std::string& due) {
        return testing::add_item(
            db(), {.type = type, .name = name, .net = net, .document_date = "2024-02-01", .due = due});
    }

    void build_business() { testing::build_known_business(db()); }

    void choose(const std::string& report, const std::string& start, const std::string& end,
                const std::string& item_type = "Всички", const std::string& account = "Всички") {
        page().report_variable().set(report);
        page().start_variable().set(start);
        page().end_variable().set(end);
        page().item_type_variable().set(item_type);
        page().account_variable().set(account);
    }

    void show(const std::string& report, const std::string& start, const std::string& end,
              const std::string& item_type = "Всички", const std::string& account = "Всички") {
        // The account choice must hold the account before it can be chosen.
        page().refresh();
        choose(report, start, end, item_type, account);
        interp.call({page().show_button(), "invoke"});
    }

    Rows rows() {
        Rows result;
        const std::string tree = page().tree();
        for (const Obj& id : interp.call({tree, "children", ""}).elements()) {
            std::vector<std::string> row;
            for (const Obj& value : interp.call({tree, "item", id, "-values"}).elements()) {
                row.push_back(value.str());
            }
            result.push_back(row);
        }
        return result;
    }

    std::vector<Column> columns() {
        std::vector<Column> result;
        const std::string tree = page().tree();
        for (const Obj& key : interp.call({tree, "cget", "-columns"}).elements()) {
            result.push_back(
                {key.str(), interp.text({tree, "heading", key, "-text"}),
                 static_cast<int>(interp.call({tree, "column", key, "-width"}).as_int()),
                 interp.text({tree, "column", key, "-anchor"})});
        }
        return result;
    }

    std::vector<std::string> values_of(const std::string& widget) {
        std::vector<std::string> values;
        for (const Obj& value : interp.call({widget, "cget", "-values"}).elements()) {
            values.push_back(value.str());
        }
        return values;
    }

    std::vector<Obj> items(const std::string& tags) {
        return interp.call({page().chart().path(), "find", "withtag", tags}).elements();
    }

    std::vector<double> coords(const Obj& item) {
        std::vector<double> result;
        for (const Obj& value : interp.call({page().chart().path(), "coords", item}).elements()) {
            result.push_back(value.as_double());
        }
        return result;
    }

    std::string item_text(const Obj& item, const std::string& option) {
        return interp.text({page().chart().path(), "itemcget", item, option});
    }

    // Reads the chart back: values come from each bar's or dot's height over
    // the zero line, in the units of the scale written beside the grid.
    ChartReading chart() {
        interp.update();
        const std::string canvas = page().chart().path();
        ChartReading reading;
        reading.title = item_text(items("title").at(0), "-text");
        for (const Obj& label : items("label")) reading.labels.push_back(item_text(label, "-text"));
        if (!items("empty").empty()) {
            reading.kind = "empty";
            return reading;
        }
        reading.kind = items("bar").empty() ? "line" : "bar";

        const std::vector<Obj> scale = items("scale");
        const std::vector<Obj> grid = items("grid");
        auto scale_value = [&](const Obj& text) {
            std::string digits = item_text(text, "-text");
            std::erase(digits, ' ');
            return std::stod(digits);
        };
        const double units_per_pixel = (scale_value(scale.front()) - scale_value(scale.back())) /
                                       (coords(grid.back())[1] - coords(grid.front())[1]);
        const double zero = coords(items("zero").at(0))[1];

        for (std::size_t s = 0;; ++s) {
            const std::string series_tag = "series" + std::to_string(s);
            const std::vector<Obj> legend = items("legend&&" + series_tag);
            if (legend.empty()) break;
            Series series;
            for (const Obj& part : legend) {
                if (interp.text({canvas, "type", part}) == "text") {
                    series.name = item_text(part, "-text");
                } else {
                    series.color = item_text(part, "-fill");
                }
            }
            for (const Obj& mark :
                 items(reading.kind == "bar" ? "bar&&" + series_tag : "dot&&" + series_tag)) {
                const std::vector<double> box = coords(mark);
                // A bar spans the zero line and its value; a dot is centred on its value.
                const double pixels = reading.kind == "bar" ? 2 * zero - box[1] - box[3]
                                                            : zero - (box[1] + box[3]) / 2;
                series.values.push_back(pixels * units_per_pixel);
            }
            reading.series.push_back(series);
        }
        return reading;
    }

    TestDatabase database;
    tk::Interp interp;
    InstalledPrompts installed;
    NoHost host;
    std::unique_ptr<ReportsPage> page_;
};

void expect_chart(const ChartReading& shown, const ChartReading& expected) {
    EXPECT_EQ(shown.title, expected.title);
    EXPECT_EQ(shown.kind, expected.kind);
    EXPECT_EQ(shown.labels, expected.labels);
    ASSERT_EQ(shown.series.size(), expected.series.size());
    for (std::size_t s = 0; s < expected.series.size(); ++s) {
        SCOPED_TRACE(expected.series[s].name);
        EXPECT_EQ(shown.series[s].name, expected.series[s].name);
        EXPECT_EQ(shown.series[s].color, expected.series[s].color);
        ASSERT_EQ(shown.series[s].values.size(), expected.series[s].values.size());
        for (std::size_t i = 0; i < expected.series[s].values.size(); ++i) {
            // The scale texts are whole units, so a read-back value is close, not exact.
            EXPECT_NEAR(shown.series[s].values[i], expected.series[s].values[i], 1.0) << i;
        }
    }
}


// ---- the five reports ----

// What each report holds is the model's (tests/core/reports_test.cpp); the
// page shows exactly that: its columns, its rows and its chart.
struct ShownReport {
    ReportId report;
    std::string start;
    std::string end;
    std::string item_type;
    std::string account;
};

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
    std::optional<Id> account;
    for (const AccountView& listed : accounts) {
        if (listed.name == c.account) account = listed.id;
    }
    const Report expected = report_definition(c.report).build(
        db(), ReportFilters{.start = c.start,
                            .end = c.end,
                            .item_type = code_for(ITEM_LABELS, c.item_type),
                            .account_id = account,
                            .account_name = c.account,
                            .currency = "EUR"});
    ASSERT_FALSE(expected.rows.empty());

    EXPECT_TRUE(prompts().asked.empty());
    std::vector<Column> expected_columns;
    for (const ColumnSpec& column : expected.columns) {
        expected_columns.push_back({column.key, column.heading, column.width, column.anchor});
    }
    EXPECT_EQ(columns(), expected_columns);
    EXPECT_EQ(interp.text({page().tree(), "cget", "-height"}), "8");
    EXPECT_EQ(rows(), expected.rows);

    ChartReading expected_chart{expected.chart.title, expected.chart.kind, expected.chart.labels,
                                {}};
    for (const ReportSeries& series : expected.chart.series) {
        expected_chart.series.push_back(
            {series.name, std::string(color(series.color_key)), series.values});
    }
    expect_chart(chart(), expected_chart);
}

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
    show("Падежиращи позиции", "2023-01-01", "2023-01-31");
    EXPECT_EQ(columns(), DUE_COLUMNS);
    EXPECT_TRUE(rows().empty());
    const ChartReading shown = chart();
    EXPECT_EQ(shown.kind, "empty");
    EXPECT_EQ(shown.title, "Падежиращи потоци (EUR)");

    const fs::path file = database.folder() / "empty.csv";
    prompts().text_answers.push_back(file.string());
    page()._export();
    EXPECT_EQ(read_file(file),
              "\xEF\xBB\xBF"
              "Падеж;Вид;Контрагент/описание;№/референция;Категория;Общо;"
              "Остатък;Статус\r\n");
}

// ---- filters ----

TEST_F(ReportsPageTest, StartsOnTheDueReportFromTheFirstOfTheMonthToThirtyDaysAhead) {
    const std::string today = today_iso();
    EXPECT_EQ(page().tree(), "") << "no table before the first report";
    EXPECT_EQ(page().report_variable().get(), "Падежиращи позиции");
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
    item(ITEM_EXPENSE, "Късно", 10000, add_days(today, 31));
    page().refresh();

    EXPECT_TRUE(prompts().asked.empty());
    EXPECT_EQ(columns(), DUE_COLUMNS);
    const Rows shown = rows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][2], "Наем");
    EXPECT_EQ(interp.text({page().tree(), "children", ""}), "0") << "rows are numbered from 0";
}

TEST_F(ReportsPageTest, AReportChosenFromTheListShowsAtOnceOtherFiltersWaitForShow) {
    build_business();
    choose("Падежиращи позиции", "2024-03-01", "2024-03-31");
    page().refresh();
    ASSERT_EQ(rows().size(), 4u);

    page().item_type_variable().set("Покупка");
    page().report_variable().set("Ликвидна прогноза");
    interp.call({"event", "generate", page().report_combo(), "<<ComboboxSelected>>"});
    EXPECT_EQ(columns(), FORECAST_COLUMNS);
    EXPECT_EQ(rows().size(), 31u);

    page().report_variable().set("Падежиращи позиции");
    interp.call({"event", "generate", page().report_combo(), "<<ComboboxSelected>>"});
    EXPECT_EQ(rows().size(), 1u) << "the item type chosen before counts once a report is shown";
    page().item_type_variable().set("Продажба");
    EXPECT_EQ(rows().size(), 1u);
    interp.call({page().show_button(), "invoke"});
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(ReportsPageTest, TheAccountChoiceFollowsTheActiveAccountsAndFallsBackToAll) {
    const Id till = db().save_account("Каса", ACCOUNT_CASH);
    db().save_account("Банка", ACCOUNT_BANK);
    page().refresh();
    EXPECT_EQ(values_of(page().account_combo()),
              (std::vector<std::string>{"Всички", "Банка", "Каса"}));

    page().account_variable().set("Каса");
    page().refresh();
    EXPECT_EQ(page().account_variable().get(), "Каса");

    db().save_account("Главна каса", ACCOUNT_CASH, "", till);
    page().refresh();
    EXPECT_EQ(values_of(page().account_combo()),
              (std::vector<std::string>{"Всички", "Банка", "Главна каса"}));
    EXPECT_EQ(page().account_variable().get(), "Всички");
}

// A page as wide as the main window leaves it at its default size, at its
// smallest, and on a wide screen: every filter and both buttons stay whole
// inside the card; only a page wide enough keeps them in one row.
struct FilterLayoutCase {
    std::string name;
    std::string geometry;
    bool one_row;
};

void PrintTo(const FilterLayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class FilterLayout : public ReportsPageTest,
                     public ::testing::WithParamInterface<FilterLayoutCase> {};

TEST_P(FilterLayout, KeepsEveryControlInsideTheCard) {
    interp.call({"wm", "geometry", ".", GetParam().geometry});
    page();
    interp.update();
    const std::string card = page().path() + ".filters";
    const std::int64_t inside = interp.call({"winfo", "width", card}).as_int() - 14;
    const std::string actions = interp.text({"winfo", "parent", page().show_button()});
    for (const std::string& control :
         {page().report_combo(), page().item_type_combo(), page().account_combo(), actions}) {
        SCOPED_TRACE(control);
        EXPECT_LE(interp.call({"winfo", "x", control}).as_int() +
                      interp.call({"winfo", "width", control}).as_int(),
                  inside);
        EXPECT_GE(interp.call({"winfo", "width", control}).as_int(),
                  interp.call({"winfo", "reqwidth", control}).as_int());
    }
    auto grid_row = [&](const std::string& widget) {
        const std::vector<Obj> info = interp.call({"grid", "info", widget}).elements();
        for (std::size_t index = 0; index + 1 < info.size(); ++index) {
            if (info[index].str() == "-row") return info[index + 1].str();
        }
        return std::string();
    };
    EXPECT_EQ(grid_row(actions) == grid_row(page().report_combo()), GetParam().one_row);
}

INSTANTIATE_TEST_SUITE_P(Widths, FilterLayout,
                         ::testing::Values(FilterLayoutCase{"Wide", "1600x900", true},
                                           FilterLayoutCase{"Default", "1190x880", false},
                                           FilterLayoutCase{"Smallest", "910x720", false}),
                         [](const ::testing::TestParamInfo<FilterLayoutCase>& info) {
                             return info.param.name;
                         });

// Each refusal leaves the report shown before, its chart and its export data.
struct RefusalCase {
    std::string name;
    std::string report;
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
    show("Извършени плащания", "2024-03-01", "2024-03-31");
    const Rows before = rows();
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
    EXPECT_EQ(columns(), TRANSACTION_COLUMNS);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(chart().title, "Плащания (EUR)");

    const fs::path file = database.folder() / "after-refusal.csv";
    prompts().text_answers.push_back(file.string());
    page()._export();
    EXPECT_TRUE(
        read_file(file).starts_with("\xEF\xBB\xBF"
                                    "Дата;Сметка/каса;Операция;"))
        << "the export keeps the table shown";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedReport,
    ::testing::Values(RefusalCase{"EndBeforeStart", "Ликвидна прогноза", "2024-03-31", "2024-03-30",
                                  "Всички", "Крайната дата трябва да бъде след началната."},
                      RefusalCase{"StartNoDate", "Ликвидна прогноза", "2024-02-30", "2024-03-31",
                                  "Всички", "Датата трябва да бъде във формат ГГГГ-ММ-ДД."},
                      RefusalCase{"EndNoDate", "Ликвидна прогноза", "2024-03-01", "31.03.2024",
                                  "Всички", "Датата трябва да бъде във формат ГГГГ-ММ-ДД."},
                      RefusalCase{"AccountReportForAllAccounts", "Движение по сметка", "2024-03-01",
                                  "2024-03-31", "Всички", "Изберете конкретна сметка или каса."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// ---- export ----

TEST_F(ReportsPageTest, ExportBeforeAnyReportAsksForAReportFirst) {
    page()._export();
    ASSERT_EQ(prompts().asked.size(), 1u);
    EXPECT_EQ(prompts().asked[0].kind, "information");
    EXPECT_EQ(prompts().asked[0].title, "Няма данни");
    EXPECT_EQ(prompts().asked[0].message, "Първо генерирайте справка.");
}

TEST_F(ReportsPageTest, ExportWritesTheTableLastShownAsTheTableShowsIt) {
    fs::remove(PWNED);
    build_business();
    const Id bank = db().list_accounts().front().id;
    const std::string awkward = "ООД \"Звезда; Юг\" [exec touch " + std::string(PWNED) + "]";
    const Id odd = item(ITEM_SALE, awkward, 7000, "2024-03-20");
    testing::settle(db(), true, "2024-03-21", bank, IN_CASH, odd, 7000);
    show("Получени постъпления", "2024-03-01", "2024-03-31");
    ASSERT_EQ(rows().at(0).at(3), awkward) << "the name is shown as it is";
    // A changed filter without "Покажи" does not change what is exported.
    page().report_variable().set("Ликвидна прогноза");

    const fs::path file = database.folder() / "Справка.csv";
    prompts().text_answers.push_back(file.string());
    interp.call({page().export_button(), "invoke"});

    EXPECT_EQ(read_file(file),
              "\xEF\xBB\xBF"
              "Дата;Сметка/каса;Операция;Свързано с/описание;Начин;Сума\r\n"
              "2024-03-21;Банка;Постъпление;\"ООД \"\"Звезда; Юг\"\" [exec touch " +
                  std::string(PWNED) +
                  "]\";В брой;70,00 EUR\r\n"
                  "2024-03-08;Банка;Постъпление;Клиент В;В брой;120,00 EUR\r\n"
                  "2024-03-07;Каса;Вътрешен трансфер;Захранване;—;50,00 EUR\r\n");
    EXPECT_FALSE(fs::exists(PWNED));

    ASSERT_EQ(prompts().save_options.size(), 1u);
    const tk::FileDialogOptions& options = prompts().save_options[0];
    EXPECT_EQ(options.title, "Експорт на справка");
    EXPECT_EQ(options.default_extension, ".csv");
    ASSERT_EQ(options.file_types.size(), 1u);
    EXPECT_EQ(options.file_types[0].label, "CSV файл");
    EXPECT_EQ(options.file_types[0].pattern, "*.csv");
    std::string today = today_iso();
    std::erase(today, '-');
    EXPECT_EQ(options.initial_file, "Справка-" + today + ".csv") << "today, not the period";

    ASSERT_EQ(prompts().asked.size(), 2u);
    EXPECT_EQ(prompts().asked[0].kind, "save_file");
    EXPECT_EQ(prompts().asked[0].parent, page().path());
    EXPECT_EQ(prompts().asked[1].kind, "information");
    EXPECT_EQ(prompts().asked[1].title, "Готово");
    EXPECT_EQ(prompts().asked[1].message, "Справката е експортирана успешно.");
}

TEST_F(ReportsPageTest, ACancelledDialogWritesNothing) {
    show("Ликвидна прогноза", "2024-03-01", "2024-03-02");
    page()._export();  // no answer planned: the dialog is cancelled
    ASSERT_EQ(prompts().asked.size(), 1u);
    EXPECT_EQ(prompts().asked[0].kind, "save_file");
}

TEST_F(ReportsPageTest, AFailedWriteIsShownUnderErrorAndLeavesNoFile) {
    show("Ликвидна прогноза", "2024-03-01", "2024-03-02");
    const fs::path file = database.folder() / "missing" / "Справка.csv";
    prompts().text_answers.push_back(file.string());
    page()._export();

    ASSERT_EQ(prompts().asked.size(), 2u);
    EXPECT_EQ(prompts().asked[1].kind, "error");
    EXPECT_EQ(prompts().asked[1].parent, page().path());
    EXPECT_EQ(prompts().asked[1].title, "Грешка");
    EXPECT_TRUE(
        prompts().asked[1].message.starts_with("Файлът не може да бъде записан: " + file.string()))
        << prompts().asked[1].message;
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

}  // namespace
}  // namespace krestal
