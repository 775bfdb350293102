#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "db/database_access.h"
#include "db/item_query.h"
#include "db/recurring_occurrences.h"
#include "db/signed_amounts.h"
#include "db/sql_values.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/status.h"

namespace krestal {

namespace {

constexpr int DASHBOARD_FORECAST_DAYS = 30;

bool is_incoming(ItemType item_type) {
    return item_direction(item_type) == DIRECTION_IN;
}

struct Balances {
    Minor total_minor = 0;  // every booking, future-dated ones included
    Minor as_of_minor = 0;  // bookings dated on or before the given day
};

// Both balances from one scan of the transactions.
Balances read_balances(SQLite::Database& connection, const std::string& as_of) {
    static const std::string BALANCES =
        "SELECT COALESCE(SUM(signed_minor), 0), "
        "COALESCE(SUM(CASE WHEN transaction_date <= ?1 THEN signed_minor END), 0) "
        "FROM (SELECT transaction_date, " +
        signed_amount("base_amount_minor") + " AS signed_minor FROM cash_transactions)";
    SQLite::Statement query(connection, BALANCES);
    query.bind(1, as_of);
    query.executeStep();
    return Balances{.total_minor = query.getColumn(0).getInt64(),
                    .as_of_minor = query.getColumn(1).getInt64()};
}

// A non-cancelled item as the figures see it.
struct ItemAmount {
    Id id = 0;
    ItemType item_type{};
    std::string due_date;
    Minor paid_minor = 0;
    Minor remaining_minor = 0;
};

// Visits every open item (neither cancelled nor fully paid) with its paid and
// remaining amounts, through the index that holds the open items alone: the
// figures count nothing of a settled item.
template <class Visit>
void for_each_open_item(SQLite::Database& connection, Visit&& visit) {
    SQLite::Statement scan(connection,
                           "SELECT id, item_type, due_date, gross_amount_minor, paid_minor "
                           "FROM cash_items INDEXED BY ix_cash_items_open "
                           "WHERE is_cancelled = 0 AND gross_amount_minor > paid_minor");
    ItemAmount item;
    while (scan.executeStep()) {
        item.id = scan.getColumn(0).getInt64();
        item.item_type = code_of<ItemType>(scan.getColumn(1));
        item.due_date.assign(scan.getColumn(2).getText(), scan.getColumn(2).getBytes());
        item.paid_minor = scan.getColumn(4).getInt64();
        item.remaining_minor = scan.getColumn(3).getInt64() - item.paid_minor;
        visit(item);
    }
}

// The projection over a window of days: each open item's remaining amount on
// its due day, items due before the window on its first day, items due after
// it left out; and the bookings dated inside the window after its first day,
// each on its own day.
class Projection {
  public:
    Projection(std::chrono::sys_days first, std::chrono::sys_days last) {
        for (std::chrono::sys_days day = first; day <= last; day += std::chrono::days{1}) {
            days_.push_back(ForecastDay{.date = format_iso_date(std::chrono::year_month_day{day})});
        }
    }

    void add(const ItemAmount& item) {
        if (item.remaining_minor <= 0) return;
        // What fell due before the window is still to come: on its first day.
        const std::string& date = std::max(item.due_date, first_date());
        add_flow(date, item_direction(item.item_type), item.remaining_minor);
    }

    // A recurring obligation not yet booked is a flow like an open item's,
    // counted also in the day's planned sums.
    void add(const PendingOccurrence& occurrence) {
        const std::string& date = std::max(occurrence.due_date, first_date());
        ForecastDay* day = day_of(date);
        if (day == nullptr) return;
        const bool incoming = item_direction(occurrence.item_type) == DIRECTION_IN;
        add_to(incoming ? day->incoming_minor : day->outgoing_minor, occurrence.gross_amount_minor);
        add_to(incoming ? day->planned_incoming_minor : day->planned_outgoing_minor,
               occurrence.gross_amount_minor);
    }

    // Money booked on a day of the window: in adds to its incoming sum, out to
    // its outgoing sum. A day outside the window, or a stored text that is no
    // calendar day, falls on no day.
    void add_flow(const std::string& date, Direction direction, Minor amount) {
        ForecastDay* day = day_of(date);
        if (day == nullptr) return;
        add_to(direction == DIRECTION_IN ? day->incoming_minor : day->outgoing_minor, amount);
    }

