#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal {
namespace {

using testing::TestDatabase;

constexpr Id VAT_NONE = 1;  // the seeded "Без ДДС", so gross equals net

// One open purchase of 10.00 due on 2025-03-10; the tests move the store's
// clock around it.
class StoreClockTest : public ::testing::Test {
  protected:
    StoreClockTest() {
        CashItemInput input;
        input.item_type = ITEM_PURCHASE;
        input.counterparty_name = "Доставчик ООД";
        input.document_date = "2025-02-10";
        input.net_amount_minor = 1000;
        input.vat_rate_id = VAT_NONE;
        input.due_date = "2025-03-10";
        item_ = db().add_cash_item(input);
    }

    Database& db() { return fixture_.db(); }
    void set_today(const std::string& day) { db().set_clock(platform::Clock::fixed_at(day)); }

    TestDatabase fixture_;
    Id item_ = 0;
};

TEST_F(StoreClockTest, AnItemIsOverdueFromTheDayAfterItsDueDateOnTheSetClock) {
    struct Case {
        std::string today;
        std::string_view status;
        Minor overdue_payables;
    };
    const std::vector<Case> cases = {
        {"2025-03-09", STATUS_UNPAID, 0},     {"2025-03-10", STATUS_UNPAID, 0},
        {"2025-03-11", STATUS_OVERDUE, 1000}, {"2024-12-31", STATUS_UNPAID, 0},
        {"2031-01-01", STATUS_OVERDUE, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        set_today(c.today);
        EXPECT_EQ(db().get_cash_item(item_)->status, c.status);
        EXPECT_EQ(db().list_cash_items().at(0).status, c.status);
        EXPECT_EQ(db().list_open_items(false).at(0).status, c.status);
        EXPECT_EQ(db().due_items("2025-03-01", "2025-03-31").at(0).status, c.status);
        const DashboardOverview overview = db().dashboard_overview();
        EXPECT_EQ(overview.upcoming.at(0).status, c.status);
        EXPECT_EQ(overview.stats.overdue_payables_minor, c.overdue_payables);
    }
}

TEST_F(StoreClockTest, TheDashboardsForecastStartsOnTheSetDay) {
    const Id bank = db().save_account("Банка", ACCOUNT_BANK);
    db().create_adjustment({"2025-03-05", bank, 5000, true, "", false});
    struct Case {
        std::string today;
        Minor first_balance;  // the booking of 03-05 counts from its day on
        Minor last_balance;   // the purchase is projected within thirty days of today
    };
    const std::vector<Case> cases = {
        {"2025-03-04", 0, 4000},
        {"2025-03-05", 5000, 4000},
        {"2025-02-01", 0, 0},        // both after the thirty days
        {"2025-04-20", 4000, 4000},  // overdue: paid on the first day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        set_today(c.today);
        const std::vector<ForecastDay> forecast = db().dashboard_overview().forecast;
        ASSERT_EQ(forecast.size(), 31u);
        EXPECT_EQ(forecast.front().date, c.today);
        EXPECT_EQ(forecast.back().date, add_days(c.today, 30));
        EXPECT_EQ(forecast.front().projected_balance_minor, c.first_balance);
        EXPECT_EQ(forecast.back().projected_balance_minor, c.last_balance);
    }
}

TEST_F(StoreClockTest, TheDashboardPlansTheOccurrencesOfTheThirtyDaysAfterTheSetDay) {
    RecurringInput rent;
    rent.item_type = ITEM_EXPENSE;
    rent.description = "Наем";
    rent.net_amount_minor = 50000;
    rent.first_date = "2025-03-20";
    db().save_recurring(rent);
    struct Case {
        std::string today;
        std::vector<std::string> planned;  // still pending ones before today included
    };
    const std::vector<Case> cases = {
        {"2025-02-01", {}},
        {"2025-02-18", {"2025-03-20"}},
        {"2025-04-01", {"2025-03-20", "2025-04-20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        set_today(c.today);
        std::vector<std::string> planned;
        for (const PendingOccurrence& occurrence : db().dashboard_overview().planned) {
            planned.push_back(occurrence.occurrence_date);
        }
        EXPECT_EQ(planned, c.planned);
    }
}

}  // namespace
}  // namespace krestal
