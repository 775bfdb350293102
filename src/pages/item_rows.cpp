#include "pages/item_rows.h"

#include <algorithm>
#include <utility>

#include "utils/codes.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/tree_rows.h"

namespace krestal {
namespace {

// The columns of item_row, by their place.
constexpr std::size_t NUMBER_CELL = 1;
constexpr std::size_t TOTAL_CELL = 5;
constexpr std::size_t PAID_CELL = 6;
constexpr std::size_t REMAINING_CELL = 7;
constexpr std::size_t STATUS_CELL = 8;

}  // namespace

TableRow item_row(const CashItemView& item, const std::string& currency) {
    return TableRow{row_id(item.id),
                    {
                        item.document_date,
                        or_dash(item.document_number),
                        item.display_name,
                        or_dash(item.category_name),
                        item.due_date,
                        format_money(item.gross_amount_minor, currency),
                        format_money(item.paid_minor, currency),
                        format_money(item.remaining_minor, currency),
                        item.status,
                    },
                    std::string(status_tag(item.status))};
}

ItemRows::ItemRows(const Database& database, ListedItems listed, std::string currency)
    : IdRows(std::move(listed.ids)), database_(database), currency_(std::move(currency)) {
    build_fitting_rows(listed);
}

std::vector<TableRow> ItemRows::rows_of(const std::vector<Id>& ids) const {
    std::vector<TableRow> rows;
    rows.reserve(ids.size());
    for (const CashItemView& item : database_.cash_items_by_id(ids))
        rows.push_back(item_row(item, currency_));
    return rows;
}

// The columns are fitted to the widest texts of the whole list without
// reading it: the longest document number, the largest amount (nothing paid
// or remaining is more than an item's total) and every status of an item not
// cancelled, beside the first rows as they are.
void ItemRows::build_fitting_rows(const ListedItems& listed) {
    fitting_ = rows(0, ROWS_MEASURED_AS_THEY_ARE);
    if (fitting_.empty()) return;
    TableRow widest = fitting_.front();
    if (!listed.longest_number.empty()) widest.cells[NUMBER_CELL] = listed.longest_number;
    const std::string largest = format_money(listed.largest_gross, currency_);
    for (const std::size_t cell : {TOTAL_CELL, PAID_CELL, REMAINING_CELL}) {
        widest.cells[cell] = largest;
    }
    for (const std::string_view status :
         {STATUS_UNPAID, STATUS_PARTIAL, STATUS_PAID, STATUS_OVERDUE}) {
        widest.cells[STATUS_CELL] = std::string(status);
        fitting_.push_back(widest);
    }
}

}  // namespace krestal