    // The days with their running balance from the opening balance on.
    std::vector<ForecastDay> days(Minor opening_minor) && {
        Minor balance = opening_minor;
        for (ForecastDay& day : days_) {
            day.net_minor = difference_of(day.incoming_minor, day.outgoing_minor);
            add_to(balance, day.net_minor);
            day.projected_balance_minor = balance;
        }
        return std::move(days_);
    }

    const std::string& first_date() const { return days_.front().date; }
    const std::string& last_date() const { return days_.back().date; }

  private:
    ForecastDay* day_of(const std::string& date) {
        if (date > last_date()) return nullptr;
        auto day = std::lower_bound(days_.begin(), days_.end(), date,
                                    [](const ForecastDay& entry, const std::string& wanted) {
                                        return entry.date < wanted;
                                    });
        if (day == days_.end() || day->date != date) return nullptr;
        return &*day;
    }

    std::vector<ForecastDay> days_;
};

// The obligations not yet booked that fall due inside the window or before
// it, added to the projection; returns them.
std::vector<PendingOccurrence> add_pending_occurrences(SQLite::Database& connection,
                                                       Projection& projection) {
    std::vector<PendingOccurrence> pending =
        pending_occurrences_on(connection, projection.last_date());
    for (const PendingOccurrence& occurrence : pending) projection.add(occurrence);
    return pending;
}

// The bookings dated after the window's first day and up to its last, as
// flows of their days. The two legs of a transfer are left out: they do not
// change the total.
void add_bookings(SQLite::Database& connection, Projection& projection) {
    SQLite::Statement query(connection,
                            "SELECT transaction_date, direction, base_amount_minor "
                            "FROM cash_transactions WHERE transaction_date > ?1 "
                            "AND transaction_date <= ?2 AND transaction_type <> ?3");
    query.bind(1, projection.first_date());
    query.bind(2, projection.last_date());
    query.bind(3, stored(TX_TRANSFER));
    while (query.executeStep()) {
        projection.add_flow(query.getColumn(0).getString(), code_of<Direction>(query.getColumn(1)),
                            query.getColumn(2).getInt64());
    }
}

// The first `limit` open items by due date and then id, kept while the items
// stream past, so only those few are read in full afterwards.
class FirstOpenItems {
  public:
    explicit FirstOpenItems(std::size_t limit)
        : limit_(limit),
          // Trimming back to the limit whenever twice as many are held keeps
          // the work proportional to the items, also for a large limit.
          trim_at_(limit < MAX_HELD / 2 ? 2 * std::max<std::size_t>(limit, 32) : MAX_HELD) {}

    void offer(const ItemAmount& item) {
        if (item.remaining_minor <= 0 || limit_ == 0) return;
        keys_.push_back(Key{item.due_date, item.id});
        if (keys_.size() >= trim_at_) keep_first(limit_);
    }

    // The items kept, with their status on `today`.
    std::vector<CashItemView> read(SQLite::Database& connection, std::string_view today) {
        keep_first(limit_);
        if (keys_.empty()) return {};
        std::string ids = "[";
        for (const Key& key : keys_) {
            if (ids.size() > 1) ids += ',';
            ids += std::to_string(key.id);
        }
        ids += ']';
        // One bound JSON list of ids, however many were asked for.
        SQLite::Statement query(connection,
                                item_query::sql({"ci.id IN (SELECT value FROM json_each(:ids))"}));
        query.bind(":ids", ids);
        return item_query::read_views(connection, query, today, item_query::Order::due_then_oldest);
    }

  private:
    static constexpr std::size_t MAX_HELD = static_cast<std::size_t>(-1);

    struct Key {
        std::string due_date;
        Id id = 0;
        bool operator<(const Key& other) const {
            if (due_date != other.due_date) return due_date < other.due_date;
            return id < other.id;
        }
    };

    void keep_first(std::size_t count) {
        if (keys_.size() > count) {
            std::nth_element(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(count),
                             keys_.end());
            keys_.resize(count);
        }
    }

    std::size_t limit_;
    std::size_t trim_at_;
    std::vector<Key> keys_;
};

class ItemSums {
  public:
    explicit ItemSums(std::string today) : today_(std::move(today)) {}

