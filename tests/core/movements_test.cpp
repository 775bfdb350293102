#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

using testing::expect_error;

TransactionFilter filter_of(std::optional<Direction> direction = {},
                            std::optional<Id> account_id = {},
                            std::optional<std::string> date_from = {},
                            std::optional<std::string> date_to = {}) {
    return TransactionFilter{.direction = direction,
                             .account_id = account_id,
                             .date_from = std::move(date_from),
                             .date_to = std::move(date_to)};
}

// A small business: a bank account, a cash desk and cash items written straight
// into the table, so these tests stand on the movements alone.
class MovementsTest : public ::testing::Test {
  protected:
    MovementsTest() {
        bank_ = db().save_account("Банка", ACCOUNT_BANK);
        cash_ = db().save_account("Каса", ACCOUNT_CASH);
    }

    Database& db() { return fixture_.db(); }

    Id add_item(ItemType item_type = ITEM_PURCHASE, Minor gross_minor = 10000,
                std::optional<std::string> counterparty = {},
                std::optional<std::string> description = {},
                std::optional<std::string> document_number = {}) {
        auto connection = db().connect();
        std::optional<Id> counterparty_id;
        if (counterparty) {
            SQLite::Statement upsert(connection.handle(),
                                     "INSERT INTO counterparties (name, roles) VALUES (?, 3) "
                                     "ON CONFLICT(name) DO UPDATE SET roles = roles "
                                     "RETURNING id");
            upsert.bind(1, *counterparty);
            upsert.executeStep();
            counterparty_id = upsert.getColumn(0).getInt64();
        }
        SQLite::Statement insert(connection.handle(),
                                 "INSERT INTO cash_items (item_type, counterparty_id, description, "
                                 "document_date, document_number, net_amount_minor, "
                                 "gross_amount_minor, due_date, currency_id, "
                                 "original_amount_minor, base_amount_minor) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?4, 1, ?6, ?6)");
        insert.bind(1, stored(item_type));
        if (counterparty_id) insert.bind(2, *counterparty_id);
        if (description) insert.bind(3, *description);
        insert.bind(4, today_iso());
        if (document_number) insert.bind(5, *document_number);
        insert.bind(6, gross_minor);
        insert.exec();
        return connection->getLastInsertRowid();
    }

    static SettlementRequest settlement(Id account, std::optional<Id> payment_method,
                                        std::vector<std::pair<Id, Minor>> allocations,
                                        bool incoming = false) {
        return SettlementRequest{.incoming = incoming,
                                 .transaction_date = today_iso(),
                                 .account_id = account,
                                 .payment_method_id = payment_method,
                                 .allocations = std::move(allocations),
                                 .description = ""};
    }

    Id pay(std::vector<std::pair<Id, Minor>> allocations, bool incoming = false) {
        return db().create_settlement(
            settlement(bank_, std::nullopt, std::move(allocations), incoming));
    }

    Id adjust(Id account, Minor amount, bool incoming, const std::string& date) {
        return db().create_adjustment(AdjustmentRequest{.transaction_date = date,
                                                        .account_id = account,
                                                        .amount_minor = amount,
                                                        .incoming = incoming,
                                                        .description = "",
                                                        .opening = false});
    }

    TestDatabase fixture_;
    Id bank_ = 0;
    Id cash_ = 0;
};

constexpr const char* NOTHING_SELECTED = "Изберете поне една позиция и сума.";
constexpr const char* NO_ACTIVE_ACCOUNT = "Изберете активна сметка или каса.";
constexpr const char* MISSING_ITEM = "Избрана позиция липсва или е анулирана.";
constexpr const char* WRONG_DIRECTION = "Избрана е позиция с неправилна посока на плащане.";
constexpr const char* ABOVE_REMAINING = "Платената сума не може да надвишава остатъка.";
constexpr const char* AMOUNT_NOT_POSITIVE = "Сумата трябва да бъде по-голяма от нула.";

// ---- settlements ----

