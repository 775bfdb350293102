#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "widgets/row_source.h"

// The rows of the movements' history, read from the store only as they come
// into view.

namespace krestal {

// One movement as the movements page shows it.
TableRow movement_row(const TransactionView& transaction);

class MovementRows : public RowSource {
  public:
    MovementRows(const Database& database, ListedTransactions listed);

    std::size_t size() const override { return ids_.size(); }
    std::vector<TableRow> rows(std::size_t first, std::size_t count) override;
    std::optional<std::size_t> index_of(const std::string& id) const override;
    std::size_t fitting_rows() const override { return fitting_.size(); }
    const std::vector<std::string>& fitting_cells(std::size_t index) const override {
        return fitting_[index].cells;
    }
    bool replace(const TableRow&) override { return false; }

  private:
    const Database& database_;
    std::vector<Id> ids_;
    std::vector<TableRow> fitting_;
};

}  // namespace krestal
