#include "pages/reports_page.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

#include "platform/paths.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/csv.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

// The panes' requested heights, in the proportion of their weights.
constexpr int PANE_HEIGHT_UNIT = 60;

using tk::Obj;

constexpr const char* ALL = "Всички";
constexpr const char* PERIOD_TITLE = "Проверете периода";
constexpr int FILTERS_PADDING = 14;
constexpr int FILTERS_GAP = 8;  // after every control but the last of a row

using Rows = std::vector<std::vector<std::string>>;

const std::vector<ColumnSpec>& due_columns() {
    static const std::vector<ColumnSpec> columns = {
        {"date", "Падеж", 95, "center"},           {"type", "Вид", 100, "w"},
        {"name", "Контрагент/описание", 220, "w"}, {"number", "№/референция", 120, "w"},
        {"category", "Категория", 150, "w"},       {"total", "Общо", 120, "e"},
        {"remaining", "Остатък", 120, "e"},        {"status", "Статус", 120, "center"},
    };
    return columns;
}

const std::vector<ColumnSpec>& transaction_columns() {
    static const std::vector<ColumnSpec> columns = {
        {"date", "Дата", 95, "center"}, {"account", "Сметка/каса", 180, "w"},
        {"type", "Операция", 140, "w"}, {"description", "Свързано с/описание", 300, "w"},
        {"method", "Начин", 120, "w"},  {"amount", "Сума", 130, "e"},
    };
    return columns;
}

const std::vector<ColumnSpec>& account_columns() {
    static const std::vector<ColumnSpec> columns = {
        {"date", "Дата", 95, "center"},        {"type", "Операция", 150, "w"},
        {"description", "Описание", 320, "w"}, {"amount", "Движение", 135, "e"},
        {"balance", "Салдо", 135, "e"},
    };
    return columns;
}

const std::vector<ColumnSpec>& forecast_columns() {
    static const std::vector<ColumnSpec> columns = {
        {"date", "Дата", 95, "center"},
        {"incoming", "Очаквани входящи", 150, "e"},
        {"outgoing", "Очаквани изходящи", 150, "e"},
        {"net", "Нетен поток", 130, "e"},
        {"balance", "Прогнозна наличност", 165, "e"},
        {"status", "Сигнал", 100, "center"},
    };
    return columns;
}

Obj pad(int before, int after) {
    return Obj::list({before, after});
}

bool present(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::string first_present(const std::optional<std::string>& first,
                          const std::optional<std::string>& second) {
    return present(first) ? *first : or_dash(second);
}

std::string operation_label(std::int64_t transaction_type) {
    const std::string_view label = label_for(TX_LABELS, static_cast<int>(transaction_type));
    return label.empty() ? "Операция" : std::string(label);
}

// Charts take currency units.
double units(Minor amount) {
    return static_cast<double>(amount) / 100.0;
}

// A chart label: the date without its year.
std::string month_day(const std::string& date) {
    return date.substr(5, 5);
}

std::string compact_date(std::string date) {
    std::erase(date, '-');
    return date;
}

}  // namespace

ReportsPage::ReportsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                         PageHost& app)
    : BasePage(interp, parent, database, app),
      report_(std::make_unique<tk::Var>(interp, REPORTS.front())),
      item_type_(std::make_unique<tk::Var>(interp, ALL)),
      account_(std::make_unique<tk::Var>(interp, ALL)),
      account_choices_{{ALL, std::nullopt}} {
    title_block("Справки", "Филтрирани таблици и графики за планирани и реални парични потоци");
    build_filters();
    build_panes();
}

