/*
 * Runs settlements, adjustments and transfers through the database layer and checks both the
 * returned views and the raw tables. A settlement writes one cash transaction plus an allocation
 * per item paid, an adjustment writes one transaction without allocations, and a transfer writes
 * two transactions joined by a group. Tests of refusals match the error type, often its message
 * too, and many then count rows to show that nothing was stored. Amounts are whole hundredths, and
 * balances follow from the direction of the stored rows.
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

// ---- settlements ----

TEST_F(MovementsTest, SettlementOfTwoPurchasesWritesOnePaymentAndTwoAllocations) {
    // The item created second is paid first in the request, so the later check on allocation order
    // can tell the order of the pairs from the order of item ids.
    Id first = add_item(ITEM_PURCHASE, 6000);
    Id second = add_item(ITEM_EXPENSE, 5000);
    Id id = db().create_settlement(SettlementRequest{.incoming = false,
                                                     .transaction_date = "2030-05-06",
                                                     .account_id = bank_,
                                                     .payment_method_id = 2,
                                                     .allocations = {{second, 5000}, {first, 6000}},
                                                     .description = "  Май  "});
    auto list = db().list_transactions();
    // An ASSERT, because list[0] below must not be read from an empty list.
    ASSERT_EQ(list.size(), 1u);
    const TransactionView& payment = list[0];
    EXPECT_EQ(payment.id, id);
    EXPECT_EQ(payment.transaction_date, "2030-05-06");
    EXPECT_EQ(payment.account_id, bank_);
    EXPECT_EQ(payment.direction, DIRECTION_OUT);
    EXPECT_EQ(payment.transaction_type, TX_PAYMENT);
    // One payment carries the sum of its pairs, 5000 + 6000 = 11000. The base amount is the same
    // because the rate is 1, which is held as text.
    EXPECT_EQ(payment.amount_minor, 11000);
    EXPECT_EQ(payment.base_amount_minor, 11000);
    EXPECT_EQ(payment.exchange_rate_to_base, "1");
    EXPECT_EQ(payment.currency_id, 1);
    EXPECT_EQ(payment.payment_method_id, 2);
    EXPECT_EQ(payment.payment_method, "В брой");
    // The request has two spaces on each side of the description; they are trimmed before it is
    // stored.
    EXPECT_EQ(payment.description, "Май");
    EXPECT_FALSE(payment.transfer_group.has_value());
    EXPECT_EQ(fixture_.scalar("SELECT count(*) FROM allocations WHERE cash_transaction_id = ?", id),
              2);
    // Allocations are written in the order of the pairs.
    EXPECT_EQ(fixture_.scalar("SELECT cash_item_id FROM allocations ORDER BY id LIMIT 1"), second);
    // The account starts at zero, and an outgoing payment may take it below zero.
    EXPECT_EQ(db().account_balance(bank_), -11000);
}

TEST_F(MovementsTest, ReceiptOfASaleWithoutPaymentMethodOrDescription) {
    Id sale = add_item(ITEM_SALE, 2500);
    // The second argument makes the payment incoming; calls that leave it out pay purchases and
    // expenses.
    Id id = pay({{sale, 2500}}, true);
    auto receipt = db().list_transactions().at(0);
    EXPECT_EQ(receipt.id, id);
    EXPECT_EQ(receipt.direction, DIRECTION_IN);
    EXPECT_EQ(receipt.transaction_type, TX_RECEIPT);
    // Fields that were not given come back as empty optionals, not as 0 or an empty string.
    EXPECT_FALSE(receipt.payment_method_id.has_value());
    EXPECT_FALSE(receipt.payment_method.has_value());
    EXPECT_FALSE(receipt.description.has_value());
    EXPECT_EQ(db().account_balance(bank_), 2500);
}

TEST_F(MovementsTest, SettlementDropsPairsWithoutAPositiveAmount) {
    Id a = add_item();
    Id b = add_item();
    Id c = add_item();
    // The pairs of 0 and -500 are dropped before the total is taken. Had the negative one been
    // added in, the payment would be 5500 and not 6000.
    Id id = pay({{a, 6000}, {b, 0}, {c, -500}});
    EXPECT_EQ(fixture_.row_count("allocations"), 1);
    EXPECT_EQ(fixture_.scalar("SELECT cash_item_id FROM allocations"), a);
    EXPECT_EQ(fixture_.scalar("SELECT amount_minor FROM cash_transactions WHERE id = ?", id), 6000);
}

TEST_F(MovementsTest, SettlementWithoutAnyPositiveAmountIsRefused) {
    Id a = add_item();
    expect_error<ValidationError>([&] { pay({}); }, NOTHING_SELECTED);
    // Once both pairs are dropped the request is the same as an empty one, so it gets the same
    // message, although the item exists.
    expect_error<ValidationError>([&] { pay({{a, 0}, {a, -1}}); }, NOTHING_SELECTED);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

// The limit is what earlier payments have left: 10000 - 4000 = 6000, so 6001 is refused and 6000
// goes through. After that nothing remains and even 1 is too much. Two stored transactions show
// that the refused attempts left none behind.
TEST_F(MovementsTest, ExactlyTheRemainingAmountIsAcceptedAndOneHundredthMoreRefused) {
    Id item = add_item(ITEM_PURCHASE, 10000);
    pay({{item, 4000}});
    expect_error<ValidationError>([&] { pay({{item, 6001}}); }, ABOVE_REMAINING);
    EXPECT_NO_THROW(pay({{item, 6000}}));
    expect_error<ValidationError>([&] { pay({{item, 1}}); }, ABOVE_REMAINING);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 2);
}

TEST_F(MovementsTest, ItemTypeMustMatchTheDirection) {
    struct Case {
        bool incoming;
        ItemType item_type;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {true, ITEM_SALE, true},      {true, ITEM_PURCHASE, false}, {true, ITEM_EXPENSE, false},
        {false, ITEM_PURCHASE, true}, {false, ITEM_EXPENSE, true},  {false, ITEM_SALE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.incoming) + " / " + std::to_string(stored(c.item_type)));
        // A new item for each case keeps its full 100 open, so a refusal can come from the
        // direction alone and not from an earlier payment.
        Id item = add_item(c.item_type, 100);
        if (c.accepted) {
            EXPECT_NO_THROW(pay({{item, 100}}, c.incoming));
        } else {
            expect_error<ValidationError>([&] { pay({{item, 100}}, c.incoming); }, WRONG_DIRECTION);
        }
    }
    // Three of the six combinations are accepted, and each of those stores one transaction.
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 3);
}

TEST_F(MovementsTest, MissingOrCancelledItemsAreRefused) {
    Id cancelled = add_item();
    // The update has no WHERE clause, but the table holds just the one item of this test.
    fixture_.exec("UPDATE cash_items SET is_cancelled = 1");
    expect_error<ValidationError>([&] { pay({{cancelled, 100}}); }, MISSING_ITEM);
    // No item has this id, as a single one was added. A missing item and a cancelled one share a
    // message, so callers can't tell them apart by it.
    expect_error<ValidationError>([&] { pay({{cancelled + 100, 100}}); }, MISSING_ITEM);
}

TEST_F(MovementsTest, SettlementNeedsAnActiveAccount) {
    Id item = add_item();
    fixture_.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Банка'");
    // An inactive account, id 0 and an id that no account has are all refused alike. The item
    // itself is payable, so the account is the one thing wrong.
    for (Id account : {bank_, Id{0}, Id{999}}) {
        expect_error<ValidationError>(
            [&] {
                db().create_settlement(settlement(account, std::nullopt, {{item, 100}}));
            },
            NO_ACTIVE_ACCOUNT);
    }
}

// The first pair is valid and the second exceeds its item by one hundredth (1001 against 1000).
// The whole settlement must be undone as a unit: the payment row and the first allocation may not
// survive the failure.
TEST_F(MovementsTest, FailureInTheSecondOfThreePairsStoresNothing) {
    Id first = add_item(ITEM_PURCHASE, 1000);
    Id second = add_item(ITEM_PURCHASE, 1000);
    Id third = add_item(ITEM_PURCHASE, 1000);
    expect_error<ValidationError>(
        [&] {
            pay({{first, 1000}, {second, 1001}, {third, 1000}});
        },
        ABOVE_REMAINING);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
    EXPECT_EQ(fixture_.row_count("allocations"), 0);
}

// The two amounts make 900 of 1000, so the remaining amount is not what stops them. The error is
// therefore a ConstraintError and not a ValidationError, and the payment written along with the
// pairs has to be rolled back too.
TEST_F(MovementsTest, TheSameItemTwiceBreaksUniquenessAndStoresNothing) {
    Id item = add_item(ITEM_PURCHASE, 1000);
    // Each pair fits on its own; together they are refused by the table's rule.
    EXPECT_THROW(pay({{item, 400}, {item, 500}}), ConstraintError);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
    EXPECT_EQ(fixture_.row_count("allocations"), 0);
}

TEST_F(MovementsTest, UnknownPaymentMethodIsAConstraintFailure) {
    Id item = add_item();
    // An unknown method is not caught by validation with a message of its own, unlike an unknown
    // account; it surfaces as a ConstraintError, and no payment is kept.
    EXPECT_THROW(db().create_settlement(settlement(bank_, 99, {{item, 100}})), ConstraintError);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

TEST_F(MovementsTest, BookingsNeedABaseCurrency) {
    Id item = add_item();
    // The base currency is read from the settings table, so emptying it leaves none. The request
    // itself is valid, hence a StateError and not a ValidationError, for settlements and
    // adjustments alike.
    fixture_.exec("DELETE FROM settings");
    expect_error<StateError>([&] { pay({{item, 100}}); }, "Основната валута не е настроена.");
    expect_error<StateError>([&] { adjust(bank_, 100, true, db().today()); },
                             "Основната валута не е настроена.");
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

// ---- adjustments ----

TEST_F(MovementsTest, AdjustmentTypeDirectionAndDescription) {
    // The opening flag picks both the type and the default description, while the incoming flag
    // picks the direction independently. The default replaces a description that is blank after
    // trimming, so two spaces count as none, and " Липса " is kept as "Липса".
    struct Case {
        bool opening;
        bool incoming;
        std::string description;
        TxType expected_type;
        Direction expected_direction;
        std::string expected_description;
    };
    const std::vector<Case> cases = {
        {true, true, "", TX_OPENING, DIRECTION_IN, "Начално салдо"},
        {true, false, "  ", TX_OPENING, DIRECTION_OUT, "Начално салдо"},
        {false, true, "", TX_ADJUSTMENT, DIRECTION_IN, "Корекция"},
        {false, false, " Липса ", TX_ADJUSTMENT, DIRECTION_OUT, "Липса"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_description);
        Id id = db().create_adjustment(AdjustmentRequest{.transaction_date = db().today(),
                                                         .account_id = cash_,
                                                         .amount_minor = 700,
                                                         .incoming = c.incoming,
                                                         .description = c.description,
                                                         .opening = c.opening});
        auto list = db().list_transactions();
        ASSERT_FALSE(list.empty());
        // The list is newest first, so the row just written is at the front even though all the
        // rows share a date.
        const TransactionView& row = list.front();
        EXPECT_EQ(row.id, id);
        EXPECT_EQ(row.transaction_type, c.expected_type);
        EXPECT_EQ(row.direction, c.expected_direction);
        EXPECT_EQ(row.description, c.expected_description);
        EXPECT_EQ(row.amount_minor, 700);
        EXPECT_EQ(row.base_amount_minor, 700);
        EXPECT_FALSE(row.payment_method_id.has_value());
        EXPECT_FALSE(row.transfer_group.has_value());
        EXPECT_FALSE(row.allocated_to.has_value());
    }
    // The four cases alternate in and out with equal amounts: 700 - 700 + 700 - 700 = 0.
    EXPECT_EQ(db().account_balance(cash_), 0);
}

TEST_F(MovementsTest, AdjustmentNeedsAPositiveAmountAndAnActiveAccount) {
    expect_error<ValidationError>([&] { adjust(bank_, 0, true, db().today()); },
                                  AMOUNT_NOT_POSITIVE);
    expect_error<ValidationError>([&] { adjust(bank_, -5, true, db().today()); },
                                  AMOUNT_NOT_POSITIVE);
    // The amounts are tried while the account is still active, and the account is then closed and
    // tried with a valid amount, so each refusal has a single cause.
    fixture_.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Банка'");
    expect_error<ValidationError>([&] { adjust(bank_, 5, true, db().today()); }, NO_ACTIVE_ACCOUNT);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

// ---- transfers ----

TEST_F(MovementsTest, TransferWritesTwoLinkedLegsOutFirst) {
    adjust(bank_, 50000, true, db().today());
    // Taken after the opening deposit, since a transfer moves money between accounts and must
    // leave the total as it was.
    Minor total_before = db().total_balance();
    std::string group = db().create_transfer(TransferRequest{.transaction_date = db().today(),
                                                             .source_account_id = bank_,
                                                             .destination_account_id = cash_,
                                                             .amount_minor = 10000,
                                                             .description = ""});
    // The group has the form of a random UUID: version digit 4, then a variant digit of 8, 9, a or
    // b. regex_match needs the whole string to fit, so extra characters fail as well.
    EXPECT_TRUE(std::regex_match(
        group, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << group;

    auto legs = db().list_transactions();
    // The deposit and the two legs make three rows.
    ASSERT_EQ(legs.size(), 3u);
    // Newest first: the in leg (higher id), then the out leg.
    const TransactionView& in_leg = legs[0];
    const TransactionView& out_leg = legs[1];
    EXPECT_LT(out_leg.id, in_leg.id);
    EXPECT_EQ(out_leg.account_id, bank_);
    EXPECT_EQ(out_leg.direction, DIRECTION_OUT);
    EXPECT_EQ(in_leg.account_id, cash_);
    EXPECT_EQ(in_leg.direction, DIRECTION_IN);
    for (const TransactionView* leg : {&in_leg, &out_leg}) {
        EXPECT_EQ(leg->transaction_type, TX_TRANSFER);
        EXPECT_EQ(leg->amount_minor, 10000);
        EXPECT_EQ(leg->base_amount_minor, 10000);
        EXPECT_EQ(leg->transfer_group, group);
        EXPECT_EQ(leg->description, "Вътрешен трансфер");
        EXPECT_FALSE(leg->allocated_to.has_value());
    }
    // The legs cancel out: 50000 - 10000 = 40000 in one account and 10000 in the other still make
    // 50000.
    EXPECT_EQ(db().total_balance(), total_before);
    EXPECT_EQ(db().account_balance(bank_), 40000);
    EXPECT_EQ(db().account_balance(cash_), 10000);
}

TEST_F(MovementsTest, TransferTakesTheAccountsCurrencyAndAGivenNote) {
    // Both accounts move to the same second currency, as a transfer between two currencies is
    // refused. The legs must then carry currency 2 and not the base currency 1.
    fixture_.exec("UPDATE accounts SET currency_id = 2");
    std::string first = db().create_transfer(TransferRequest{.transaction_date = db().today(),
                                                             .source_account_id = cash_,
                                                             .destination_account_id = bank_,
                                                             .amount_minor = 300,
                                                             .description = " Захранване "});
    std::string second = db().create_transfer(TransferRequest{.transaction_date = db().today(),
                                                              .source_account_id = cash_,
                                                              .destination_account_id = bank_,
                                                              .amount_minor = 300,
                                                              .description = ""});
    // Two transfers with the same date, accounts and amount still get separate groups; otherwise
    // their four legs could not be paired.
    EXPECT_NE(first, second);
    for (const TransactionView& leg : db().list_transactions()) {
        EXPECT_EQ(leg.currency_id, 2);
        EXPECT_EQ(leg.currency_code, "USD");
        // The group decides which text to expect: the first transfer keeps its trimmed note on
        // both legs, and the second, without one, gets the default.
        EXPECT_EQ(leg.description,
                  leg.transfer_group == first ? "Захранване" : "Вътрешен трансфер");
    }
}

TEST_F(MovementsTest, TransferRefusals) {
    Id closed = db().save_account("Закрита", ACCOUNT_BANK);
    Id other_currency = db().save_account("Долари", ACCOUNT_BANK);
    fixture_.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Закрита'");
    // This account stays active, so its case gets as far as the currency check.
    fixture_.exec("UPDATE accounts SET currency_id = 2 WHERE name = 'Долари'");
    struct Case {
        Id source;
        Id destination;
        Minor amount;
        std::string message;
    };
    // The second case breaks two rules at once, same account and zero amount, and expects the
    // message about the accounts, which fixes the order of those two checks. A closed account is
    // refused as source and as destination, with the message used for an unknown id.
    const std::vector<Case> cases = {
        {bank_, bank_, 100, "Изходната и входящата сметка трябва да са различни."},
        {bank_, bank_, 0, "Изходната и входящата сметка трябва да са различни."},
        {bank_, cash_, 0, AMOUNT_NOT_POSITIVE},
        {bank_, cash_, -100, AMOUNT_NOT_POSITIVE},
        {bank_, closed, 100, "Изберете две активни сметки."},
        {closed, cash_, 100, "Изберете две активни сметки."},
        {bank_, 999, 100, "Изберете две активни сметки."},
        {bank_, other_currency, 100, "Тази версия поддържа трансфери само в една валута."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        expect_error<ValidationError>(
            [&] {
                db().create_transfer(TransferRequest{.transaction_date = db().today(),
                                                     .source_account_id = c.source,
                                                     .destination_account_id = c.destination,
                                                     .amount_minor = c.amount,
                                                     .description = ""});
            },
            c.message);
    }
    // Neither leg may remain after a refusal, as a single leg would change the total balance.
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

}  // namespace
}  // namespace krestal
