/*
 * Builds the five reports from the store, each as a table of formatted texts plus a chart. A
 * caller finds a definition by id and calls its build function with filters whose period has been
 * checked; the builder queries the database, adds one row per record and gathers chart values in
 * the same pass. Sums are kept in whole hundredths and become floating point only when handed to
 * the chart. The builders share the column layouts and small helpers below and keep no state
 * between calls.
 */
#include "models/reports.h"

#include <map>

#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/status.h"
#include "utils/text.h"

namespace krestal {

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr ColumnKind DATE = ColumnKind::date;
constexpr ColumnKind MONEY = ColumnKind::money;

// The cells that due_items pushes must follow this order, since rows carry no keys. The kind
// matters beyond display: the workbook export reads money and date cells back into numbers and
// dates.
const std::vector<ColumnSpec> DUE_COLUMNS = {
    {"date", "Падеж", 95, "center", DATE},     {"type", "Вид", 100, "w"},
    {"name", "Контрагент/описание", 220, "w"}, {"number", "№/референция", 120, "w"},
    {"category", "Категория", 150, "w"},       {"total", "Общо", 120, "e", MONEY},
    {"remaining", "Остатък", 120, "e", MONEY}, {"status", "Статус", 120, "center"},
};

// Shared by payments and receipts, which differ only in direction.
const std::vector<ColumnSpec> TRANSACTION_COLUMNS = {
    {"date", "Дата", 95, "center", DATE}, {"account", "Сметка/каса", 180, "w"},
    {"type", "Операция", 140, "w"},       {"description", "Свързано с/описание", 300, "w"},
    {"method", "Начин", 120, "w"},        {"amount", "Сума", 130, "e", MONEY},
};

const std::vector<ColumnSpec> ACCOUNT_COLUMNS = {
    {"date", "Дата", 95, "center", DATE},  {"type", "Операция", 150, "w"},
    {"description", "Описание", 320, "w"}, {"amount", "Движение", 135, "e", MONEY},
    {"balance", "Салдо", 135, "e", MONEY},
};

const std::vector<ColumnSpec> FORECAST_COLUMNS = {
    {"date", "Дата", 95, "center", DATE},
    {"incoming", "Очаквани входящи", 150, "e", MONEY},
    {"outgoing", "Очаквани изходящи", 150, "e", MONEY},
    {"planned", "В т.ч. регулярни", 140, "e", MONEY},
    {"net", "Нетен поток", 130, "e", MONEY},
    {"balance", "Прогнозна наличност", 165, "e", MONEY},
    {"status", "Сигнал", 100, "center"},
};

// The order of the arguments sets the preference: payments and receipts show what a transaction
// was allocated to before its description, account movements the other way round. With neither
// present the result is the dash.
std::string first_present(const std::optional<std::string>& first,
                          const std::optional<std::string>& second) {
    return has_text(first) ? *first : or_dash(second);
}

// Charts take currency units.
double units(Minor amount) {
    // 123456 becomes 1234.56. Use it for drawing only; adding up such values would collect
    // rounding errors.
    return static_cast<double>(amount) / 100.0;
}

// A chart label: the date without its year.
std::string month_day(const std::string& date) {
    // "2026-03-15" gives "03-15". It counts on the year-month-day form, and substr throws on a
    // text shorter than five characters. Equal days of different years get equal labels.
    return date.substr(5, 5);
}

std::string in_currency(const std::string& title, const std::string& currency) {
    return title + " (" + currency + ")";
}

Report due_items(const Database& database, const ReportFilters& filters) {
    // The item type goes to the store as it is, so an absent one leaves the list unrestricted by
    // type.
    const std::vector<CashItemView> items =
        database.due_items(filters.start, filters.end, filters.item_type);
    Report report{.columns = DUE_COLUMNS, .rows = {}, .chart = {}};
    report.rows.reserve(items.size());
    // Per due date: what comes in and what goes out. A paid item's date stays
    // on the chart with empty bars.
    std::map<std::string, std::pair<Minor, Minor>> flows;
    for (const CashItemView& item : items) {
        report.rows.push_back({
            item.due_date,
            std::string(label_for(ITEM_LABELS, item.item_type)),
            item.display_name,
            or_dash(item.document_number),
            or_dash(item.category_name),
            format_money(item.gross_amount_minor, filters.currency),
            format_money(item.remaining_minor, filters.currency),
            item.status,
        });
        // The first use of a date creates a pair of zeros. The binding is a reference, so the
        // addition below changes the sums held in the map.
        auto& [incoming, outgoing] = flows[item.due_date];
        // The chart adds up what is still open, not the full amount: an item of 1000,00 with
        // 400,00 remaining adds 400,00.
        add_to(item_direction(item.item_type) == DIRECTION_IN ? incoming : outgoing,
               item.remaining_minor);
    }

    ReportSeries incoming{"Входящи", {}, "success"};
    ReportSeries outgoing{"Изходящи", {}, "danger"};
    report.chart = {in_currency("Падежиращи потоци", filters.currency), {}, {}, "bar"};
    // The map is sorted by date text, which for ISO dates is the order of time, so the bars run
    // from the earliest date whatever order the items came in.
    for (const auto& [date, sums] : flows) {
        report.chart.labels.push_back(month_day(date));
        // Both series get a value for every date, zero included, because values are matched to
        // labels by position. A date with 500,00 in and 200,00 out gives 500 and -200.
        incoming.values.push_back(units(sums.first));
        // Below the zero line.
        outgoing.values.push_back(units(-sums.second));
    }
    report.chart.series = {std::move(incoming), std::move(outgoing)};
    return report;
}

// Common body of the payments and receipts reports. Rows keep the store's order, newest first,
// while the chart adds up the transactions of each day and runs from the oldest.
Report transactions(Direction direction, const Database& database, const ReportFilters& filters) {
    const std::vector<TransactionView> transactions =
        database.list_transactions({.direction = direction,
                                    .account_id = filters.account_id,
                                    .date_from = filters.start,
                                    .date_to = filters.end});
    Report report{.columns = TRANSACTION_COLUMNS, .rows = {}, .chart = {}};
    report.rows.reserve(transactions.size());
    std::map<std::string, Minor> per_day;
    for (const TransactionView& transaction : transactions) {
        report.rows.push_back({
            transaction.transaction_date,
            transaction.account_name,
            std::string(operation_label(transaction.transaction_type)),
            first_present(transaction.allocated_to, transaction.description),
            or_dash(transaction.payment_method),
            format_money(transaction.amount_minor, transaction.currency_code),
        });
        // A day's sum starts at zero on first use, so two transactions of 100,00 and 50,00 on one
        // date make a single bar of 150. Days without transactions get no bar.
        add_to(per_day[transaction.transaction_date], transaction.amount_minor);
    }

    const bool incoming = direction == DIRECTION_IN;
    const std::string name = incoming ? "Постъпления" : "Плащания";
    ReportSeries series{name, {}, incoming ? "success" : "danger"};
    report.chart = {in_currency(name, filters.currency), {}, {}, "bar"};
    for (const auto& [date, amount] : per_day) {
        report.chart.labels.push_back(month_day(date));
        series.values.push_back(units(amount));
    }
    report.chart.series = {std::move(series)};
    return report;
}

// Like receipts below, it fixes the direction so that the function fits the build pointer of
// ReportDefinition.
Report payments(const Database& database, const ReportFilters& filters) {
    return transactions(DIRECTION_OUT, database, filters);
}

Report receipts(const Database& database, const ReportFilters& filters) {
    return transactions(DIRECTION_IN, database, filters);
}

Report account_movements(const Database& database, const ReportFilters& filters) {
    // A running balance belongs to one account, so this report refuses the absent account that the
    // others accept. The check also has to come before account_id is dereferenced below.
    if (!filters.account_id) throw ValidationError("Изберете конкретна сметка или каса.");
    // Unlike in transactions, no direction is set: the balance needs the movements both ways.
    TransactionFilter filter;
    filter.account_id = filters.account_id;
    filter.date_from = filters.start;
    filter.date_to = filters.end;
    const std::vector<TransactionView> transactions = database.list_transactions(filter);
    // The opening balance is taken as of the day before the period, so movements on the first day
    // are not counted twice. A period from 2026-03-01 opens with the balance of 2026-02-28.
    Minor balance = database.account_balance(*filters.account_id, add_days(filters.start, -1));

    Report report{.columns = ACCOUNT_COLUMNS, .rows = {}, .chart = {}};
    report.rows.reserve(transactions.size());
    report.chart = {
        in_currency("Салдо по " + filters.account_name, filters.currency), {}, {}, "line"};
    report.chart.labels.reserve(transactions.size());
    ReportSeries series{"Салдо", {}, "blue"};
    series.values.reserve(transactions.size());
    // The store lists the newest first; the balance runs from the oldest.
    for (auto it = transactions.rbegin(); it != transactions.rend(); ++it) {
        const TransactionView& transaction = *it;
        const Minor movement = signed_movement(transaction);
        // Added before the row is written, so each row shows the balance after its own movement:
        // an opening 1000,00 followed by -250,00 and 50,00 shows 750,00 and 800,00.
        add_to(balance, movement);
        report.rows.push_back({
            transaction.transaction_date,
            std::string(operation_label(transaction.transaction_type)),
            first_present(transaction.description, transaction.allocated_to),
            format_money(movement, transaction.currency_code),
            format_money(balance, transaction.currency_code),
        });
        // One point per transaction, not per day, so a date with several transactions repeats its
        // label.
        report.chart.labels.push_back(month_day(transaction.transaction_date));
        series.values.push_back(units(balance));
    }
    report.chart.series = {std::move(series)};
    return report;
}

Report forecast(const Database& database, const ReportFilters& filters) {
    const std::vector<ForecastDay> days = database.forecast(filters.start, filters.end);

    Report report{.columns = FORECAST_COLUMNS, .rows = {}, .chart = {}};
    report.rows.reserve(days.size());
    report.chart = {in_currency("Прогнозна наличност", filters.currency), {}, {}, "line"};
    report.chart.labels.reserve(days.size());
    ReportSeries series{"Наличност", {}, "teal"};
    series.values.reserve(days.size());
    for (const ForecastDay& day : days) {
        // The planned column is one signed figure, planned incoming less planned outgoing: 300,00
        // against 450,00 shows -150,00. The warning in the last column needs a balance below zero;
        // exactly zero leaves it empty.
        report.rows.push_back({
            day.date,
            format_money(day.incoming_minor, filters.currency),
            format_money(day.outgoing_minor, filters.currency),
            format_money(difference_of(day.planned_incoming_minor, day.planned_outgoing_minor),
                         filters.currency),
            format_money(day.net_minor, filters.currency),
            format_money(day.projected_balance_minor, filters.currency),
            day.projected_balance_minor < 0 ? "НЕДОСТИГ" : "",
        });
        report.chart.labels.push_back(month_day(day.date));
        series.values.push_back(units(day.projected_balance_minor));
    }
    report.chart.series = {std::move(series)};
    return report;
}

}  // namespace

