#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "widgets/tree_rows.h"

// Where a table's rows come from: a list made whole beforehand, or one that
// makes only the rows asked for (a page of tens of thousands of items reads
// only those in view).

namespace krestal {

// How many rows from a list's start a source that makes its rows measures as
// they are, beside the rows it makes of the list's widest texts: texts of one
// width (dates, one status) are carried by these.
inline constexpr std::size_t ROWS_MEASURED_AS_THEY_ARE = 20;

class RowSource {
  public:
    virtual ~RowSource() = default;

    virtual std::size_t size() const = 0;
    // The rows [first, first + count) of the list; fewer at its end.
    virtual std::vector<TableRow> rows(std::size_t first, std::size_t count) = 0;
    // Where a row of this id stands in the list; absent when it is not listed.
    virtual std::optional<std::size_t> index_of(const std::string& id) const = 0;

    // Rows whose cells hold the widest text of each column (any others may
    // stand beside them): the columns are fitted to these.
    virtual std::size_t fitting_rows() const = 0;
    virtual const std::vector<std::string>& fitting_cells(std::size_t index) const = 0;

    // Rewrites a listed row in place; false when the list cannot (a list
    // that makes its rows is read again instead).
    virtual bool replace(const TableRow& row) = 0;
};

// A list made whole beforehand.
class ListedRows : public RowSource {
  public:
    explicit ListedRows(std::vector<TableRow> rows);

    std::size_t size() const override { return rows_.size(); }
    std::vector<TableRow> rows(std::size_t first, std::size_t count) override;
    std::optional<std::size_t> index_of(const std::string& id) const override;
    std::size_t fitting_rows() const override { return rows_.size(); }
    const std::vector<std::string>& fitting_cells(std::size_t index) const override {
        return rows_[index].cells;
    }
    bool replace(const TableRow& row) override;

  private:
    std::vector<TableRow> rows_;
    std::unordered_map<std::string, std::size_t> position_;  // id to its index in rows_
};

}  // namespace krestal
