#include "pages/settlement_rows.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "utils/codes.h"
#include "utils/text.h"

namespace krestal {
namespace {

// The cells of a settlements row after its tick, by their place.
constexpr std::size_t NAME_CELL = 2;
constexpr std::size_t NUMBER_CELL = 3;
constexpr std::size_t TYPE_CELL = 4;
constexpr std::size_t STATUS_CELL = 7;

// The listed item whose text, by `text_of`, has the most letters.
template <class TextOf>
const CashItemView* longest(const std::vector<CashItemView>& items, TextOf text_of) {
    const CashItemView* found = nullptr;
    std::size_t most = 0;
    for (const CashItemView& item : items) {
        const std::string_view text = text_of(item);
        // Bytes bound the letters from above: only a longer text is counted.
        if (text.size() <= most) continue;
        if (const std::size_t letters = code_points(text); letters > most) {
            most = letters;
            found = &item;
        }
    }
    return found;
}

}  // namespace

SettlementRows::SettlementRows(const SettlementSelection& selection, RowOf row_of)
    : selection_(selection), row_of_(std::move(row_of)) {
    build_fitting_rows();
}

std::vector<TableRow> SettlementRows::rows(std::size_t first, std::size_t count) {
    const std::vector<CashItemView>& items = selection_.items();
    std::vector<TableRow> made;
    if (first >= items.size()) return made;
    const std::size_t end = std::min(items.size(), first + count);
    made.reserve(end - first);
    for (std::size_t index = first; index < end; ++index) {
        made.push_back(ticked_table_row(row_of_(items[index])));
    }
    return made;
}

std::optional<std::size_t> SettlementRows::index_of(const std::string& id) const {
    const std::optional<Id> item_id = id_of_row(id);
    const CashItemView* item = item_id ? selection_.item(*item_id) : nullptr;
    if (item == nullptr) return std::nullopt;
    return static_cast<std::size_t>(item - selection_.items().data());
}

// The columns are fitted to the widest texts of the whole list without making
// every row: the longest name and document number, the item with the most to
// settle (no amount now is above what remains), every type and every status,
// beside the first rows as they are.
void SettlementRows::build_fitting_rows() {
    const std::vector<CashItemView>& items = selection_.items();
    fitting_ = rows(0, ROWS_MEASURED_AS_THEY_ARE);
    if (items.empty()) return;
    const auto largest = std::max_element(items.begin(), items.end(),
                                          [](const CashItemView& left, const CashItemView& right) {
                                              return left.remaining_minor < right.remaining_minor;
                                          });
    TableRow widest = ticked_table_row(row_of_(*largest));
    if (const CashItemView* named = longest(
            items,
            [](const CashItemView& item) -> std::string_view { return item.display_name; })) {
        widest.cells[NAME_CELL] = named->display_name;
    }
    if (const CashItemView* numbered =
            longest(items, [](const CashItemView& item) -> std::string_view {
                return item.document_number ? std::string_view(*item.document_number) : "";
            })) {
        widest.cells[NUMBER_CELL] = *numbered->document_number;
    }
    for (const auto& [type, label] : ITEM_LABELS) {
        widest.cells[TYPE_CELL] = std::string(label);
        fitting_.push_back(widest);
    }
    for (const std::string_view status : {STATUS_UNPAID, STATUS_PARTIAL, STATUS_OVERDUE}) {
        widest.cells[STATUS_CELL] = std::string(status);
        fitting_.push_back(widest);
    }
}

}  // namespace krestal
