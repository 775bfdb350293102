/*
 * Checks the cash forecast and the lists and totals built on the same items, with small businesses
 * whose figures can be worked out by hand. Each test books items, payments and adjustments through
 * the fixture's helpers, on days counted from the store's today, and then compares single days or
 * whole lists with literal numbers. Two rules recur: a booking moves the balance on its own date,
 * and an unpaid remainder moves it on its due date, or on the first day of the period if that has
 * passed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

constexpr Id VAT_NONE = 1;  // the seeded "Без ДДС", so gross equals net

// A small business on a fresh database: one bank account and helpers that book
// through the ordinary operations, with dates counted from today.
class ForecastTest : public ::testing::Test {
  protected:
    ForecastTest() : account_(db().save_account("Банка", ACCOUNT_BANK)) {}

    Database& db() { return fixture_.db(); }
    std::string day(int offset) { return add_days(db().today(), offset); }

    // The document is dated today whatever the due date, so an overdue item here is due before its
    // own document.
    Id add_item(ItemType item_type, Minor amount, int due_offset) {
        CashItemInput input;
        input.item_type = item_type;
        if (item_type != ITEM_EXPENSE) input.counterparty_name = "Фирма ООД";
        input.description = "Позиция";
        input.document_date = day(0);
        input.net_amount_minor = amount;
        input.vat_rate_id = VAT_NONE;
        input.due_date = day(due_offset);
        return db().add_cash_item(input);
    }

    // The amount is given as a positive number, and the flag decides whether it enters or leaves
    // the account.
    void book(Minor amount, int date_offset, bool incoming = true) {
        db().create_adjustment(
            AdjustmentRequest{day(date_offset), account_, amount, incoming, "", false});
    }

    // The caller picks the direction to suit the item: incoming for a sale, outgoing for a
    // purchase. A date offset above zero makes a payment dated ahead.
    void settle(Id item_id, Minor amount, bool incoming, int date_offset = 0) {
        db().create_settlement(SettlementRequest{
            incoming, day(date_offset), account_, std::nullopt, {{item_id, amount}}, ""});
    }

    // The projected balance of every day, in order.
    static std::vector<Minor> balances_of(const std::vector<ForecastDay>& days) {
        std::vector<Minor> balances;
        for (const ForecastDay& entry : days) balances.push_back(entry.projected_balance_minor);
        return balances;
    }

    static std::vector<Id> ids_of(const std::vector<CashItemView>& items) {
        std::vector<Id> ids;
        for (const CashItemView& item : items) ids.push_back(item.id);
        return ids;
    }

    // Must stay declared before account_: members are initialized in this order, and the
    // constructor obtains account_ through db(), which uses the fixture.
    TestDatabase fixture_;
    Id account_;
};

TEST_F(ForecastTest, ProjectsTheOpeningBalanceAndTheRemainingAmountOnItsDueDay) {
    // 10400 less the 400 paid below leaves an opening balance of 10000. The remaining 600 then
    // lowers it to 9400 on day 5, and it stays there.
    book(10400, -1);
    Id purchase = add_item(ITEM_PURCHASE, 1000, 5);
    settle(purchase, 400, false);  // balance 100.00, 6.00 left to pay

    auto days = db().forecast(day(0), day(10));

    ASSERT_EQ(days.size(), 11u);
    // Days without any flow still get an entry, so the position in the list is also the offset
    // from the first day.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(days[i].date, day(i));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(days[i].outgoing_minor, 0);
        EXPECT_EQ(days[i].projected_balance_minor, 10000) << "day " << i;
    }
    EXPECT_EQ(days[5].incoming_minor, 0);
    EXPECT_EQ(days[5].outgoing_minor, 600);
    EXPECT_EQ(days[5].net_minor, -600);
    EXPECT_EQ(days[5].projected_balance_minor, 9400);
    EXPECT_EQ(days[10].projected_balance_minor, 9400);
}

TEST_F(ForecastTest, OverdueItemsFallOnTheFirstDayAndLaterOnesAreLeftOut) {
    // Due a month before the period, so it counts in full on day 0. On day 3 the expense brings
    // 5000 down to 4300, and the 900 of day 4 must not appear.
    add_item(ITEM_SALE, 5000, -30);
    add_item(ITEM_EXPENSE, 700, 3);   // on the last day
    add_item(ITEM_PURCHASE, 900, 4);  // the day after the last

    auto days = db().forecast(day(0), day(3));

    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0].incoming_minor, 5000);
    EXPECT_EQ(days[0].projected_balance_minor, 5000);
    EXPECT_EQ(days[3].outgoing_minor, 700);
    EXPECT_EQ(days[3].projected_balance_minor, 4300);
}

TEST_F(ForecastTest, StartsFromTheBalanceOfTheFirstDayAndBooksLaterBookingsOnTheirDays) {
    book(10000, -3);
    book(2500, 0, false);
    book(5000, 1);  // tomorrow: in the balance, and in the projection on its day

    auto days = db().forecast(day(0), day(2));

    ASSERT_EQ(days.size(), 3u);
    // Today's outgoing 2500 is already in the opening balance, 10000 - 2500 = 7500. Tomorrow's
    // 5000 raises it to 12500.
    EXPECT_EQ(balances_of(days), (std::vector<Minor>{7500, 12500, 12500}));
    EXPECT_EQ(days[1].incoming_minor, 5000);
    // The dashboard's balance counts tomorrow's booking already, so it equals the later days of
    // the forecast and not its first one.
    EXPECT_EQ(db().dashboard_stats().balance_minor, 12500);
}

TEST_F(ForecastTest, APaymentDatedAheadMovesTheProjectionOnItsOwnDay) {
    book(10000, -1);
    const Id purchase = add_item(ITEM_PURCHASE, 4000, 13);
    // The item counts as paid at once, although the money leaves on day 5. Were its due day still
    // to carry the amount, the 4000 would be subtracted twice.
    settle(purchase, 4000, false, 5);  // paid in full, dated in five days

    const std::vector<ForecastDay> days = db().forecast(day(0), day(20));

    EXPECT_EQ(days[4].projected_balance_minor, 10000);
    EXPECT_EQ(days[5].outgoing_minor, 4000);
    EXPECT_EQ(days[5].projected_balance_minor, 6000);
    EXPECT_EQ(days[13].outgoing_minor, 0) << "the paid item is no longer due";
    EXPECT_EQ(days[20].projected_balance_minor, 6000);
    const DashboardStats stats = db().dashboard_stats();
    ASSERT_TRUE(stats.low_point.has_value());
    EXPECT_EQ(stats.low_point->date, day(5));
    EXPECT_EQ(stats.low_point->projected_balance_minor, 6000);
}

// A report from the first of the month: the balance as it was, day by day,
// with what is still open on top, worked out by hand.
TEST_F(ForecastTest, APeriodInThePastShowsTheBalanceAsItWasWithWhatIsStillOpen) {
    const Id desk = db().save_account("Каса", ACCOUNT_CASH);
    book(100000, -20);  // opening 1 000,00
    book(30000, -5);    // +300,00 on day -5
    const Id sale = add_item(ITEM_SALE, 20000, -8);
    // What is open is taken as it stands now: day -6 already shows 15000 and not the 20000 that
    // was unpaid then. The 5000 arrives as a booking on day -3.
    settle(sale, 5000, true, -3);  // +50,00 on day -3; 150,00 still open
    db().create_transfer({day(-4), account_, desk, 40000, ""});  // changes no total
    add_item(ITEM_PURCHASE, 7000, -10);  // due before the period: on its first day
    book(2000, -2, false);               // -20,00 on day -2

    const std::vector<ForecastDay> days = db().forecast(day(-6), day(0));

    ASSERT_EQ(days.size(), 7u);
    // Day -6: 1 000,00 + 150,00 open sale - 70,00 open purchase = 1 080,00.
    EXPECT_EQ(days[0].incoming_minor, 15000);
    EXPECT_EQ(days[0].outgoing_minor, 7000);
    // From 108000, the 30000 of day -5 gives 138000, the 5000 of day -3 gives 143000, and the 2000
    // paid on day -2 leaves 141000.
    EXPECT_EQ(balances_of(days),
              (std::vector<Minor>{108000, 138000, 138000, 143000, 141000, 141000, 141000}));
    EXPECT_EQ(days[2].date, day(-4));
    EXPECT_EQ(days[2].net_minor, 0) << "the transfer's legs are left out";
    // On its last day the projection holds every booking up to it and what is open.
    EXPECT_EQ(days.back().projected_balance_minor, db().total_balance(day(0)) + 15000 - 7000);
}

TEST_F(ForecastTest, OneDayWhenTheEndIsTheStart) {
    add_item(ITEM_SALE, 1200, 0);
    // Equal dates are a valid period of one day; only an end before the start is refused.
    auto days = db().forecast(day(0), day(0));
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].net_minor, 1200);
}

TEST_F(ForecastTest, RefusesBadDatesAndAnEndBeforeTheStart) {
    struct Case {
        std::string from;
        std::string to;
        std::string message;
    };
    const std::string bad_format = "Датата трябва да бъде във формат ГГГГ-ММ-ДД.";
    const std::vector<Case> cases = {
        {"2025-02-30", day(1), bad_format},
        {day(0), "утре", bad_format},
        {day(1), day(0), "Крайната дата трябва да бъде след началната."},
    };
    for (const Case& c : cases) {
        try {
            db().forecast(c.from, c.to);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.from << " .. " << c.to << " was accepted";
        } catch (const ValidationError& error) {
            // The expected message is a std::string, so this compares the text and not two
            // pointers.
            EXPECT_EQ(error.what(), c.message) << c.from << " .. " << c.to;
        }
    }
}

TEST_F(ForecastTest, PaidItemIsDueButNeitherUpcomingNorProjected) {
    Id paid = add_item(ITEM_PURCHASE, 2000, 2);
    settle(paid, 2000, false);
    Id open = add_item(ITEM_PURCHASE, 300, 3);

    // due_items answers what falls due in a period, paid or not, while the upcoming list and the
    // forecast look only at what is still to be paid.
    EXPECT_EQ(ids_of(db().due_items(day(0), day(5))), (std::vector<Id>{paid, open}));
    EXPECT_EQ(ids_of(db().upcoming_items()), (std::vector<Id>{open}));
    auto days = db().forecast(day(0), day(5));
    EXPECT_EQ(days[2].outgoing_minor, 0);
    EXPECT_EQ(days[3].outgoing_minor, 300);
}

// Days 1 and 5 are both inside the bounds, and the items of days 0 and 6 fall just outside. The
// cancelled one lies within them and is still left out.
TEST_F(ForecastTest, DueItemsKeepTheBoundsTheTypeAndTheListOrder) {
    Id sale = add_item(ITEM_SALE, 100, 1);
    Id purchase = add_item(ITEM_PURCHASE, 100, 1);
    Id last = add_item(ITEM_PURCHASE, 100, 5);
    add_item(ITEM_PURCHASE, 100, 6);
    add_item(ITEM_PURCHASE, 100, 0);
    Id cancelled = add_item(ITEM_PURCHASE, 100, 2);
    db().cancel_cash_item(cancelled);

    // Items due the same day come newest first, as in the item lists.
    EXPECT_EQ(ids_of(db().due_items(day(1), day(5))), (std::vector<Id>{purchase, sale, last}));
    EXPECT_EQ(ids_of(db().due_items(day(1), day(5), ITEM_PURCHASE)),
              (std::vector<Id>{purchase, last}));
    // An explicit nullopt must mean the same as leaving the argument out.
    EXPECT_EQ(ids_of(db().due_items(day(1), day(5), std::nullopt)),
              (std::vector<Id>{purchase, sale, last}));
}

// Items due on the same day come in the opposite order to due_items: here the one entered first
// leads.
TEST_F(ForecastTest, UpcomingItemsAreOpenOnesByDueDateThenOldestFirst) {
    Id later = add_item(ITEM_SALE, 100, 9);
    Id first_today = add_item(ITEM_PURCHASE, 100, 0);
    Id second_today = add_item(ITEM_EXPENSE, 100, 0);
    Id overdue = add_item(ITEM_SALE, 100, -4);

    EXPECT_EQ(ids_of(db().upcoming_items()),
              (std::vector<Id>{overdue, first_today, second_today, later}));
    // The limit is applied after sorting, so the overdue item comes first although it was added
    // last.
    EXPECT_EQ(ids_of(db().upcoming_items(2)), (std::vector<Id>{overdue, first_today}));
}

TEST_F(ForecastTest, DashboardSumsRemainingAmountsAndOverdueOnlyWhenNothingIsPaid) {
    Id partly_paid_sale = add_item(ITEM_SALE, 10000, -5);
    // With 4000 paid the sale still owes 6000. That counts as a receivable, but despite the past
    // due date not as overdue, so the overdue sum is the untouched 2000 alone.
    settle(partly_paid_sale, 4000, true);  // booked today: balance 40.00
    add_item(ITEM_SALE, 2000, -1);
    add_item(ITEM_SALE, 300, 4);
    add_item(ITEM_PURCHASE, 1500, -2);
    add_item(ITEM_EXPENSE, 700, 10);
    Id cancelled = add_item(ITEM_PURCHASE, 99900, -3);
    db().cancel_cash_item(cancelled);

    DashboardStats stats = db().dashboard_stats();

    EXPECT_EQ(stats.balance_minor, 4000);
    EXPECT_EQ(stats.receivables_minor, 6000 + 2000 + 300);
    EXPECT_EQ(stats.overdue_receivables_minor, 2000);
    // The cancelled purchase of 99900 adds nothing here or to the overdue sum below.
    EXPECT_EQ(stats.payables_minor, 1500 + 700);
    EXPECT_EQ(stats.overdue_payables_minor, 1500);
}

TEST_F(ForecastTest, LowPointIsTheEarliestOfTheLowestDays) {
    // The balance falls to 7000 on day 3, returns to 10000 on day 5 and falls to 7000 again on day
    // 8. Of the equal lows the first has to be reported.
    book(10000, 0);
    add_item(ITEM_PURCHASE, 3000, 3);
    add_item(ITEM_SALE, 3000, 5);
    add_item(ITEM_PURCHASE, 3000, 8);

    DashboardStats stats = db().dashboard_stats();

    ASSERT_TRUE(stats.low_point.has_value());
    EXPECT_EQ(stats.low_point->date, day(3));
    EXPECT_EQ(stats.low_point->projected_balance_minor, 7000);
    EXPECT_EQ(stats.low_point->outgoing_minor, 3000);
}

TEST_F(ForecastTest, LowPointLooksThirtyDaysAhead) {
    book(10000, 0);
    // Day 30 is the last one looked at, with 10000 - 2000 = 8000. The purchase of day 31 would
    // bring the balance down to 3000, so including that day would change the result.
    add_item(ITEM_PURCHASE, 2000, 30);
    add_item(ITEM_PURCHASE, 5000, 31);

    DashboardStats stats = db().dashboard_stats();

    ASSERT_TRUE(stats.low_point.has_value());
    EXPECT_EQ(stats.low_point->date, day(30));
    EXPECT_EQ(stats.low_point->projected_balance_minor, 8000);
}

}  // namespace
}  // namespace krestal
