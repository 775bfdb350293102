#include "pages/reports_page.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

#include "dialogs/refusal.h"
#include "models/report_files.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tk/dropdown_width.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/csv.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/table.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

// The panes' requested heights, in the proportion of their weights.
constexpr int PANE_HEIGHT_UNIT = 60;

using tk::Obj;
using tk::pad;

constexpr const char* ALL = "Всички";
constexpr const char* PERIOD_TITLE = "Проверете периода";
constexpr int FILTERS_PADDING = 10;
constexpr int FILTERS_BELOW = 8;
constexpr int LINE_GAP = 4;  // above the second line of filters
// The rows the table shows wherever the page has room for them and for the
// chart in its low form below.
constexpr int TABLE_ROWS = 8;
constexpr int CARD_PADDING = 12;
constexpr int CHART_CARD_PADDING_Y = 6;  // above and below the chart
constexpr int CHART_CARD_LEAST_HEIGHT = CHART_LOWEST_HEIGHT + 2 * CHART_CARD_PADDING_Y;
constexpr int FILTERS_GAP = 8;  // after every control but the last of a row

using Rows = std::vector<std::vector<std::string>>;

}  // namespace

ReportsPage::ReportsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                         PageHost& app)
    : BasePage(interp, parent, database, app),
      report_(std::make_unique<tk::Var>(interp, REPORTS.front().name)),
      item_type_(std::make_unique<tk::Var>(interp, ALL)),
      account_(std::make_unique<tk::Var>(interp, ALL)),
      account_choices_{{ALL, std::nullopt}} {
    // The table and the chart need the height.
    title_block("Справки", "Филтрирани таблици и графики за планирани и реални парични потоци",
                TitleLayout::one_line);
    build_filters();
    build_panes();
}

void ReportsPage::build_filters() {
    filters_ = path() + ".filters";
    interp.call({"ttk::frame", filters_, "-style", "Card.TFrame", "-padding", FILTERS_PADDING});
    interp.call({"pack", filters_, "-fill", "x", "-pady", pad(0, FILTERS_BELOW)});

    for (const char* heading : {"Справка", "От дата", "До дата", "Вид позиция", "Сметка/каса"}) {
        const std::string label = filters_ + ".heading" + std::to_string(filter_headings_.size());
        interp.call({"ttk::label", label, "-text", heading, "-style", "Surface.TLabel"});
        filter_headings_.push_back(label);
    }

    std::vector<Obj> reports;
    for (const ReportDefinition& report : REPORTS) reports.emplace_back(report.name);
    report_combo_ = filters_ + ".report";
    interp.call({"ttk::combobox", report_combo_, "-textvariable", report_->name(), "-values",
                 Obj::list(reports), "-state", "readonly", "-width", 25});
    tk::fit_dropdown_to_entries(interp, report_combo_);
    interp.call({"bind", report_combo_, "<<ComboboxSelected>>",
                 interp.command_for(report_combo_, [this] { refresh(); })});

    // Computed once: the period stays where the user leaves it.
    const std::string today = database.today();
    const std::vector<Obj> on_card = {"-style", "Surface.TFrame"};
    start_ = std::make_unique<DateEntry>(interp, filters_ + ".start", today.substr(0, 8) + "01", 12,
                                         on_card, database.clock());
    end_ = std::make_unique<DateEntry>(interp, filters_ + ".end", add_days(today, 30), 12, on_card,
                                       database.clock());

    std::vector<Obj> item_types = {ALL};
    for (const auto& [code, label] : ITEM_LABELS) item_types.emplace_back(label);
    item_type_combo_ = filters_ + ".item_type";
    interp.call({"ttk::combobox", item_type_combo_, "-textvariable", item_type_->name(), "-values",
                 Obj::list(item_types), "-state", "readonly", "-width", 16});
    tk::fit_dropdown_to_entries(interp, item_type_combo_);

    account_combo_ = filters_ + ".account";
    interp.call({"ttk::combobox", account_combo_, "-textvariable", account_->name(), "-values",
                 Obj::list({ALL}), "-state", "readonly", "-width", 20});
    tk::fit_dropdown_to_entries(interp, account_combo_);

    // The two buttons move together when the filters wrap.
    const std::string actions = filters_ + ".actions";
    interp.call({"ttk::frame", actions, "-style", "Surface.TFrame"});
    show_button_ = actions + ".show";
    interp.call({"ttk::button", show_button_, "-text", "Покажи", "-style", "Accent.TButton",
                 "-command", interp.command_for(show_button_, [this] { refresh(); })});
    interp.call({"pack", show_button_, "-side", "left", "-padx", pad(0, 7)});
    export_button_ = actions + ".export";
    interp.call({"ttk::button", export_button_, "-text", "Експорт CSV", "-style",
                 "Secondary.TButton", "-command",
                 interp.command_for(export_button_, [this] { _export(); })});
    interp.call({"pack", export_button_, "-side", "left"});
    workbook_button_ = actions + ".workbook";
    interp.call({"ttk::button", workbook_button_, "-text", "Експорт Excel", "-style",
                 "Secondary.TButton", "-command",
                 interp.command_for(workbook_button_, [this] { _export_workbook(); })});
    interp.call({"pack", workbook_button_, "-side", "left", "-padx", pad(7, 0)});

    filter_controls_ = {report_combo_,    start_->path(), end_->path(),
                        item_type_combo_, account_combo_, actions};
    place_filters(false);
    interp.call(
        {"bind", filters_, "<Configure>", interp.command_for(filters_, [this] { fit_filters(); })});
}

