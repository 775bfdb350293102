#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "utils/basic_types.h"
#include "utils/codes.h"

namespace krestal {

// Rows of the reference and master-data tables, every column in table order.
struct Currency {
    Id id = 0;
    std::string code;
    std::string name;
    std::int64_t minor_units = 2;
    std::int64_t is_active = 1;
};

struct Counterparty {
    Id id = 0;
    std::string name;
    std::int64_t roles = 0;
    std::optional<std::string> notes;
    std::int64_t is_active = 1;
    std::string created_at;
    std::optional<std::string> iban;  // learned from bank statements
};

struct Category {
    Id id = 0;
    std::string name;
    ItemType item_type{};
    std::int64_t is_active = 1;
};

struct VatRate {
    Id id = 0;
    std::string label;
    std::int64_t rate_basis_points = 0;
    std::string tax_code;
    std::int64_t is_active = 1;
};

struct PaymentMethod {
    Id id = 0;
    std::string name;
    std::int64_t is_active = 1;
};

// The items a list holds, in its order, and what its widest cells show: a
// list of many thousands is read whole only as ids.
struct ListedItems {
    std::vector<Id> ids;
    Minor largest_gross = 0;
    std::string longest_number;  // the document number of the most letters among them
};

// A cash item with its names, paid and remaining amounts, status and display name.
struct CashItemView {
    Id id = 0;
    ItemType item_type{};
    std::optional<Id> counterparty_id;
    std::optional<std::string> description;
    std::string document_date;
    std::optional<std::string> document_number;
    Minor net_amount_minor = 0;
    std::optional<Id> vat_rate_id;
    Minor gross_amount_minor = 0;
    std::string due_date;
    std::optional<Id> category_id;
    std::optional<std::string> notes;
    Id currency_id = 0;
    std::string exchange_rate_to_base;
    Minor original_amount_minor = 0;
    Minor base_amount_minor = 0;
    std::int64_t is_cancelled = 0;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> counterparty_name;
    std::optional<std::string> category_name;
    std::optional<std::string> vat_label;
    std::optional<std::int64_t> rate_basis_points;
    std::string currency_code;
    Minor paid_minor = 0;
    Minor remaining_minor = 0;
    std::string status;
    std::string display_name;
};

// Input of add_cash_item and update_cash_item.
struct CashItemInput {
    ItemType item_type{};
    std::optional<std::string> counterparty_name;
    std::optional<std::string> description;
    std::string document_date;
    std::optional<std::string> document_number;
    Minor net_amount_minor = 0;
    std::optional<Minor> gross_amount_minor;
    std::optional<Id> vat_rate_id;
    std::string due_date;
    std::optional<Id> category_id;
    std::optional<std::string> notes;
};

// An account with its currency code and its balance over all its transactions.
struct AccountView {
    Id id = 0;
    std::string name;
    AccountType account_type{};
    Id currency_id = 0;
    std::optional<std::string> notes;
    std::int64_t is_active = 1;
    std::string created_at;
    std::string currency_code;
    Minor balance_minor = 0;
    std::optional<std::string> iban;
};

// A cash transaction with its account, currency, payment method and what it paid.
// The movements a list holds, in its order, and the one of the largest amount.
struct ListedTransactions {
    std::vector<Id> ids;
    std::optional<Id> largest;
};

struct TransactionView {
    Id id = 0;
    std::string transaction_date;
    Id account_id = 0;
    Direction direction{};
    TxType transaction_type{};
    Minor amount_minor = 0;
    Id currency_id = 0;
    std::string exchange_rate_to_base;
    Minor base_amount_minor = 0;
    std::optional<Id> payment_method_id;
    std::optional<std::string> description;
    std::optional<std::string> transfer_group;
    std::string created_at;
    std::string account_name;
    std::string currency_code;
    std::optional<std::string> payment_method;
    std::optional<std::string> allocated_to;
};

// The transaction's amount with the sign of its direction: money in counts up.
inline Minor signed_movement(const TransactionView& transaction) {
    return transaction.direction == DIRECTION_IN ? transaction.amount_minor
                                                 : -transaction.amount_minor;
}

struct SettlementRequest {
    bool incoming = false;
    std::string transaction_date;
    Id account_id = 0;
    std::optional<Id> payment_method_id;
    std::vector<std::pair<Id, Minor>> allocations;  // (item id, amount) pairs
    std::string description;
};

struct AdjustmentRequest {
    std::string transaction_date;
    Id account_id = 0;
    Minor amount_minor = 0;
    bool incoming = true;
    std::string description;
    bool opening = false;
};

struct TransferRequest {
    std::string transaction_date;
    Id source_account_id = 0;
    Id destination_account_id = 0;
    Minor amount_minor = 0;
    std::string description;
};

// Filters of list_transactions; absent, zero or empty sets no filter.
struct TransactionFilter {
    std::optional<Direction> direction;
    std::optional<Id> account_id;
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
};

// A day of the projection. The planned sums are the part of the day's
// incoming and outgoing sums that recurring obligations not yet booked bring.
struct ForecastDay {
    std::string date;
    Minor incoming_minor = 0;
    Minor outgoing_minor = 0;
    Minor net_minor = 0;
    Minor projected_balance_minor = 0;
    Minor planned_incoming_minor = 0;
    Minor planned_outgoing_minor = 0;
};

// A recurring obligation as the user enters it: what each occurrence books as
// an item (the amounts as for items: net and VAT rate for purchases and sales,
// the amount as net for other expenses) and when it recurs.
struct RecurringInput {
    ItemType item_type{};
    std::optional<std::string> counterparty_name;
    std::string description;
    std::optional<Id> category_id;
    Minor net_amount_minor = 0;
    std::optional<Id> vat_rate_id;
    std::string first_date;
    int every_months = 1;
    int due_days = 0;
    std::optional<std::string> last_date;
    std::optional<std::string> notes;
    bool is_active = true;
    // For a new obligation: its occurrences before this date were paid before
    // the program and are marked skipped as such; absent: they stay pending.
    std::optional<std::string> paid_before;
};

// A stored recurring obligation with the names it refers to and its next
// occurrence that is neither booked nor skipped (absent when none is left).
struct RecurringView {
    Id id = 0;
    ItemType item_type{};
    std::optional<Id> counterparty_id;
    std::optional<std::string> counterparty_name;
    std::string description;
    std::optional<Id> category_id;
    std::optional<std::string> category_name;
    Minor net_amount_minor = 0;
    std::optional<Id> vat_rate_id;
    Minor gross_amount_minor = 0;
    std::string first_date;
    int every_months = 1;
    int due_days = 0;
    std::optional<std::string> last_date;
    std::optional<std::string> notes;
    bool is_active = true;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> next_date;
};

// An occurrence of an active obligation that is neither booked nor skipped
// (or, where skipped ones are listed, one that is skipped).
struct PendingOccurrence {
    Id recurring_id = 0;
    std::string occurrence_date;
    std::string due_date;
    ItemType item_type{};
    Minor gross_amount_minor = 0;
    std::string description;
    std::optional<std::string> counterparty_name;
    // The counterparty's name, or the description for an obligation without one.
    std::string display_name;
    bool skipped = false;
    // Why a skipped occurrence was skipped, when the program skipped it:
    // "преди програмата", "при промяна на графика"; absent for the user's own.
    std::optional<std::string> note;
};

// The occurrence an item was booked for.
struct OccurrenceOfItem {
    Id recurring_id = 0;
    std::string description;
    std::string occurrence_date;
};

struct DashboardStats {
    Minor balance_minor = 0;
    Minor receivables_minor = 0;
    Minor payables_minor = 0;
    Minor overdue_receivables_minor = 0;
    Minor overdue_payables_minor = 0;
    std::optional<ForecastDay> low_point;
};

// Everything the dashboard shows, read at one moment.
struct DashboardOverview {
    DashboardStats stats;
    std::vector<ForecastDay> forecast;   // today to today plus 30 days
    std::vector<CashItemView> upcoming;  // the first open items by due date, then id
    // Recurring obligations not yet booked, up to today plus 30 days, by date.
    std::vector<PendingOccurrence> planned;
};

struct HealthCheck {
    std::string name;
    bool ok = false;
    std::string detail;
};

// What the reset dialog hands back and reset_database takes.
struct ResetOptions {
    std::string base_currency_code;
    bool keep_categories = false;
    bool keep_counterparties = false;
};

}  // namespace krestal