    void add(const ItemAmount& item) {
        const bool overdue = status_for_item(
                                 ItemStatusInput{
                                     .remaining_minor = item.remaining_minor,
                                     .paid_minor = item.paid_minor,
                                     .due_date = item.due_date,
                                     .is_cancelled = false,
                                 },
                                 today_) == STATUS_OVERDUE;
        if (is_incoming(item.item_type)) {
            add_to(stats_.receivables_minor, item.remaining_minor);
            if (overdue) add_to(stats_.overdue_receivables_minor, item.remaining_minor);
        } else {
            add_to(stats_.payables_minor, item.remaining_minor);
            if (overdue) add_to(stats_.overdue_payables_minor, item.remaining_minor);
        }
    }

    DashboardStats stats() const { return stats_; }

  private:
    std::string today_;
    DashboardStats stats_;
};

// The first day with the lowest projected balance.
std::optional<ForecastDay> low_point_of(const std::vector<ForecastDay>& days) {
    // min_element keeps the first of equal elements, so a tie goes to the earliest day.
    auto lowest = std::min_element(
        days.begin(), days.end(), [](const ForecastDay& left, const ForecastDay& right) {
            return left.projected_balance_minor < right.projected_balance_minor;
        });
    if (lowest == days.end()) return std::nullopt;
    return *lowest;
}

}  // namespace

std::vector<CashItemView> Database::due_items(std::string_view date_from, std::string_view date_to,
                                              std::optional<ItemType> item_type) const {
    item_query::ItemFilter filter;
    filter.item_type = item_type;
    filter.due_from = std::string(date_from);
    filter.due_to = std::string(date_to);
    const std::string day = today();
    return read_snapshot(
        [&](SQLite::Database& connection) { return item_query::list(connection, filter, day); });
}

std::vector<ForecastDay> Database::forecast(std::string_view date_from,
                                            std::string_view date_to) const {
    const std::chrono::sys_days first{parse_iso_date(date_from)};
    const std::chrono::sys_days last{parse_iso_date(date_to)};
    if (last < first) throw ValidationError("Крайната дата трябва да бъде след началната.");
    return read_snapshot([&](SQLite::Database& connection) {
        Projection projection(first, last);
        const Minor opening = read_balances(connection, projection.first_date()).as_of_minor;
        add_bookings(connection, projection);
        for_each_open_item(connection, [&](const ItemAmount& item) { projection.add(item); });
        add_pending_occurrences(connection, projection);
        return std::move(projection).days(opening);
    });
}

DashboardOverview Database::dashboard_overview(std::size_t upcoming_limit) const {
    const std::string day = today();
    const std::chrono::sys_days first{parse_iso_date(day)};
    const std::chrono::sys_days last = first + std::chrono::days{DASHBOARD_FORECAST_DAYS};
    return read_snapshot([&](SQLite::Database& connection) {
        const Balances balances = read_balances(connection, day);
        ItemSums sums(day);
        Projection projection(first, last);
        add_bookings(connection, projection);
        FirstOpenItems first_open(upcoming_limit);
        for_each_open_item(connection, [&](const ItemAmount& item) {
            sums.add(item);
            projection.add(item);
            first_open.offer(item);
        });
        std::vector<PendingOccurrence> planned = add_pending_occurrences(connection, projection);

        DashboardOverview overview;
        overview.forecast = std::move(projection).days(balances.as_of_minor);
        overview.stats = sums.stats();
        overview.stats.balance_minor = balances.total_minor;
        overview.stats.low_point = low_point_of(overview.forecast);
        overview.upcoming = first_open.read(connection, day);
        overview.planned = std::move(planned);
        return overview;
    });
}

DashboardStats Database::dashboard_stats() const {
    return dashboard_overview(0).stats;
}

std::vector<CashItemView> Database::upcoming_items(std::size_t limit) const {
    const std::string day = today();
    return read_snapshot([&](SQLite::Database& connection) {
        FirstOpenItems first_open(limit);
        for_each_open_item(connection, [&](const ItemAmount& item) { first_open.offer(item); });
        return first_open.read(connection, day);
    });
}

}  // namespace krestal