// One row of headings over one row of controls; on a page too narrow for
// that (the main window's own default size among them), two such rows of
// three, so that no control is cut off at the right edge.
void ReportsPage::place_filters(bool two_lines) {
    const std::size_t per_line = two_lines ? 3 : filter_controls_.size();
    for (std::size_t index = 0; index < filter_controls_.size(); ++index) {
        const int line = static_cast<int>(index / per_line);
        const int column = static_cast<int>(index % per_line);
        const bool last_in_line =
            (index + 1) % per_line == 0 || index + 1 == filter_controls_.size();
        if (index < filter_headings_.size()) {
            interp.call({"grid", filter_headings_[index], "-row", 2 * line, "-column", column,
                         "-sticky", "w", "-pady", pad(line == 0 ? 0 : LINE_GAP, 0)});
        }
        interp.call({"grid", filter_controls_[index], "-row", 2 * line + 1, "-column", column,
                     "-sticky", "w", "-padx", pad(0, last_in_line ? 0 : FILTERS_GAP), "-pady",
                     pad(2, 0)});
    }
    two_lines_ = two_lines;
}

void ReportsPage::fit_filters() {
    const std::int64_t width = interp.call({"winfo", "width", filters_}).as_int();
    // Not laid out yet: the binding runs again once the card has its size.
    if (width <= 1) return;
    const bool two_lines = width < one_line_width();
    if (two_lines != two_lines_) place_filters(two_lines);
}

std::int64_t ReportsPage::one_line_width() {
    std::int64_t needed =
        2 * FILTERS_PADDING + FILTERS_GAP * static_cast<std::int64_t>(filter_controls_.size() - 1);
    for (std::size_t index = 0; index < filter_controls_.size(); ++index) {
        std::int64_t widest = interp.call({"winfo", "reqwidth", filter_controls_[index]}).as_int();
        if (index < filter_headings_.size()) {
            widest = std::max(widest,
                              interp.call({"winfo", "reqwidth", filter_headings_[index]}).as_int());
        }
        needed += widest;
    }
    return needed;
}

