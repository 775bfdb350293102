#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "pages/id_rows.h"

// The rows of the movements' history, read from the store only as they come
// into view.

namespace krestal {

// One movement as the movements page shows it.
TableRow movement_row(const TransactionView& transaction);

class MovementRows : public IdRows {
  public:
    MovementRows(const Database& database, ListedTransactions listed);

    std::size_t fitting_rows() const override { return fitting_.size(); }
    const std::vector<std::string>& fitting_cells(std::size_t index) const override {
        return fitting_[index].cells;
    }

  private:
    std::vector<TableRow> rows_of(const std::vector<Id>& ids) const override;
    const Database& database_;
    std::vector<TableRow> fitting_;
};

}  // namespace krestal
