/*
 * Checks that an amount above the limit is refused with one fixed message before a row is written,
 * that the limit itself is accepted, and that sums too large for 64 bits fail with a message of
 * their own. Tests on the fixture start from a new database with two accounts, and book through
 * small lambdas so that the same booking can be tried with different amounts. message_of turns the
 * expected exception into its text, or gives "(no failure)" when nothing was thrown. The last test
 * calls the checked arithmetic directly, without a database.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "models/settlement_selection.h"
#include "support/failure_message.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"

namespace krestal {
namespace {

using testing::message_of;
using testing::TestDatabase;

constexpr const char* TOO_LARGE = "Сумата е твърде голяма.";
// LIMIT + 1 is 1 000 000 000 000,00, a single hundredth more, and is the smallest amount that must
// be refused.
constexpr Minor LIMIT = 99'999'999'999'999;  // 999 999 999 999,99

// Two accounts, a payable and a receivable of the largest amount, and the
// means to book each kind of amount a user types.
class AmountLimitsTest : public ::testing::Test {
  protected:
    AmountLimitsTest()
        : bank(db().save_account("Банка", ACCOUNT_BANK)),
          desk(db().save_account("Каса", ACCOUNT_CASH)) {}

    Database& db() { return fixture.db(); }

    // The default rate leaves the whole amount in the net, so LIMIT passes as it is; a test that
    // wants the gross to go over hands in a rate.
    CashItemInput item_input(ItemType type, Minor net, std::optional<Id> vat = testing::VAT_NONE) {
        CashItemInput input;
        input.item_type = type;
        input.counterparty_name = "Фирма";
        input.description = "Разход";
        input.document_date = db().today();
        input.net_amount_minor = net;
        input.vat_rate_id = vat;
        input.due_date = db().today();
        return input;
    }

    // Must stay declared before the two ids: members are built in this order, and both ids come
    // from saving accounts through this database.
    TestDatabase fixture;
    Id bank;
    Id desk;
};

TEST_F(AmountLimitsTest, EveryTypedAmountIsRefusedAboveTheLimitBeforeAnythingIsWritten) {
    const Id payable = db().add_cash_item(item_input(ITEM_PURCHASE, LIMIT));
    struct Case {
        const char* what;
        std::function<void(Minor)> book;
    };
    // The order counts when the cases run at the limit, because each booking stays in the database
    // for the next. The edit writes LIMIT to the payable again, and only then does the payment
    // settle it.
    const Case cases[] = {
        {"purchase net",
         [&](Minor amount) { db().add_cash_item(item_input(ITEM_PURCHASE, amount)); }},
        {"other expense",
         [&](Minor amount) { db().add_cash_item(item_input(ITEM_EXPENSE, amount)); }},
        {"edited net",
         [&](Minor amount) { db().update_cash_item(payable, item_input(ITEM_PURCHASE, amount)); }},
        {"payment",
         [&](Minor amount) {
             // An item of the limit itself: only the payment's amount is over.
             db().create_settlement(
                 {false, db().today(), bank, std::nullopt, {{payable, amount}}, ""});
         }},
        {"opening balance",
         [&](Minor amount) {
             db().create_adjustment({db().today(), bank, amount, true, "", true});
         }},
        {"correction",
         [&](Minor amount) {
             db().create_adjustment({db().today(), bank, amount, false, "", false});
         }},
        {"transfer",
         [&](Minor amount) {
             db().create_transfer({db().today(), bank, desk, amount, ""});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long long items = fixture.row_count("cash_items");
        const long long transactions = fixture.row_count("cash_transactions");
        // Together with the second loop this fixes the limit from both sides: LIMIT + 1 fails and
        // LIMIT passes.
        EXPECT_EQ(message_of<ValidationError>([&] { c.book(LIMIT + 1); }), TOO_LARGE);
        EXPECT_EQ(fixture.row_count("cash_items"), items);
        EXPECT_EQ(fixture.row_count("cash_transactions"), transactions);
    }
    // At the limit each is taken (the payment settles the payable in full).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These bookings add up in the same accounts, yet a handful of LIMITs is below 10^15, far
        // from the 64-bit end near 9.2 × 10^18, so no sum gets in the way.
        EXPECT_EQ(message_of<ValidationError>([&] { c.book(LIMIT); }), "(no failure)");
    }
}

TEST_F(AmountLimitsTest, AGrossAboveTheLimitIsRefusedThoughItsNetIsWithin) {
    // A fifth on top of 999 999 999 999,99 makes a gross of about 1 200 000 000 000, so checking
    // the net alone would let this item through.
    EXPECT_EQ(message_of<ValidationError>(
                  [&] { db().add_cash_item(item_input(ITEM_SALE, LIMIT, testing::VAT_20)); }),
              TOO_LARGE);
    EXPECT_EQ(fixture.row_count("cash_items"), 0);
    // The item names its counterparty by text, so a refusal that came too late could leave a new
    // counterparty behind without its item.
    EXPECT_EQ(fixture.row_count("counterparties"), 0) << "nothing of the item is written";
}

TEST_F(AmountLimitsTest, APartialAmountIsRefusedAboveTheLimitFirst) {
    SettlementSelection selection(false);
    db().add_cash_item(item_input(ITEM_PURCHASE, LIMIT));
    // The selection and the list must ask for the same side (false for both), or the purchase
    // would be absent and front() would have no item to return.
    selection.reload(db().list_open_items(false));
    const Id id = selection.items().front().id;
    // This amount is above the item's open amount as well as above the limit; expecting TOO_LARGE
    // shows that the limit is checked first.
    EXPECT_EQ(message_of<ValidationError>([&] { selection.set_amount(id, "1 000 000 000 000"); }),
              TOO_LARGE);
    EXPECT_EQ(message_of<ValidationError>([&] { selection.set_amount(id, "999 999 999 999,99"); }),
              "(no failure)");
}

// A file written by other means may hold more than the program lets anyone
// type: its sums fail with a message of their own, and what needs no such sum
// still works.
TEST_F(AmountLimitsTest, SumsThatDoNotFitFailClearlyAndTheRestGoesOn) {
    testing::book_beyond_sixty_four_bits(fixture, bank);
    const std::vector<std::function<void()>> sums = {
        [&] { db().list_accounts(); },
        [&] { db().account_balance(bank); },
        [&] { db().total_balance(); },
        [&] { db().dashboard_overview(); },
        [&] { db().forecast(db().today(), add_days(db().today(), 3)); },
    };
    // StateError, not the ValidationError of the tests above: what is wrong here is the stored
    // data, not something just typed.
    for (const auto& sum : sums) {
        EXPECT_EQ(message_of<StateError>(sum), SUM_TOO_LARGE);
    }
    EXPECT_NO_THROW(db().list_cash_items());
    EXPECT_NO_THROW(db().list_transactions());
    EXPECT_NO_THROW(db().health_checks());
}

TEST(AddTo, AddsOrRefusesASumThatLeavesSixtyFourBits) {
    // The two numbers add up to exactly the largest signed 64-bit value, so the first sum still
    // fits and adding 1 more is the first that does not.
    Minor total = 9'000'000'000'000'000'000LL;
    add_to(total, 223'372'036'854'775'807LL);
    EXPECT_EQ(total, 9'223'372'036'854'775'807LL);
    EXPECT_THROW(add_to(total, 1), StateError);
    // One above the lowest 64-bit value: adding -1 would still fit, and -2 is the first step that
    // leaves the range.
    Minor low = -9'223'372'036'854'775'807LL;
    EXPECT_THROW(add_to(low, -2), StateError);
    // The lowest value is written as a subtraction because its digits without the sign do not fit
    // the type. Taking it from 0 would give one more than the largest value.
    EXPECT_THROW(difference_of(0, -9'223'372'036'854'775'807LL - 1), StateError);
    EXPECT_EQ(difference_of(-5, 7), -12);
}

}  // namespace
}  // namespace krestal