TEST_F(MovementsTest, SettlementOfTwoPurchasesWritesOnePaymentAndTwoAllocations) {
    Id first = add_item(ITEM_PURCHASE, 6000);
    Id second = add_item(ITEM_EXPENSE, 5000);
    Id id = db().create_settlement(SettlementRequest{.incoming = false,
                                                     .transaction_date = "2030-05-06",
                                                     .account_id = bank_,
                                                     .payment_method_id = 2,
                                                     .allocations = {{second, 5000}, {first, 6000}},
                                                     .description = "  Май  "});
    auto list = db().list_transactions();
    ASSERT_EQ(list.size(), 1u);
    const TransactionView& payment = list[0];
    EXPECT_EQ(payment.id, id);
    EXPECT_EQ(payment.transaction_date, "2030-05-06");
    EXPECT_EQ(payment.account_id, bank_);
    EXPECT_EQ(payment.direction, DIRECTION_OUT);
    EXPECT_EQ(payment.transaction_type, TX_PAYMENT);
    EXPECT_EQ(payment.amount_minor, 11000);
    EXPECT_EQ(payment.base_amount_minor, 11000);
    EXPECT_EQ(payment.exchange_rate_to_base, "1");
    EXPECT_EQ(payment.currency_id, 1);
    EXPECT_EQ(payment.payment_method_id, 2);
    EXPECT_EQ(payment.payment_method, "В брой");
    EXPECT_EQ(payment.description, "Май");
    EXPECT_FALSE(payment.transfer_group.has_value());
    EXPECT_EQ(fixture_.scalar("SELECT count(*) FROM allocations WHERE cash_transaction_id = ?", id),
              2);
    // Allocations are written in the order of the pairs.
    EXPECT_EQ(fixture_.scalar("SELECT cash_item_id FROM allocations ORDER BY id LIMIT 1"), second);
    EXPECT_EQ(db().account_balance(bank_), -11000);
}

TEST_F(MovementsTest, ReceiptOfASaleWithoutPaymentMethodOrDescription) {
    Id sale = add_item(ITEM_SALE, 2500);
    Id id = pay({{sale, 2500}}, true);
    auto receipt = db().list_transactions().at(0);
    EXPECT_EQ(receipt.id, id);
    EXPECT_EQ(receipt.direction, DIRECTION_IN);
    EXPECT_EQ(receipt.transaction_type, TX_RECEIPT);
    EXPECT_FALSE(receipt.payment_method_id.has_value());
    EXPECT_FALSE(receipt.payment_method.has_value());
    EXPECT_FALSE(receipt.description.has_value());
    EXPECT_EQ(db().account_balance(bank_), 2500);
}

TEST_F(MovementsTest, SettlementDropsPairsWithoutAPositiveAmount) {
    Id a = add_item();
    Id b = add_item();
    Id c = add_item();
    Id id = pay({{a, 6000}, {b, 0}, {c, -500}});
    EXPECT_EQ(fixture_.row_count("allocations"), 1);
    EXPECT_EQ(fixture_.scalar("SELECT cash_item_id FROM allocations"), a);
    EXPECT_EQ(fixture_.scalar("SELECT amount_minor FROM cash_transactions WHERE id = ?", id), 6000);
}

TEST_F(MovementsTest, SettlementWithoutAnyPositiveAmountIsRefused) {
    Id a = add_item();
    expect_error<ValidationError>([&] { pay({}); }, NOTHING_SELECTED);
    expect_error<ValidationError>([&] { pay({{a, 0}, {a, -1}}); }, NOTHING_SELECTED);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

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
        Id item = add_item(c.item_type, 100);
        if (c.accepted) {
            EXPECT_NO_THROW(pay({{item, 100}}, c.incoming));
        } else {
            expect_error<ValidationError>([&] { pay({{item, 100}}, c.incoming); }, WRONG_DIRECTION);
        }
    }
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 3);
}

TEST_F(MovementsTest, MissingOrCancelledItemsAreRefused) {
    Id cancelled = add_item();
    fixture_.exec("UPDATE cash_items SET is_cancelled = 1");
    expect_error<ValidationError>([&] { pay({{cancelled, 100}}); }, MISSING_ITEM);
    expect_error<ValidationError>([&] { pay({{cancelled + 100, 100}}); }, MISSING_ITEM);
}

TEST_F(MovementsTest, SettlementNeedsAnActiveAccount) {
    Id item = add_item();
    fixture_.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Банка'");
    for (Id account : {bank_, Id{0}, Id{999}}) {
        expect_error<ValidationError>(
            [&] {
                db().create_settlement(settlement(account, std::nullopt, {{item, 100}}));
            },
            NO_ACTIVE_ACCOUNT);
    }
}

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

TEST_F(MovementsTest, TheSameItemTwiceBreaksUniquenessAndStoresNothing) {
    Id item = add_item(ITEM_PURCHASE, 1000);
    // Each pair fits on its own; together they are refused by the table's rule.
    EXPECT_THROW(pay({{item, 400}, {item, 500}}), ConstraintError);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
    EXPECT_EQ(fixture_.row_count("allocations"), 0);
}