void ReportsPage::build_filters() {
    filters_ = path() + ".filters";
    interp.call({"ttk::frame", filters_, "-style", "Card.TFrame", "-padding", FILTERS_PADDING});
    interp.call({"pack", filters_, "-fill", "x", "-pady", pad(0, 12)});

    for (const char* heading : {"Справка", "От дата", "До дата", "Вид позиция", "Сметка/каса"}) {
        const std::string label = filters_ + ".heading" + std::to_string(filter_headings_.size());
        interp.call({"ttk::label", label, "-text", heading, "-style", "Surface.TLabel"});
        filter_headings_.push_back(label);
    }

    std::vector<Obj> reports;
    for (std::string_view report : REPORTS) reports.emplace_back(report);
    report_combo_ = filters_ + ".report";
    interp.call({"ttk::combobox", report_combo_, "-textvariable", report_->name(), "-values",
                 Obj::list(reports), "-state", "readonly", "-width", 25});
    interp.call({"bind", report_combo_, "<<ComboboxSelected>>",
                 interp.command_for(report_combo_, [this] { refresh(); })});

    // Computed once: the period stays where the user leaves it.
    const std::string today = today_iso();
    const std::vector<Obj> on_card = {"-style", "Surface.TFrame"};
    start_ = std::make_unique<DateEntry>(interp, filters_ + ".start", today.substr(0, 8) + "01", 12,
                                         on_card);
    end_ = std::make_unique<DateEntry>(interp, filters_ + ".end", add_days(today, 30), 12, on_card);

    std::vector<Obj> item_types = {ALL};
    for (const auto& [code, label] : ITEM_LABELS) item_types.emplace_back(label);
    item_type_combo_ = filters_ + ".item_type";
    interp.call({"ttk::combobox", item_type_combo_, "-textvariable", item_type_->name(), "-values",
                 Obj::list(item_types), "-state", "readonly", "-width", 16});

    account_combo_ = filters_ + ".account";
    interp.call({"ttk::combobox", account_combo_, "-textvariable", account_->name(), "-values",
                 Obj::list({ALL}), "-state", "readonly", "-width", 20});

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
                         "-sticky", "w", "-pady", pad(line == 0 ? 0 : 10, 0)});
        }
        interp.call({"grid", filter_controls_[index], "-row", 2 * line + 1, "-column", column,
                     "-sticky", "w", "-padx", pad(0, last_in_line ? 0 : FILTERS_GAP), "-pady",
                     pad(4, 0)});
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
    interp.call({"ttk::frame", table_card_, "-style", "Card.TFrame", "-padding", 12, "-height",
                 3 * PANE_HEIGHT_UNIT});
    interp.call({"pack", "propagate", table_card_, 0});
    interp.call({panes, "add", table_card_, "-weight", 3});

    const std::string chart_card = panes + ".chart_card";
    interp.call({"ttk::frame", chart_card, "-style", "Card.TFrame", "-padding", 12, "-height",
                 2 * PANE_HEIGHT_UNIT});
    interp.call({"pack", "propagate", chart_card, 0});
    interp.call({panes, "add", chart_card, "-weight", 2});
    chart_ = std::make_unique<SimpleChart>(interp, chart_card + ".chart",
                                           std::vector<Obj>{"-height", 250});
    interp.call({"pack", chart_->path(), "-fill", "both", "-expand", 1});
}

// ---- reload ----

void ReportsPage::refresh() {
    reload_accounts();
    try {
        const auto [start, end] = checked_period();
        show_report(start, end);
    } catch (const ValidationError& refused) {
        tk::prompts().error(path(), PERIOD_TITLE, refused.what());
    }
}

void ReportsPage::reload_accounts() {
    account_choices_.assign(1, {ALL, std::nullopt});
    std::vector<Obj> labels = {ALL};
    for (const AccountView& account : database.list_accounts()) {
        account_choices_.emplace_back(account.name, account.id);
        labels.emplace_back(account.name);
    }
    interp.call({account_combo_, "configure", "-values", Obj::list(labels)});
    const std::string chosen = account_->get();
    const bool offered = std::any_of(account_choices_.begin(), account_choices_.end(),
                                     [&](const auto& choice) { return choice.first == chosen; });
    if (!offered) account_->set(ALL);
}

std::optional<Id> ReportsPage::chosen_account() const {
    const std::string chosen = account_->get();
    for (const auto& [text, id] : account_choices_) {
        if (text == chosen) return id;
    }
    return std::nullopt;
}

