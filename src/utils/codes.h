#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace krestal {

inline constexpr const char* PROGRAM_VERSION = "1.0";

inline constexpr int ITEM_PURCHASE = 1;
inline constexpr int ITEM_SALE = 2;
inline constexpr int ITEM_EXPENSE = 3;

inline constexpr int ACCOUNT_BANK = 1;
inline constexpr int ACCOUNT_CASH = 2;

inline constexpr int DIRECTION_IN = 1;
inline constexpr int DIRECTION_OUT = 2;

inline constexpr int TX_RECEIPT = 1;
inline constexpr int TX_PAYMENT = 2;
inline constexpr int TX_TRANSFER = 3;
inline constexpr int TX_OPENING = 4;
inline constexpr int TX_ADJUSTMENT = 5;

// Ordered code-to-label tables; choice lists are built in this order.
using LabelTable = std::vector<std::pair<int, std::string_view>>;

inline const LabelTable ITEM_LABELS = {
    {ITEM_PURCHASE, "Покупка"},
    {ITEM_SALE, "Продажба"},
    {ITEM_EXPENSE, "Друг разход"},
};

inline const LabelTable ACCOUNT_LABELS = {
    {ACCOUNT_BANK, "Банкова сметка"},
    {ACCOUNT_CASH, "Каса"},
};

inline const LabelTable TX_LABELS = {
    {TX_RECEIPT, "Постъпление"},      {TX_PAYMENT, "Плащане"},
    {TX_TRANSFER, "Вътрешен трансфер"}, {TX_OPENING, "Начално салдо"},
    {TX_ADJUSTMENT, "Корекция"},
};

// The label of a code, or an empty view when the table lacks it.
std::string_view label_for(const LabelTable& table, int code);
// The code of a label, or 0 when the table lacks it.
int code_for(const LabelTable& table, std::string_view label);

// The five item status texts.
inline constexpr std::string_view STATUS_CANCELLED = "Анулирана";
inline constexpr std::string_view STATUS_PAID = "Платена";
inline constexpr std::string_view STATUS_PARTIAL = "Частично платена";
inline constexpr std::string_view STATUS_OVERDUE = "Просрочена";
inline constexpr std::string_view STATUS_UNPAID = "Неплатена";

}  // namespace krestal