TEST_F(MovementsTest, UnknownPaymentMethodIsAConstraintFailure) {
    Id item = add_item();
    EXPECT_THROW(db().create_settlement(settlement(bank_, 99, {{item, 100}})), ConstraintError);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

TEST_F(MovementsTest, BookingsNeedABaseCurrency) {
    Id item = add_item();
    fixture_.exec("DELETE FROM settings");
    expect_error<StateError>([&] { pay({{item, 100}}); }, "Основната валута не е настроена.");
    expect_error<StateError>([&] { adjust(bank_, 100, true, today_iso()); },
                             "Основната валута не е настроена.");
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

// ---- adjustments ----

TEST_F(MovementsTest, AdjustmentTypeDirectionAndDescription) {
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
        Id id = db().create_adjustment(AdjustmentRequest{.transaction_date = today_iso(),
                                                         .account_id = cash_,
                                                         .amount_minor = 700,
                                                         .incoming = c.incoming,
                                                         .description = c.description,
                                                         .opening = c.opening});
        auto list = db().list_transactions();
        ASSERT_FALSE(list.empty());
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
    EXPECT_EQ(db().account_balance(cash_), 0);
}

TEST_F(MovementsTest, AdjustmentNeedsAPositiveAmountAndAnActiveAccount) {
    expect_error<ValidationError>([&] { adjust(bank_, 0, true, today_iso()); },
                                  AMOUNT_NOT_POSITIVE);
    expect_error<ValidationError>([&] { adjust(bank_, -5, true, today_iso()); },
                                  AMOUNT_NOT_POSITIVE);
    fixture_.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Банка'");
    expect_error<ValidationError>([&] { adjust(bank_, 5, true, today_iso()); }, NO_ACTIVE_ACCOUNT);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

// ---- transfers ----

TEST_F(MovementsTest, TransferWritesTwoLinkedLegsOutFirst) {
    adjust(bank_, 50000, true, today_iso());
    Minor total_before = db().total_balance();
    std::string group = db().create_transfer(TransferRequest{.transaction_date = today_iso(),
                                                             .source_account_id = bank_,
                                                             .destination_account_id = cash_,
                                                             .amount_minor = 10000,
                                                             .description = ""});
    EXPECT_TRUE(std::regex_match(
        group, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << group;

    auto legs = db().list_transactions();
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
    EXPECT_EQ(db().total_balance(), total_before);
    EXPECT_EQ(db().account_balance(bank_), 40000);
    EXPECT_EQ(db().account_balance(cash_), 10000);
}

TEST_F(MovementsTest, TransferTakesTheAccountsCurrencyAndAGivenNote) {
    fixture_.exec("UPDATE accounts SET currency_id = 2");
    std::string first = db().create_transfer(TransferRequest{.transaction_date = today_iso(),
                                                             .source_account_id = cash_,
                                                             .destination_account_id = bank_,
                                                             .amount_minor = 300,
                                                             .description = " Захранване "});
    std::string second = db().create_transfer(TransferRequest{.transaction_date = today_iso(),
                                                              .source_account_id = cash_,
                                                              .destination_account_id = bank_,
                                                              .amount_minor = 300,
                                                              .description = ""});
    EXPECT_NE(first, second);
    for (const TransactionView& leg : db().list_transactions()) {
        EXPECT_EQ(leg.currency_id, 2);
        EXPECT_EQ(leg.currency_code, "USD");
        EXPECT_EQ(leg.description,
                  leg.transfer_group == first ? "Захранване" : "Вътрешен трансфер");
    }
}

TEST_F(MovementsTest, TransferRefusals) {
    Id closed = db().save_account("Закрита", ACCOUNT_BANK);
    Id other_currency = db().save_account("Долари", ACCOUNT_BANK);
    fixture_.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Закрита'");
    fixture_.exec("UPDATE accounts SET currency_id = 2 WHERE name = 'Долари'");
    struct Case {
        Id source;
        Id destination;
        Minor amount;
        std::string message;
    };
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
                db().create_transfer(TransferRequest{.transaction_date = today_iso(),
                                                     .source_account_id = c.source,
                                                     .destination_account_id = c.destination,
                                                     .amount_minor = c.amount,
                                                     .description = ""});
            },
            c.message);
    }
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

// ---- balances ----

TEST_F(MovementsTest, BalancesCountUpToAndIncludingTheDate) {
    std::string today = today_iso();
    std::string next_week = add_days(today, 7);
    adjust(bank_, 1000, true, add_days(today, -3));
    adjust(bank_, 300, false, today);
    adjust(cash_, 50, true, next_week);
    fixture_.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Каса'");

    EXPECT_EQ(db().account_balance(bank_), 700);
    EXPECT_EQ(db().account_balance(bank_, today), 700);
    EXPECT_EQ(db().account_balance(bank_, add_days(today, -1)), 1000);
    EXPECT_EQ(db().account_balance(bank_, add_days(today, -4)), 0);
    EXPECT_EQ(db().account_balance(cash_, today), 0);
    EXPECT_EQ(db().account_balance(cash_, next_week), 50);
    EXPECT_EQ(db().account_balance(999), 0);

    // The total counts inactive accounts and future dates unless bounded.
    EXPECT_EQ(db().total_balance(), 750);
    EXPECT_EQ(db().total_balance(today), 700);
    EXPECT_EQ(db().total_balance(next_week), 750);
    EXPECT_EQ(db().total_balance(""), 750);
    EXPECT_EQ(db().total_balance(add_days(today, -10)), 0);
}

TEST_F(MovementsTest, TotalBalanceUsesTheBaseAmount) {
    adjust(bank_, 1000, true, today_iso());
    fixture_.exec("UPDATE cash_transactions SET base_amount_minor = 2000");
    EXPECT_EQ(db().total_balance(), 2000);
    EXPECT_EQ(db().account_balance(bank_), 1000);
}

// ---- list_transactions ----

TEST_F(MovementsTest, ListIsNewestFirstWithTiesByHighestId) {
    std::string today = today_iso();
    Id older = adjust(bank_, 100, true, add_days(today, -1));
    Id first_today = adjust(bank_, 100, true, today);
    Id future = adjust(cash_, 100, true, add_days(today, 30));
    Id second_today = adjust(cash_, 100, false, today);
    std::vector<Id> ids;
    for (const TransactionView& row : db().list_transactions()) ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<Id>{future, second_today, first_today, older}));
}

TEST_F(MovementsTest, ListFiltersOnlyByGivenValues) {
    std::string today = today_iso();
    std::string yesterday = add_days(today, -1);
    std::string tomorrow = add_days(today, 1);
    Id a = adjust(bank_, 100, true, yesterday);
    Id b = adjust(bank_, 100, false, today);
    Id c = adjust(cash_, 100, true, today);
    Id d = adjust(cash_, 100, false, tomorrow);

    struct Case {
        std::string name;
        TransactionFilter filter;
        std::vector<Id> expected;
    };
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
        SCOPED_TRACE(test.name);
        std::vector<Id> ids;
        for (const TransactionView& row : db().list_transactions(test.filter)) {
            ids.push_back(row.id);
        }
        EXPECT_EQ(ids, test.expected);
    }
}

