/*
 * Checks the dashboard's stats, thirty-day forecast and upcoming items against the same figures
 * worked out independently from the item list, the bookings and the balances. The fixture builds
 * one reproducible business, expected_from_lists turns it into an Expected, and the comparison
 * helpers set that beside what the database returns. One test reads everything through a single
 * call, another through the separate operations, and the last compares the due items with the item
 * list filtered by date. The expected figures describe the store at the moment they are read, so
 * all bookings have to be made before that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal {
namespace {

using testing::TestDatabase;

constexpr Id VAT_NONE = 1;  // the seeded "Без ДДС", so gross equals net
// The last day is included, so the window holds 31 entries, day 0 to day 30.
constexpr int WINDOW_DAYS = 30;

// Days counted from the store's today.
std::string day(int offset) {
    // Counts from the fixed test date and not from the clock, so every run works with the same
    // dates.
    return add_days(testing::TEST_TODAY, offset);
}

// What the dashboard must show, worked out the long way from the item list,
// the bookings and the balances, exactly as the figures are defined: every
// reading of the items starts again from list_cash_items.
struct Expected {
    DashboardStats stats;
    std::vector<ForecastDay> forecast;
    // Ids alone, in the order in which the items must be shown.
    std::vector<Id> upcoming;
};

// One pass over the items gives the totals, the flows of each day and the open items; the later
// bookings then join the flows, and a walk over the days carries the running balance. The limit
// shortens only the upcoming ids and has no effect on the stats or the forecast.
Expected expected_from_lists(const Database& database, std::size_t upcoming_limit) {
    const std::vector<CashItemView> items = database.list_cash_items();
    const std::string first = day(0);
    const std::string last = day(WINDOW_DAYS);
    Expected expected;
    // A day nobody has touched gets a pair of zeros when operator[] first asks for it, so the walk
    // over the days needs no lookup test.
    std::map<std::string, std::pair<Minor, Minor>> flows;  // day: incoming, outgoing
    // The pointers lead into items, which is const and lives until the function returns.
    std::vector<const CashItemView*> open;
    for (const CashItemView& item : items) {
        // Purchases and expenses both count as payables; a sale alone is a receivable.
        const bool sale = item.item_type == ITEM_SALE;
        const bool overdue = item.status == STATUS_OVERDUE;
        (sale ? expected.stats.receivables_minor : expected.stats.payables_minor) +=
            item.remaining_minor;
        if (overdue) {
            (sale ? expected.stats.overdue_receivables_minor
                  : expected.stats.overdue_payables_minor) += item.remaining_minor;
        }
        if (item.remaining_minor <= 0) continue;
        open.push_back(&item);
        // Tested after the item has joined the open ones, because the upcoming list has no last
        // day: an item due on day 31 can still be upcoming but moves no day of the forecast.
        if (item.due_date > last) continue;
        // ISO dates compare as text in calendar order, so max moves whatever was due before today
        // onto today: an item due on day -40 becomes a flow of day 0.
        auto& [incoming, outgoing] = flows[std::max(item.due_date, first)];
        (sale ? incoming : outgoing) += item.remaining_minor;
    }
    // Bookings after the first day are flows of their own days; a transfer's
    // two legs change no total.
    const std::vector<TransactionView> bookings =
        database.list_transactions({.direction = std::nullopt,
                                    .account_id = std::nullopt,
                                    .date_from = day(1),
                                    .date_to = last});
    for (const TransactionView& booking : bookings) {
        if (booking.transaction_type == TX_TRANSFER) continue;
        auto& [incoming, outgoing] = flows[booking.transaction_date];
        (booking.direction == DIRECTION_IN ? incoming : outgoing) += booking.base_amount_minor;
    }
    // This balance already holds the bookings dated up to and including today, which is why the
    // listing above begins at day(1). Beginning it at day(0) would count today's bookings twice.
    Minor balance = database.total_balance(first);
    for (int offset = 0; offset <= WINDOW_DAYS; ++offset) {
        ForecastDay entry{.date = day(offset)};
        entry.incoming_minor = flows[entry.date].first;
        entry.outgoing_minor = flows[entry.date].second;
        entry.net_minor = entry.incoming_minor - entry.outgoing_minor;
        balance += entry.net_minor;
        entry.projected_balance_minor = balance;
        // The strict comparison keeps the earliest day when several share the lowest balance.
        if (!expected.stats.low_point ||
            balance < expected.stats.low_point->projected_balance_minor) {
            expected.stats.low_point = entry;
        }
        expected.forecast.push_back(entry);
    }
    // Without a date the balance takes in bookings dated ahead as well, so it can differ from the
    // opening balance of the forecast.
    expected.stats.balance_minor = database.total_balance();
    // Ids are unique, so the tie-break leaves no two items equal and the result does not depend on
    // std::sort being unstable.
    std::sort(open.begin(), open.end(), [](const CashItemView* left, const CashItemView* right) {
        return left->due_date != right->due_date ? left->due_date < right->due_date
                                                 : left->id < right->id;
    });
    for (std::size_t index = 0; index < open.size() && index < upcoming_limit; ++index) {
        expected.upcoming.push_back(open[index]->id);
    }
    return expected;
}

// The expected date is added to each amount's message, since the callers compare many days in a
// loop.
void expect_same_day(const ForecastDay& actual, const ForecastDay& expected) {
    EXPECT_EQ(actual.date, expected.date);
    EXPECT_EQ(actual.incoming_minor, expected.incoming_minor) << expected.date;
    EXPECT_EQ(actual.outgoing_minor, expected.outgoing_minor) << expected.date;
    EXPECT_EQ(actual.net_minor, expected.net_minor) << expected.date;
    EXPECT_EQ(actual.projected_balance_minor, expected.projected_balance_minor) << expected.date;
}

void expect_same_stats(const DashboardStats& actual, const DashboardStats& expected) {
    EXPECT_EQ(actual.balance_minor, expected.balance_minor);
    EXPECT_EQ(actual.receivables_minor, expected.receivables_minor);
    EXPECT_EQ(actual.payables_minor, expected.payables_minor);
    EXPECT_EQ(actual.overdue_receivables_minor, expected.overdue_receivables_minor);
    EXPECT_EQ(actual.overdue_payables_minor, expected.overdue_payables_minor);
    // Guards the dereference below. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_TRUE(actual.low_point.has_value());
    expect_same_day(*actual.low_point, *expected.low_point);
}

std::vector<Id> ids_of(const std::vector<CashItemView>& items) {
    std::vector<Id> ids;
    for (const CashItemView& item : items) ids.push_back(item.id);
    return ids;
}

// A business that touches every rule of the figures: items of the three kinds
// due from six weeks ago to six weeks ahead (the first and the last day of the
// window among them, and the day after it), unpaid, partly paid, fully paid and
// cancelled ones, and bookings dated in the past, today and in the future.
class DashboardOverviewTest : public ::testing::Test {
  protected:
    DashboardOverviewTest() {
        bank_ = db().save_account("Банка", ACCOUNT_BANK);
        // The three adjustments fall before, inside and after the window. The first is part of the
        // opening balance, the second is a flow of day 3, and the third lowers the undated balance
        // without touching the forecast.
        db().create_adjustment({day(-60), bank_, 5'000'000, true, "", true});
        db().create_adjustment({day(3), bank_, 700'000, true, "", false});
        db().create_adjustment({day(45), bank_, 90'000, false, "", false});

        // A fixed walk through the cases, so every run builds the same business.
        std::uint32_t state = 20261215;
        // A linear congruential generator that relies on unsigned arithmetic wrapping around. The
        // lowest bits of such a sequence repeat quickly, so the shift drops them before the
        // remainder is taken.
        auto next = [&state](std::uint32_t bound) {
            state = state * 1'103'515'245u + 12'345u;
            return (state >> 8) % bound;
        };
        const int fixed_dues[] = {-40, -1, 0, 0, 1, 29, WINDOW_DAYS, WINDOW_DAYS + 1, 44};
        for (int index = 0; index < 90; ++index) {
            const auto type = static_cast<ItemType>(next(3) + 1);
            // The cast comes before the subtraction, because an unsigned result would wrap below
            // zero. The range is -42 to 43.
            const int due = index < 9 ? fixed_dues[index] : static_cast<int>(next(86)) - 42;
            const Minor amount = 1'000 + static_cast<Minor>(next(400'000));
            const Id item = add_item(type, amount, due, index);
            switch (next(6)) {
                case 0:
                    settle(item, type, amount);  // fully paid
                    break;
                case 1:
                    // Amounts start at 1'000, so this stays below the whole: 1'000 gives 334 paid
                    // and 666 left.
                    settle(item, type, amount / 3 + 1);  // partly paid
                    break;
                case 2:
                    db().cancel_cash_item(item);
                    break;
                default:
                    break;  // open and unpaid
            }
        }
    }

    Database& db() { return fixture_.db(); }

    // The names repeat every seven items, so counterparties are shared between items, and an
    // expense is saved without one.
    Id add_item(ItemType type, Minor amount, int due, int index) {
        CashItemInput input;
        input.item_type = type;
        if (type != ITEM_EXPENSE) input.counterparty_name = "Фирма " + std::to_string(index % 7);
        input.description = "Позиция " + std::to_string(index);
        input.document_date = day(due - 20);
        input.net_amount_minor = amount;
        input.vat_rate_id = VAT_NONE;
        input.due_date = day(due);
        return db().add_cash_item(input);
    }

    // Dated two days ago, so the payment belongs to the opening balance and is never a flow of the
    // window; what it changes in the forecast is the item's remaining amount.
    void settle(Id item, ItemType type, Minor amount) {
        db().create_settlement(
            {type == ITEM_SALE, day(-2), bank_, std::nullopt, {{item, amount}}, ""});
    }

    TestDatabase fixture_;
    Id bank_ = 0;
};

TEST_F(DashboardOverviewTest, OneReadEqualsTheFiguresWorkedOutFromTheLists) {
    const Expected expected = expected_from_lists(db(), 12);
    // The business has what this test is about.
    ASSERT_GT(expected.stats.overdue_receivables_minor + expected.stats.overdue_payables_minor, 0);
    // An empty or small store could match by accident. A full list of twelve also shows that the
    // limit really cuts something off or is exactly met.
    ASSERT_EQ(expected.upcoming.size(), 12u);

    const DashboardOverview overview = db().dashboard_overview();
    expect_same_stats(overview.stats, expected.stats);
    ASSERT_EQ(overview.forecast.size(), expected.forecast.size());
    for (std::size_t index = 0; index < expected.forecast.size(); ++index) {
        expect_same_day(overview.forecast[index], expected.forecast[index]);
    }
    EXPECT_EQ(ids_of(overview.upcoming), expected.upcoming);
    // The comparison of ids says nothing about the other columns, so each row is also held against
    // the same item read alone.
    for (const CashItemView& item : overview.upcoming) {
        const std::optional<CashItemView> alone = db().get_cash_item(item.id);
        ASSERT_TRUE(alone.has_value());
        EXPECT_EQ(item.remaining_minor, alone->remaining_minor);
        EXPECT_EQ(item.status, alone->status);
        EXPECT_EQ(item.display_name, alone->display_name);
    }
}

TEST_F(DashboardOverviewTest, TheSeparateOperationsGiveTheSameFigures) {
    const Expected expected = expected_from_lists(db(), 12);
    expect_same_stats(db().dashboard_stats(), expected.stats);

    const std::vector<ForecastDay> days = db().forecast(day(0), day(WINDOW_DAYS));
    ASSERT_EQ(days.size(), expected.forecast.size());
    for (std::size_t index = 0; index < days.size(); ++index) {
        expect_same_day(days[index], expected.forecast[index]);
    }
    // Zero must give an empty list, and 1000 exceeds the 90 items of the fixture, so it must give
    // all the open ones.
    for (std::size_t limit :
         {std::size_t{0}, std::size_t{1}, std::size_t{12}, std::size_t{40}, std::size_t{1000}}) {
        EXPECT_EQ(ids_of(db().upcoming_items(limit)), expected_from_lists(db(), limit).upcoming)
            << "limit " << limit;
    }
}

// The vectors are compared whole, so the order of the item list is required too. The first round
// passes no type and so covers all of them.
TEST_F(DashboardOverviewTest, DueItemsAreTheListedItemsOfThePeriod) {
    for (std::optional<ItemType> type :
         {std::optional<ItemType>{}, std::optional<ItemType>{ITEM_SALE},
          std::optional<ItemType>{ITEM_EXPENSE}}) {
        std::vector<Id> expected;
        for (const CashItemView& item : db().list_cash_items(type)) {
            if (item.due_date >= day(0) && item.due_date <= day(WINDOW_DAYS)) {
                expected.push_back(item.id);
            }
        }
        EXPECT_EQ(ids_of(db().due_items(day(0), day(WINDOW_DAYS), type)), expected);
    }
}

}  // namespace
}  // namespace krestal
