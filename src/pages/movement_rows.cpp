/*
 * Turns transactions into table rows and supplies sample rows by which column widths can be
 * fitted. The constructor hands the ids to the base class and prepares the samples; later rows are
 * read from the store by id through rows_of.
 */
#include "pages/movement_rows.h"

#include <algorithm>
#include <utility>

#include "utils/codes.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/tree_rows.h"

namespace krestal {
namespace {

// Positions within the cells built by movement_row; a cell moved or inserted there must be matched
// here.
constexpr std::size_t TYPE_CELL = 2;
constexpr std::size_t METHOD_CELL = 4;
constexpr std::size_t AMOUNT_CELL = 5;

}  // namespace

// The signed amount decides both the text and the row's kind; a movement of zero counts as
// incoming.
TableRow movement_row(const TransactionView& transaction) {
    const Minor movement = signed_movement(transaction);
    return TableRow{row_id(transaction.id),
                    {
                        transaction.transaction_date,
                        transaction.account_name,
                        std::string(operation_label(transaction.transaction_type)),
                        or_dash(transaction.description),
                        or_dash(transaction.payment_method),
                        format_money(movement, transaction.currency_code),
                        or_dash(transaction.allocated_to),
                    },
                    movement >= 0 ? "incoming" : "outgoing"};
}

// The columns are fitted to the widest texts of the whole history without
// reading it: the largest amount, both in and out, every kind of operation
// and every payment method, beside the first rows.
MovementRows::MovementRows(const Database& database, ListedTransactions listed)
    : IdRows(std::move(listed.ids)), database_(database) {
    fitting_ = rows(0, ROWS_MEASURED_AS_THEY_ARE);
    // Without a largest transaction the first rows alone serve for fitting.
    if (!listed.largest) return;
    const std::vector<TransactionView> largest = database_.transactions_by_id({*listed.largest});
    if (largest.empty()) return;
    TableRow widest = movement_row(largest.front());
    const Minor amount = largest.front().amount_minor;
    // For an amount of 1250 this adds one row for 1250 and one for -1250, since the sign affects
    // the width.
    for (const Minor shown : {amount, -amount}) {
        widest.cells[AMOUNT_CELL] = format_money(shown, largest.front().currency_code);
        fitting_.push_back(widest);
    }
    // The same row is reused, so these samples keep the last amount set above.
    for (const auto& [type, label] : TX_LABELS) {
        widest.cells[TYPE_CELL] = std::string(label);
        fitting_.push_back(widest);
    }
    for (const PaymentMethod& method : database_.list_payment_methods(false)) {
        widest.cells[METHOD_CELL] = method.name;
        fitting_.push_back(widest);
    }
}

// Rows follow the order in which the store returns the transactions.
std::vector<TableRow> MovementRows::rows_of(const std::vector<Id>& ids) const {
    std::vector<TableRow> rows;
    rows.reserve(ids.size());
    for (const TransactionView& transaction : database_.transactions_by_id(ids))
        rows.push_back(movement_row(transaction));
    return rows;
}

}  // namespace krestal