TEST_F(MovementsTest, ListNamesAccountCurrencyAndWhatWasPaid) {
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
    Id nothing_named = pay({{anonymous, 100}});

    auto list = db().list_transactions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, nothing_named);
    EXPECT_FALSE(list[0].allocated_to.has_value());
    EXPECT_EQ(list[1].id, joined);
    EXPECT_EQ(list[1].allocated_to, "Доставчик ООД, Ф-17, Наем, Доставчик ООД");
    EXPECT_EQ(list[1].account_name, "Банка");
    EXPECT_EQ(list[1].currency_code, "EUR");
    EXPECT_EQ(list[1].amount_minor, 500);
}

// A filtered list of a few transactions looks their allocations up one by one,
// the whole list reads every allocation at once: both ways name the same items.
TEST_F(MovementsTest, AFewFilteredTransactionsNameWhatTheyPaidAsInTheWholeList) {
    for (int index = 0; index < 20; ++index) {
        pay({{add_item(ITEM_PURCHASE, 10000, "Доставчик " + std::to_string(index)), 100}});
    }
    Id by_name = add_item(ITEM_PURCHASE, 10000, "Каса ООД");
    Id by_description = add_item(ITEM_EXPENSE, 10000, std::nullopt, "Наем");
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
            EXPECT_TRUE(transaction.allocated_to.has_value() &&
                        transaction.allocated_to->starts_with("Доставчик "));
        }
    }
}

}  // namespace
}  // namespace krestal
