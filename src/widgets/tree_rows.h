#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/records.h"
#include "tk/interp.h"

namespace krestal {

// A table row named by the id of its record, and the id a row's name holds
// (absent for a name that is no whole id).
std::string row_id(Id id);
std::optional<Id> id_of_row(const std::string& row);

// The id held by a table's selected row; absent when none is selected.
std::optional<Id> selected_id(tk::Interp& interp, const std::string& tree);

// The row tag of an item's status (the colours of make_tree): an unpaid or a
// cancelled item keeps the table's normal colours.
std::string_view status_tag(std::string_view status);

// One row of a table as a page wants it shown.
struct TableRow {
    std::string id;
    std::vector<std::string> cells;
    std::string tag;  // empty: the table's normal colours
};

// Keeps a table showing a list of rows. A reload usually shows what is shown
// already, or a part of it (a search typed further, a row changed by a
// booking): only the rows that differ are touched, so a reload of tens of
// thousands of rows costs little beyond reading them. The table must be
// changed through this object alone.
class TreeRows {
  public:
    TreeRows(tk::Interp& interp, std::string tree);

    // Makes the table show exactly these rows, in this order. A row that stays
    // keeps its selection.
    void show(const std::vector<TableRow>& rows);
    // Rewrites one shown row in place; a row not shown is left alone.
    void update_row(const TableRow& row);

  private:
    struct Shown {
        std::string id;
        std::string content;  // the cells and the tag, as one comparable text
    };

    bool same_rows(const std::vector<TableRow>& rows) const;
    void rewrite_changed(const std::vector<TableRow>& rows);
    void replace_all(const std::vector<TableRow>& rows, std::vector<Shown>& shown);
    bool keep_and_insert(const std::vector<TableRow>& rows, std::vector<Shown>& shown);
    void insert(const TableRow& row, const tk::Obj& position);
    void update(const TableRow& row);

    tk::Interp& interp_;
    std::string tree_;
    std::vector<Shown> shown_;
    std::unordered_map<std::string, std::size_t> position_;  // id to its index in shown_
};

}  // namespace krestal
