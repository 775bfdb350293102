#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/settlement_selection.h"
#include "widgets/row_source.h"
#include "widgets/ticked_table.h"

// The rows of a settlements page, made from its selection only as they come
// into view: the page's open items are listed whole, their rows are not.

namespace krestal {

class SettlementRows : public RowSource {
  public:
    using RowOf = std::function<TickedRow(const CashItemView&)>;

    // `row_of` makes an item's row as the page shows it now: its tick and
    // amount are read from the selection whenever the row is made.
    SettlementRows(const SettlementSelection& selection, RowOf row_of);

    std::size_t size() const override { return selection_.items().size(); }
    std::vector<TableRow> rows(std::size_t first, std::size_t count) override;
    std::optional<std::size_t> index_of(const std::string& id) const override;
    std::size_t fitting_rows() const override { return fitting_.size(); }
    const std::vector<std::string>& fitting_cells(std::size_t index) const override {
        return fitting_[index].cells;
    }
    // The selection is the list: a row changed by the page is already as
    // the selection makes it.
    bool replace(const TableRow&) override { return true; }

  private:
    void build_fitting_rows();

    const SettlementSelection& selection_;
    RowOf row_of_;
    std::vector<TableRow> fitting_;
};

}  // namespace krestal
