#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace krestal {

inline constexpr const char* PROGRAM_VERSION = "1.0";

// The codes of the data. Each is stored as its number; the numbers never change.
enum class ItemType : std::int64_t { purchase = 1, sale = 2, expense = 3 };
enum class AccountType : std::int64_t { bank = 1, cash = 2 };
enum class Direction : std::int64_t { in = 1, out = 2 };
enum class TxType : std::int64_t {
    receipt = 1,
    payment = 2,
    transfer = 3,
    opening = 4,
    adjustment = 5
};

inline constexpr ItemType ITEM_PURCHASE = ItemType::purchase;
inline constexpr ItemType ITEM_SALE = ItemType::sale;
inline constexpr ItemType ITEM_EXPENSE = ItemType::expense;

inline constexpr AccountType ACCOUNT_BANK = AccountType::bank;
inline constexpr AccountType ACCOUNT_CASH = AccountType::cash;

inline constexpr Direction DIRECTION_IN = Direction::in;
inline constexpr Direction DIRECTION_OUT = Direction::out;

inline constexpr TxType TX_RECEIPT = TxType::receipt;
inline constexpr TxType TX_PAYMENT = TxType::payment;
inline constexpr TxType TX_TRANSFER = TxType::transfer;
inline constexpr TxType TX_OPENING = TxType::opening;
inline constexpr TxType TX_ADJUSTMENT = TxType::adjustment;

// The number a code is stored as.
template <class Code>
constexpr std::int64_t stored(Code code) {
    return static_cast<std::int64_t>(code);
}

// Ordered code-to-label tables; choice lists are built in this order.
template <class Code, std::size_t Size>
using LabelTable = std::array<std::pair<Code, std::string_view>, Size>;

inline constexpr LabelTable<ItemType, 3> ITEM_LABELS = {{
    {ITEM_PURCHASE, "Покупка"},
    {ITEM_SALE, "Продажба"},
    {ITEM_EXPENSE, "Друг разход"},
}};

inline constexpr LabelTable<AccountType, 2> ACCOUNT_LABELS = {{
    {ACCOUNT_BANK, "Банкова сметка"},
    {ACCOUNT_CASH, "Каса"},
}};

inline constexpr LabelTable<TxType, 5> TX_LABELS = {{
    {TX_RECEIPT, "Постъпление"},
    {TX_PAYMENT, "Плащане"},
    {TX_TRANSFER, "Вътрешен трансфер"},
    {TX_OPENING, "Начално салдо"},
    {TX_ADJUSTMENT, "Корекция"},
}};

// The role bits of a counterparty: what it has been to the company.
inline constexpr std::int64_t ROLE_SUPPLIER = 1;
inline constexpr std::int64_t ROLE_CLIENT = 2;
inline constexpr std::int64_t ROLE_OTHER = 4;
// Supplier and client: what a counterparty entered on its own is taken for.
inline constexpr std::int64_t DEFAULT_ROLES = ROLE_SUPPLIER | ROLE_CLIENT;

inline constexpr LabelTable<std::int64_t, 3> ROLE_LABELS = {{
    {ROLE_SUPPLIER, "Доставчик"},
    {ROLE_CLIENT, "Клиент"},
    {ROLE_OTHER, "Друг получател"},
}};

// The role that an item of this type gives its counterparty; 0 for a type
// the program does not know.
constexpr std::int64_t role_of(ItemType item_type) {
    switch (item_type) {
        case ItemType::purchase:
            return ROLE_SUPPLIER;
        case ItemType::sale:
            return ROLE_CLIENT;
        case ItemType::expense:
            return ROLE_OTHER;
    }
    return 0;
}

// The label of a code, or an empty view when the table lacks it.
template <class Code, std::size_t Size>
constexpr std::string_view label_for(const LabelTable<Code, Size>& table, Code code) {
    for (const auto& [value, label] : table) {
        if (value == code) return label;
    }
    return {};
}

// The code of a label (the exact text), or absent when the table lacks it.
template <class Code, std::size_t Size>
constexpr std::optional<Code> code_for(const LabelTable<Code, Size>& table,
                                       std::string_view label) {
    for (const auto& [value, text] : table) {
        if (text == label) return value;
    }
    return std::nullopt;
}

// Whether a code is one the table knows.
template <class Code, std::size_t Size>
constexpr bool is_known(const LabelTable<Code, Size>& table, Code code) {
    return !label_for(table, code).empty();
}

// The label of a transaction type; "Операция" (operation) for a code the table lacks.
constexpr std::string_view operation_label(TxType transaction_type) {
    const std::string_view label = label_for(TX_LABELS, transaction_type);
    return label.empty() ? std::string_view("Операция") : label;
}

// The five item status texts.
inline constexpr std::string_view STATUS_CANCELLED = "Анулирана";
inline constexpr std::string_view STATUS_PAID = "Платена";
inline constexpr std::string_view STATUS_PARTIAL = "Частично платена";
inline constexpr std::string_view STATUS_OVERDUE = "Просрочена";
inline constexpr std::string_view STATUS_UNPAID = "Неплатена";

}  // namespace krestal