void ReportsPage::build_panes() {
    const std::string panes = path() + ".panes";
    interp.call({"ttk::panedwindow", panes, "-orient", "vertical"});
    interp.call({"pack", panes, "-fill", "both", "-expand", 1});

    // The panes share the height by their weights alone: each card asks for a
    // height in the same 3 : 2 proportion whatever it holds, so an empty table
    // before the first report never leaves the table a sliver of the page.
    table_card_ = panes + ".table_card";
    interp.call({"ttk::frame", table_card_, "-style", "Card.TFrame", "-padding", CARD_PADDING,
                 "-height", 3 * PANE_HEIGHT_UNIT});
    interp.call({"pack", "propagate", table_card_, 0});
    interp.call({panes, "add", table_card_, "-weight", 3});

    const std::string chart_card = panes + ".chart_card";
    interp.call({"ttk::frame", chart_card, "-style", "Card.TFrame", "-padding",
                 pad(CARD_PADDING, CHART_CARD_PADDING_Y), "-height", 2 * PANE_HEIGHT_UNIT});
    interp.call({"pack", "propagate", chart_card, 0});
    interp.call({panes, "add", chart_card, "-weight", 2});
    chart_ = std::make_unique<SimpleChart>(interp, chart_card + ".chart",
                                           std::vector<Obj>{"-height", 250});
    interp.call({"pack", chart_->path(), "-fill", "both", "-expand", 1});
    panes_ = panes;
    fit_panes_command_ = interp.command_for(panes, [this] { fit_panes(); });
    interp.call({"bind", panes, "<Configure>",
                 interp.command_for(panes, [this] { fit_panes_when_idle(); })});
}

// The panes are laid out by their weights when idle after a resize or a new
// table; the sash is set after that ("catch": the page may have gone).
void ReportsPage::fit_panes_when_idle() {
    interp.call({"after", "idle", "catch", fit_panes_command_});
}

// The panes share the height 3 : 2, but the table keeps its TABLE_ROWS rows
// wherever the chart still has its low form's height below them.
void ReportsPage::fit_panes() {
    const std::int64_t height = interp.call({"winfo", "height", panes_}).as_int();
    if (height <= 1 || tree_.empty()) return;
    const std::int64_t table =
        2 * CARD_PADDING +
        interp.call({"winfo", "reqheight", interp.text({"winfo", "parent", tree_})}).as_int();
    const std::int64_t sash =
        std::max(height * 3 / 5, std::min(table, height - CHART_CARD_LEAST_HEIGHT));
    if (interp.call({panes_, "sashpos", 0}).as_int() != sash) {
        interp.call({panes_, "sashpos", 0, sash});
    }
}

// ---- reload ----

void ReportsPage::refresh() {
    reload_accounts();
    unless_refused(path(), PERIOD_TITLE, [this] {
        const ReportDefinition& definition = chosen_report();
        Report report = definition.build(database, chosen_filters());
        _set_table(std::string(definition.name), report.columns, std::move(report.rows));
        show_chart(report.chart);
    });
}

void ReportsPage::reload_accounts() {
    // An account stays chosen by its id, whatever its name is now; one that
    // has gone gives way to all accounts.
    const std::optional<Id> chosen = account_choices_[chosen_account_index()].second;
    account_choices_.assign(1, {ALL, std::nullopt});
    std::vector<Obj> labels = {ALL};
    for (const AccountView& account : database.list_accounts()) {
        account_choices_.emplace_back(account.name, account.id);
        labels.emplace_back(account.name);
    }
    interp.call({account_combo_, "configure", "-values", Obj::list(labels)});
    std::size_t index = 0;
    for (std::size_t place = 1; place < account_choices_.size() && chosen; ++place) {
        if (account_choices_[place].second == chosen) index = place;
    }
    interp.call({account_combo_, "current", static_cast<std::int64_t>(index)});
}

