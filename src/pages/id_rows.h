#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/records.h"
#include "widgets/row_source.h"

// A list of records known by their ids in order, whose rows are read from the
// store only when asked for.

namespace krestal {

class IdRows : public RowSource {
  public:
    explicit IdRows(std::vector<Id> ids) : ids_(std::move(ids)) {}

    std::size_t size() const override { return ids_.size(); }
    std::vector<TableRow> rows(std::size_t first, std::size_t count) override;
    std::optional<std::size_t> index_of(const std::string& id) const override;
    bool replace(const TableRow&) override { return false; }

  protected:
    // The rows of these records, in this order.
    virtual std::vector<TableRow> rows_of(const std::vector<Id>& ids) const = 0;

  private:
    std::vector<Id> ids_;
};

}  // namespace krestal
