#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {

namespace {

constexpr int DASHBOARD_FORECAST_DAYS = 30;

bool is_incoming(const CashItemView& item) {
    return item.item_type == ITEM_SALE;
}

struct DayFlows {
    Minor incoming_minor = 0;
    Minor outgoing_minor = 0;
};

// Sums the open items per day they fall on, keyed by the day's text: items due
// before the first day fall on the first day, items due after the last are left out.
std::unordered_map<std::string, DayFlows> flows_by_day(const std::vector<CashItemView>& items,
                                                       const std::string& first_day,
                                                       const std::string& last_day) {
    std::unordered_map<std::string, DayFlows> flows;
    for (const CashItemView& item : items) {
        if (item.remaining_minor <= 0 || item.due_date > last_day) continue;
        const std::string& day = item.due_date < first_day ? first_day : item.due_date;
        DayFlows& sums = flows[day];
        if (is_incoming(item)) {
            sums.incoming_minor += item.remaining_minor;
        } else {
            sums.outgoing_minor += item.remaining_minor;
        }
    }
    return flows;
}

}  // namespace

std::vector<CashItemView> Database::due_items(std::string_view date_from, std::string_view date_to,
                                              std::optional<std::int64_t> item_type) const {
    std::vector<CashItemView> items = list_cash_items(item_type);
    std::erase_if(items, [&](const CashItemView& item) {
        return item.due_date < date_from || item.due_date > date_to;
    });
    return items;
}

std::vector<ForecastDay> Database::forecast(std::string_view date_from,
                                            std::string_view date_to) const {
    const std::chrono::sys_days first{parse_iso_date(date_from)};
    const std::chrono::sys_days last{parse_iso_date(date_to)};
    if (last < first) throw ValidationError("Крайната дата трябва да бъде след началната.");
    const std::string first_text = format_iso_date(std::chrono::year_month_day{first});
    const std::string last_text = format_iso_date(std::chrono::year_month_day{last});

    Minor balance = total_balance(first_text);
    const auto flows = flows_by_day(list_cash_items(), first_text, last_text);

    std::vector<ForecastDay> days;
    days.reserve(static_cast<std::size_t>((last - first).count()) + 1);
    for (std::chrono::sys_days day = first; day <= last; day += std::chrono::days{1}) {
        ForecastDay entry{.date = format_iso_date(std::chrono::year_month_day{day})};
        if (auto found = flows.find(entry.date); found != flows.end()) {
            entry.incoming_minor = found->second.incoming_minor;
            entry.outgoing_minor = found->second.outgoing_minor;
        }
        entry.net_minor = entry.incoming_minor - entry.outgoing_minor;
        balance += entry.net_minor;
        entry.projected_balance_minor = balance;
        days.push_back(std::move(entry));
    }
    return days;
}

DashboardStats Database::dashboard_stats() const {
    DashboardStats stats;
    for (const CashItemView& item : list_cash_items()) {
        const bool overdue = item.status == STATUS_OVERDUE;
        if (is_incoming(item)) {
            stats.receivables_minor += item.remaining_minor;
            if (overdue) stats.overdue_receivables_minor += item.remaining_minor;
        } else {
            stats.payables_minor += item.remaining_minor;
            if (overdue) stats.overdue_payables_minor += item.remaining_minor;
        }
    }

    const std::string today = today_iso();
    const std::vector<ForecastDay> days = forecast(today, add_days(today, DASHBOARD_FORECAST_DAYS));
    // min_element keeps the first of equal elements, so a tie goes to the earliest day.
    auto lowest = std::min_element(
        days.begin(), days.end(), [](const ForecastDay& left, const ForecastDay& right) {
            return left.projected_balance_minor < right.projected_balance_minor;
        });
    if (lowest != days.end()) stats.low_point = *lowest;

    stats.balance_minor = total_balance();
    return stats;
}

std::vector<CashItemView> Database::upcoming_items(std::size_t limit) const {
    std::vector<CashItemView> items = list_cash_items();
    std::erase_if(items, [](const CashItemView& item) { return item.remaining_minor <= 0; });
    std::sort(items.begin(), items.end(), [](const CashItemView& left, const CashItemView& right) {
        if (left.due_date != right.due_date) return left.due_date < right.due_date;
        return left.id < right.id;
    });
    if (items.size() > limit) items.resize(limit);
    return items;
}

}  // namespace krestal