// A new report needs a ReportId, an entry here and a larger array size in both declaration and
// definition. The first entry is also what report_definition falls back to.
const std::array<ReportDefinition, 5> REPORTS = {{
    {ReportId::due_items, "Падежиращи позиции", &due_items},
    {ReportId::payments, "Извършени плащания", &payments},
    {ReportId::receipts, "Получени постъпления", &receipts},
    {ReportId::account_movements, "Движение по сметка", &account_movements},
    {ReportId::forecast, "Ликвидна прогноза", &forecast},
}};

// Searches by id, so the entries need not follow the enum's order. An id without an entry gets the
// first report instead of an error.
const ReportDefinition& report_definition(ReportId id) {
    for (const ReportDefinition& definition : REPORTS) {
        if (definition.id == id) return definition;
    }
    return REPORTS.front();
}

std::pair<std::string, std::string> checked_period(const std::string& start,
                                                   const std::string& end) {
    // Called only for the exception on a bad date; the parsed values are dropped. Both calls must
    // come before the comparison, which is sound only for well-formed dates.
    parse_iso_date(start);
    parse_iso_date(end);
    // ISO dates compare as text the way they do in time: "2026-02-10" is less than "2026-10-02".
    // Equal dates pass and make a period of one day.
    if (end < start) throw ValidationError("Крайната дата трябва да бъде след началната.");
    return {start, end};
}

}  // namespace krestal
