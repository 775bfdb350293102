#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "pages/id_rows.h"

// The rows of a list of cash items, read from the store only as they come
// into view: a business of a hundred thousand items costs a page no more than
// one of a hundred.

namespace krestal {

// One item as the items pages show it.
TableRow item_row(const CashItemView& item, const std::string& currency);

class ItemRows : public IdRows {
  public:
    ItemRows(const Database& database, ListedItems listed, std::string currency);

    std::size_t fitting_rows() const override { return fitting_.size(); }
    const std::vector<std::string>& fitting_cells(std::size_t index) const override {
        return fitting_[index].cells;
    }

  private:
    std::vector<TableRow> rows_of(const std::vector<Id>& ids) const override;
    void build_fitting_rows(const ListedItems& listed);

    const Database& database_;
    std::string currency_;
    std::vector<TableRow> fitting_;
};

}  // namespace krestal