std::pair<std::string, std::string> ReportsPage::checked_period() const {
    const std::string start = start_->get();
    const std::string end = end_->get();
    parse_iso_date(start);
    parse_iso_date(end);
    if (end < start) throw ValidationError("Крайната дата трябва да бъде след началната.");
    return {start, end};
}

void ReportsPage::show_report(const std::string& start, const std::string& end) {
    const std::string report = report_->get();
    if (report == REPORTS[0]) {
        _due_report(start, end);
    } else if (report == REPORTS[1]) {
        _transactions_report(DIRECTION_OUT, start, end);
    } else if (report == REPORTS[2]) {
        _transactions_report(DIRECTION_IN, start, end);
    } else if (report == REPORTS[3]) {
        _account_report(start, end);
    } else {
        _forecast_report(start, end);
    }
}

void ReportsPage::_set_table(const std::vector<ColumnSpec>& columns, Rows rows) {
    // Another report brings other columns and a new table; the same report
    // again keeps the table, so only the rows that changed are touched.
    if (tree_.empty() || columns != tree_columns_) {
        rows_.reset();
        clear_children(interp, table_card_);
        tree_ = make_tree(interp, table_card_, columns, 8);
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
    interp.call({tree_, "selection", "set", Obj::list({})});
    interp.call({tree_, "xview", "moveto", 0});
    interp.call({tree_, "yview", "moveto", 0});

    export_headings_.clear();
    for (const ColumnSpec& column : columns) export_headings_.push_back(column.heading);
    export_rows_.clear();
    export_rows_.reserve(table.size());
    for (TableRow& row : table) export_rows_.push_back(std::move(row.cells));
}

void ReportsPage::_due_report(const std::string& start, const std::string& end) {
    const int item_type = code_for(ITEM_LABELS, item_type_->get());
    const std::vector<CashItemView> items =
        database.due_items(start, end, item_type == 0 ? std::nullopt : std::optional(item_type));

    Rows rows;
    rows.reserve(items.size());
    // Per due date: what comes in and what goes out. A paid item's date stays
    // on the chart with empty bars.
    std::map<std::string, std::pair<Minor, Minor>> flows;
    for (const CashItemView& item : items) {
        rows.push_back({
            item.due_date,
            std::string(label_for(ITEM_LABELS, static_cast<int>(item.item_type))),
            item.display_name,
            or_dash(item.document_number),
            or_dash(item.category_name),
            format_money(item.gross_amount_minor, currency),
            format_money(item.remaining_minor, currency),
            item.status,
        });
        auto& [incoming, outgoing] = flows[item.due_date];
        (item.item_type == ITEM_SALE ? incoming : outgoing) += item.remaining_minor;
    }
    _set_table(due_columns(), std::move(rows));

    std::vector<std::string> labels;
    ChartSeries incoming{"Входящи", {}, std::string(color("success"))};
    ChartSeries outgoing{"Изходящи", {}, std::string(color("danger"))};
    for (const auto& [date, sums] : flows) {
        labels.push_back(month_day(date));
        incoming.values.push_back(units(sums.first));
        // Below the zero line.
        outgoing.values.push_back(units(-sums.second));
    }
    chart_->set_data("Падежиращи потоци (" + currency + ")", std::move(labels),
                     {std::move(incoming), std::move(outgoing)}, "bar");
}

void ReportsPage::_transactions_report(int direction, const std::string& start,
                                       const std::string& end) {
    const std::optional<Id> account = chosen_account();
    const std::vector<TransactionView> transactions = database.list_transactions(
        {.direction = direction, .account_id = account, .date_from = start, .date_to = end});

    Rows rows;
    rows.reserve(transactions.size());
    std::map<std::string, Minor> per_day;
    for (const TransactionView& transaction : transactions) {
        rows.push_back({
            transaction.transaction_date,
            transaction.account_name,
            operation_label(transaction.transaction_type),
            first_present(transaction.allocated_to, transaction.description),
            or_dash(transaction.payment_method),
            format_money(transaction.amount_minor, transaction.currency_code),
        });
        per_day[transaction.transaction_date] += transaction.amount_minor;
    }
    _set_table(transaction_columns(), std::move(rows));

    const bool incoming = direction == DIRECTION_IN;
    const std::string name = incoming ? "Постъпления" : "Плащания";
    std::vector<std::string> labels;
    ChartSeries series{name, {}, std::string(color(incoming ? "success" : "danger"))};
    for (const auto& [date, amount] : per_day) {
        labels.push_back(month_day(date));
        series.values.push_back(units(amount));
    }
    chart_->set_data(name + " (" + currency + ")", std::move(labels), {std::move(series)}, "bar");
}

void ReportsPage::_account_report(const std::string& start, const std::string& end) {
    const std::string chosen = account_->get();
    const std::optional<Id> account = chosen_account();
    if (!account) throw ValidationError("Изберете конкретна сметка или каса.");
    TransactionFilter filter;
    filter.account_id = account;
    filter.date_from = start;
    filter.date_to = end;
    const std::vector<TransactionView> transactions = database.list_transactions(filter);
    Minor balance = database.account_balance(*account, add_days(start, -1));

    Rows rows;
    rows.reserve(transactions.size());
    std::vector<std::string> labels;
    labels.reserve(transactions.size());
    ChartSeries series{"Салдо", {}, std::string(color("blue"))};
    series.values.reserve(transactions.size());
    // The store lists the newest first; the balance runs from the oldest.
    for (auto it = transactions.rbegin(); it != transactions.rend(); ++it) {
        const TransactionView& transaction = *it;
        const Minor movement = transaction.direction == DIRECTION_IN ? transaction.amount_minor
                                                                     : -transaction.amount_minor;
        balance += movement;
        rows.push_back({
            transaction.transaction_date,
            operation_label(transaction.transaction_type),
            first_present(transaction.description, transaction.allocated_to),
            format_money(movement, transaction.currency_code),
            format_money(balance, transaction.currency_code),
        });
        labels.push_back(month_day(transaction.transaction_date));
        series.values.push_back(units(balance));
    }
    _set_table(account_columns(), std::move(rows));
    chart_->set_data("Салдо по " + chosen + " (" + currency + ")", std::move(labels),
                     {std::move(series)}, "line");
}

void ReportsPage::_forecast_report(const std::string& start, const std::string& end) {
    const std::vector<ForecastDay> days = database.forecast(start, end);

    Rows rows;
    rows.reserve(days.size());
    std::vector<std::string> labels;
    labels.reserve(days.size());
    ChartSeries series{"Наличност", {}, std::string(color("teal"))};
    series.values.reserve(days.size());
    for (const ForecastDay& day : days) {
        rows.push_back({
            day.date,
            format_money(day.incoming_minor, currency),
            format_money(day.outgoing_minor, currency),
            format_money(day.net_minor, currency),
            format_money(day.projected_balance_minor, currency),
            day.projected_balance_minor < 0 ? "НЕДОСТИГ" : "",
        });
        labels.push_back(month_day(day.date));
        series.values.push_back(units(day.projected_balance_minor));
    }
    _set_table(forecast_columns(), std::move(rows));
    chart_->set_data("Прогнозна наличност (" + currency + ")", std::move(labels),
                     {std::move(series)}, "line");
}

// ---- export ----

void ReportsPage::_export() {
    if (export_headings_.empty()) {
        tk::prompts().information(path(), "Няма данни", "Първо генерирайте справка.");
        return;
    }
    tk::FileDialogOptions options;
    options.title = "Експорт на справка";
    options.default_extension = ".csv";
    options.file_types = {{"CSV файл", "*.csv"}};
    // The day of the export, not the report's period.
    options.initial_file = "Справка-" + compact_date(today_iso()) + ".csv";
    const std::optional<std::string> chosen = tk::prompts().save_file(path(), options);
    if (!chosen) return;
    try {
        write_csv_file(platform::path_from_utf8(*chosen), export_headings_, export_rows_);
    } catch (const CsvWriteError& failure) {
        tk::prompts().error(path(), "Грешка", failure.what());
        return;
    }
    tk::prompts().information(path(), "Готово", "Справката е експортирана успешно.");
}

}  // namespace krestal