std::size_t ReportsPage::chosen_account_index() const {
    // The place the user picked, so an account named like another entry
    // ("Всички" among them) is still itself; a text that is none of the
    // entries means all accounts.
    const std::int64_t index = interp.call({account_combo_, "current"}).as_int();
    if (index < 0 || index >= static_cast<std::int64_t>(account_choices_.size())) return 0;
    return static_cast<std::size_t>(index);
}

const ReportDefinition& ReportsPage::chosen_report() {
    // The choice is read-only: its index names the report.
    const std::int64_t index = interp.call({report_combo_, "current"}).as_int();
    if (index < 0 || index >= static_cast<std::int64_t>(REPORTS.size())) return REPORTS.front();
    return REPORTS[static_cast<std::size_t>(index)];
}

ReportFilters ReportsPage::chosen_filters() const {
    const auto [start, end] = checked_period(start_->checked("От дата"), end_->checked("До дата"));
    return ReportFilters{
        .start = start,
        .end = end,
        .item_type = code_for(ITEM_LABELS, item_type_->get()),
        .account_id = account_choices_[chosen_account_index()].second,
        .account_name = account_choices_[chosen_account_index()].first,
        .currency = currency,
    };
}

void ReportsPage::_set_table(std::string name, const std::vector<ColumnSpec>& columns, Rows rows) {
    // Another report brings other columns and a new table; the same report
    // again keeps the table, so only the rows that changed are touched.
    if (tree_.empty() || columns != tree_columns_) {
        rows_.reset();
        clear_children(interp, table_card_);
        tree_ = make_tree(interp, table_card_, columns, TABLE_ROWS);
        interp.call({tree_, "configure", "-style", "Report.Treeview"});
        fit_panes_when_idle();
        tree_columns_ = columns;
        rows_ = std::make_unique<TreeRows>(interp, tree_);
    }
    std::vector<TableRow> table;
    table.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        table.push_back({std::to_string(index), std::move(rows[index]), ""});
    }
    rows_->show(table);
    // As in a new table: nothing selected, the first rows and columns in view.
    rows_->clear_selection();
    interp.call({tree_, "xview", "moveto", 0});
    rows_->scroll_to(0);

    shown_ = ReportTable{std::move(name), currency, columns, {}};
    shown_->rows.reserve(table.size());
    for (TableRow& row : table) shown_->rows.push_back(std::move(row.cells));
}

void ReportsPage::show_chart(const ReportChart& chart) {
    std::vector<ChartSeries> series;
    for (const ReportSeries& shown : chart.series) {
        series.push_back({shown.name, shown.values, std::string(color(shown.color_key))});
    }
    chart_->set_data(chart.title, chart.labels, std::move(series), chart.kind);
}

// ---- export ----

struct ReportsPage::ExportFormat {
    const char* extension;
    const char* type_label;
    void (*write)(const std::filesystem::path& destination, const ReportTable& table);
};

void ReportsPage::_export() {
    export_to({".csv", "CSV файл", &write_report_csv});
}

void ReportsPage::_export_workbook() {
    export_to({".xlsx", "Excel файл", &write_report_workbook});
}

void ReportsPage::export_to(const ExportFormat& format) {
    if (!shown_) {
        tk::prompts().information(path(), "Няма данни", "Първо генерирайте справка.");
        return;
    }
    const std::string pattern = std::string("*") + format.extension;
    tk::FileDialogOptions options;
    options.title = "Експорт на справка";
    options.default_extension = format.extension;
    options.file_types = {{format.type_label, pattern}};
    // The day of the export, not the report's period.
    options.initial_file = "Справка-" + platform::local_date_compact() + format.extension;
    const std::optional<std::string> chosen = tk::prompts().save_file(path(), options);
    if (!chosen) return;
    try {
        format.write(platform::path_from_utf8(*chosen), *shown_);
    } catch (const FileWriteError& failure) {
        tk::prompts().error(path(), "Грешка", failure.what());
        return;
    }
    tk::prompts().information(path(), "Готово", "Справката е експортирана успешно.");
}

}  // namespace krestal
