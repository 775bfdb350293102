/*
 * Reads back balances and transaction lists after writing movements to a test database. The tests
 * record adjustments and settlements through the fixture's helpers, or through db() itself, and
 * compare what account_balance, total_balance and list_transactions then return. Dates are counted
 * from db().today(), so the expected results don't depend on the day of the run. Where the helpers
 * don't set a needed state, such as an inactive account or a separate base amount, the test writes
 * it with plain SQL through fixture_ before reading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "support/movements_fixture.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

// The fixture's helpers, by their own names.
using namespace testing;

// ---- balances ----

TEST_F(MovementsTest, BalancesCountUpToAndIncludingTheDate) {
    std::string today = db().today();
    std::string next_week = add_days(today, 7);
    // The flag after the amount is the direction: true adds and false takes away. The bank account
    // therefore holds 1000 from three days ago and 1000 - 300 = 700 from today on, while the cash
    // desk has nothing until next week.
    adjust(bank_, 1000, true, add_days(today, -3));
    adjust(bank_, 300, false, today);
    adjust(cash_, 50, true, next_week);
    fixture_.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Каса'");

    EXPECT_EQ(db().account_balance(bank_), 700);
    EXPECT_EQ(db().account_balance(bank_, today), 700);
    // Yesterday lies between the two bank movements, so only the 1000 counts. Four days back is
    // before both, which gives 0.
    EXPECT_EQ(db().account_balance(bank_, add_days(today, -1)), 1000);
    EXPECT_EQ(db().account_balance(bank_, add_days(today, -4)), 0);
    EXPECT_EQ(db().account_balance(cash_, today), 0);
    EXPECT_EQ(db().account_balance(cash_, next_week), 50);
    // An id that belongs to no account gives a zero balance, not an error.
    EXPECT_EQ(db().account_balance(999), 0);

    // The total counts inactive accounts and future dates unless bounded.
    EXPECT_EQ(db().total_balance(), 750);
    // Today's bound leaves out the 50 dated next week: 750 - 50 = 700.
    EXPECT_EQ(db().total_balance(today), 700);
    EXPECT_EQ(db().total_balance(next_week), 750);
    // An empty date means no bound. Compared as text it would come before every real date and give
    // 0.
    EXPECT_EQ(db().total_balance(""), 750);
    EXPECT_EQ(db().total_balance(add_days(today, -10)), 0);
}

TEST_F(MovementsTest, TotalBalanceUsesTheBaseAmount) {
    adjust(bank_, 1000, true, db().today());
    // The base amount is set apart from the account's own amount, because with equal figures the
    // test couldn't tell which column is summed. The total must follow the 2000, the account
    // balance must stay at 1000.
    fixture_.exec("UPDATE cash_transactions SET base_amount_minor = 2000");
    EXPECT_EQ(db().total_balance(), 2000);
    EXPECT_EQ(db().account_balance(bank_), 1000);
}

// ---- list_transactions ----

TEST_F(MovementsTest, ListIsNewestFirstWithTiesByHighestId) {
    std::string today = db().today();
    Id older = adjust(bank_, 100, true, add_days(today, -1));
    Id first_today = adjust(bank_, 100, true, today);
    // The future movement is written before second_today, so its id is lower. Sorting by id alone
    // would put second_today first; the expected order needs the date first and the id only for
    // the two movements of today.
    Id future = adjust(cash_, 100, true, add_days(today, 30));
    Id second_today = adjust(cash_, 100, false, today);
    std::vector<Id> ids;
    for (const TransactionView& row : db().list_transactions()) ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<Id>{future, second_today, first_today, older}));
}

TEST_F(MovementsTest, ListFiltersOnlyByGivenValues) {
    std::string today = db().today();
    std::string yesterday = add_days(today, -1);
    std::string tomorrow = add_days(today, 1);
    // The four movements mix both accounts, both directions and three days, so a filter that is
    // ignored or applied to the wrong column changes the resulting ids.
    Id a = adjust(bank_, 100, true, yesterday);
    Id b = adjust(bank_, 100, false, today);
    Id c = adjust(cash_, 100, true, today);
    Id d = adjust(cash_, 100, false, tomorrow);

    // The expected ids stand in list order, newest first, because the comparison below checks
    // order as well as content.
    struct Case {
        std::string name;
        TransactionFilter filter;
        std::vector<Id> expected;
    };
    // A direction of 0, an account of 0 and empty dates filter nothing, just like values left out.
    // Both date bounds are inclusive: today to today keeps b and c, dated today, and drops a and
    // d. A range that starts after it ends gives an empty list, not an error.
    const std::vector<Case> cases = {
        {"nothing", filter_of(), {d, c, b, a}},
        {"zero and empty", filter_of(Direction{0}, 0, "", ""), {d, c, b, a}},
        {"incoming", filter_of(DIRECTION_IN), {c, a}},
        {"outgoing", filter_of(DIRECTION_OUT), {d, b}},
        {"cash desk", filter_of({}, cash_), {d, c}},
        {"from today", filter_of({}, {}, today), {d, c, b}},
        {"to today", filter_of({}, {}, {}, today), {c, b, a}},
        {"only today", filter_of({}, {}, today, today), {c, b}},
        {"everything at once", filter_of(DIRECTION_OUT, bank_, yesterday, tomorrow), {b}},
        {"empty range", filter_of({}, {}, tomorrow, today), {}},
    };
    for (const Case& test : cases) {
        // Puts the case's name into a failure message, since the cases share the same assertion.
        SCOPED_TRACE(test.name);
        std::vector<Id> ids;
        for (const TransactionView& row : db().list_transactions(test.filter)) {
            ids.push_back(row.id);
        }
        EXPECT_EQ(ids, test.expected);
    }
}

TEST_F(MovementsTest, ListNamesAccountCurrencyAndWhatWasPaid) {
    // This item has a supplier, a description and a number, yet only the supplier appears in the
    // expected text. The next two items have just a description or just a number, and are shown by
    // that.
    Id by_name = add_item(ITEM_PURCHASE, 10000, "Доставчик ООД", "Стоки", "0001");
    Id by_description = add_item(ITEM_EXPENSE, 10000, std::nullopt, "Наем");
    Id by_number = add_item(ITEM_EXPENSE, 10000, std::nullopt, std::nullopt, "Ф-17");
    Id anonymous = add_item(ITEM_EXPENSE);
    Id same_supplier = add_item(ITEM_PURCHASE, 10000, "Доставчик ООД");

    // Pairs not in item order: the text follows the order of the allocations.
    Id joined = pay({{same_supplier, 100},
                     {by_number, 100},
                     {anonymous, 100},
                     {by_description, 100},
                     {by_name, 100}});
    // When no paid item has a text to show, allocated_to has no value at all, which differs from
    // an empty string.
    Id nothing_named = pay({{anonymous, 100}});

    auto list = db().list_transactions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, nothing_named);
    EXPECT_FALSE(list[0].allocated_to.has_value());
    EXPECT_EQ(list[1].id, joined);
    // Five allocations give four names: the anonymous one is skipped without leaving an empty
    // place between commas, and the supplier paid twice is named twice.
    EXPECT_EQ(list[1].allocated_to, "Доставчик ООД, Ф-17, Наем, Доставчик ООД");
    EXPECT_EQ(list[1].account_name, "Банка");
    EXPECT_EQ(list[1].currency_code, "EUR");
    // Five allocations of 100 make one transaction of 500.
    EXPECT_EQ(list[1].amount_minor, 500);
}

// A filtered list of a few transactions looks their allocations up one by one,
// the whole list reads every allocation at once: both ways name the same items.
TEST_F(MovementsTest, AFewFilteredTransactionsNameWhatTheyPaidAsInTheWholeList) {
    // These twenty settlements don't touch the cash desk, so the filter below picks 1 transaction
    // out of 21.
    for (int index = 0; index < 20; ++index) {
        pay({{add_item(ITEM_PURCHASE, 10000, "Доставчик " + std::to_string(index)), 100}});
    }
    Id by_name = add_item(ITEM_PURCHASE, 10000, "Каса ООД");
    Id by_description = add_item(ITEM_EXPENSE, 10000, std::nullopt, "Наем");
    // The item created second is allocated first, so names listed in item order would come out the
    // wrong way round.
    Id from_cash = db().create_settlement(
        settlement(cash_, std::nullopt, {{by_description, 100}, {by_name, 200}}));

    TransactionFilter only_cash;
    only_cash.account_id = cash_;
    const auto filtered = db().list_transactions(only_cash);
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].id, from_cash);
    EXPECT_EQ(filtered[0].allocated_to, "Наем, Каса ООД");

    const auto whole = db().list_transactions();
    ASSERT_EQ(whole.size(), 21u);
    for (const TransactionView& transaction : whole) {
        if (transaction.id == from_cash) {
            EXPECT_EQ(transaction.allocated_to, filtered[0].allocated_to);
        } else {
            // The value is tested first because an empty optional must not be dereferenced.
            EXPECT_TRUE(transaction.allocated_to.has_value() &&
                        transaction.allocated_to->starts_with("Доставчик "));
        }
    }
}

}  // namespace
}  // namespace krestal
