#include "utils/status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal {
namespace {

struct StatusCase {
    const char* name;
    std::int64_t remaining;
    std::int64_t paid;
    int due_in_days;  // relative to the day the status is taken on
    bool cancelled;
    std::string_view status;
};

class StatusForItem : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusForItem, FirstMatchingRuleDecides) {
    const StatusCase& c = GetParam();
    const std::string today = "2025-03-01";
    ItemStatusInput item{.remaining_minor = c.remaining,
                         .paid_minor = c.paid,
                         .due_date = add_days(today, c.due_in_days),
                         .is_cancelled = c.cancelled};
    EXPECT_EQ(status_for_item(item, today), c.status) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StatusForItem,
    ::testing::Values(StatusCase{"cancelled, nothing remaining", 0, 1000, 5, true, "Анулирана"},
                      StatusCase{"cancelled, unpaid and overdue", 1000, 0, -5, true, "Анулирана"},
                      StatusCase{"cancelled, partly paid", 500, 500, 5, true, "Анулирана"},
                      StatusCase{"fully paid", 0, 1000, 5, false, "Платена"},
                      StatusCase{"fully paid, past due", 0, 1000, -30, false, "Платена"},
                      StatusCase{"overpaid", -100, 1100, -30, false, "Платена"},
                      StatusCase{"zero amount, nothing paid", 0, 0, -1, false, "Платена"},
                      StatusCase{"partly paid, not yet due", 400, 600, 10, false,
                                 "Частично платена"},
                      StatusCase{"partly paid, past due", 400, 600, -10, false, "Частично платена"},
                      StatusCase{"unpaid, due yesterday", 1000, 0, -1, false, "Просрочена"},
                      StatusCase{"unpaid, due long ago", 1000, 0, -400, false, "Просрочена"},
                      StatusCase{"unpaid, due today", 1000, 0, 0, false, "Неплатена"},
                      StatusCase{"unpaid, due tomorrow", 1000, 0, 1, false, "Неплатена"}));

TEST(StatusForItemOn, ComparesTheDueDateWithTheGivenDay) {
    ItemStatusInput item{.remaining_minor = 100, .paid_minor = 0, .due_date = "2024-12-31"};
    EXPECT_EQ(status_for_item(item, "2025-01-01"), "Просрочена");
    EXPECT_EQ(status_for_item(item, "2024-12-31"), "Неплатена");
    EXPECT_EQ(status_for_item(item, "2024-12-30"), "Неплатена");
}

TEST(ItemDirection, OnlySalesBringMoneyIn) {
    EXPECT_EQ(item_direction(ITEM_SALE), DIRECTION_IN);
    EXPECT_EQ(item_direction(ITEM_PURCHASE), DIRECTION_OUT);
    EXPECT_EQ(item_direction(ITEM_EXPENSE), DIRECTION_OUT);
    EXPECT_EQ(item_direction(ItemType{0}), DIRECTION_OUT);
    EXPECT_EQ(item_direction(ItemType{99}), DIRECTION_OUT);
}

TEST(Codes, ValuesAreTheStoredOnes) {
    EXPECT_EQ(stored(ITEM_PURCHASE), 1);
    EXPECT_EQ(stored(ITEM_SALE), 2);
    EXPECT_EQ(stored(ITEM_EXPENSE), 3);
    EXPECT_EQ(stored(ACCOUNT_BANK), 1);
    EXPECT_EQ(stored(ACCOUNT_CASH), 2);
    EXPECT_EQ(stored(DIRECTION_IN), 1);
    EXPECT_EQ(stored(DIRECTION_OUT), 2);
    EXPECT_EQ(stored(TX_RECEIPT), 1);
    EXPECT_EQ(stored(TX_PAYMENT), 2);
    EXPECT_EQ(stored(TX_TRANSFER), 3);
    EXPECT_EQ(stored(TX_OPENING), 4);
    EXPECT_EQ(stored(TX_ADJUSTMENT), 5);
}

TEST(LabelTables, HoldTheLabelsInOrder) {
    const LabelTable<ItemType, 3> expected_items = {
        {{ItemType{1}, "Покупка"}, {ItemType{2}, "Продажба"}, {ItemType{3}, "Друг разход"}}};
    const LabelTable<AccountType, 2> expected_accounts = {
        {{AccountType{1}, "Банкова сметка"}, {AccountType{2}, "Каса"}}};
    const LabelTable<TxType, 5> expected_transactions = {{{TxType{1}, "Постъпление"},
                                                          {TxType{2}, "Плащане"},
                                                          {TxType{3}, "Вътрешен трансфер"},
                                                          {TxType{4}, "Начално салдо"},
                                                          {TxType{5}, "Корекция"}}};
    EXPECT_EQ(ITEM_LABELS, expected_items);
    EXPECT_EQ(ACCOUNT_LABELS, expected_accounts);
    EXPECT_EQ(TX_LABELS, expected_transactions);
}

template <class Table>
void expect_both_ways(const Table& table) {
    for (const auto& [code, label] : table) {
        EXPECT_EQ(label_for(table, code), label);
        EXPECT_EQ(code_for(table, label), code);
    }
}

TEST(LabelTables, MapBothWays) {
    expect_both_ways(ITEM_LABELS);
    expect_both_ways(ACCOUNT_LABELS);
    expect_both_ways(TX_LABELS);
    EXPECT_EQ(label_for(ITEM_LABELS, ItemType{4}), "");
    EXPECT_EQ(code_for(TX_LABELS, "Покупка"), std::nullopt);
    EXPECT_EQ(code_for(ACCOUNT_LABELS, "каса"), std::nullopt);  // exact text only
    EXPECT_EQ(operation_label(TxType{9}), "Операция");
    EXPECT_EQ(operation_label(TX_TRANSFER), "Вътрешен трансфер");
}

}  // namespace
}  // namespace krestal
