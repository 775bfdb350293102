#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/records.h"
#include "tk/interp.h"
#include "widgets/row_window.h"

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

// Keeps a table showing a list of rows, of any length: the rows live here, and
// the table holds only those in view and a margin around them, so that what a
// reload or a scroll costs does not grow with the list. The scrollbar, the
// wheel, the arrow keys, Page Up and Page Down, Home and End move through the
// whole list; the selection and the keyboard focus belong to rows (by id), not
// to what the table happens to hold. The table must be changed through this
// object alone.
class RowSource;

class TreeRows {
  public:
    TreeRows(tk::Interp& interp, std::string tree);
    ~TreeRows();
    TreeRows(const TreeRows&) = delete;
    TreeRows& operator=(const TreeRows&) = delete;

    // Makes the table show exactly these rows, in this order. A row that stays
    // keeps its selection and focus; the view keeps its place in the list.
    void show(std::vector<TableRow> rows);
    // The same for a list that makes its rows as they come into view.
    void show(std::unique_ptr<RowSource> source);
    // Rewrites one row in place; a row not listed is left alone.
    void update_row(const TableRow& row);

    // The rows listed, whether in view or not.
    std::size_t row_count() const;
    TableRow row(std::size_t index);
    // The selected row and the row with the keyboard focus; absent for none.
    std::optional<std::string> selected_row();
    std::optional<std::string> focused_row();
    std::optional<Id> selected_id();

    // Selects a row, gives it the keyboard focus and scrolls it into view.
    void select(const std::string& row);
    void clear_selection();
    // Puts this row of the list at the top of the view (as far as the list
    // reaches).
    void scroll_to(std::size_t index);
    // The first row in view, as an index of the list.
    std::size_t top() const { return window_.top; }
    // How many rows the table's height shows.
    std::size_t visible_rows();

  private:
    void bind_events();
    void render(std::size_t wanted_top);
    void hold(const RowWindow& wanted);
    void insert(const TableRow& row, const tk::Obj& position);
    void place_view(std::size_t visible);
    void show_place(std::size_t visible);
    void measure_rows();
    void restore_marks();
    void take_marks_from_table();
    void follow_table_scroll();
    void follow_scrollbar(const std::vector<tk::Obj>& words);
    void follow_resize();
    void select_first();
    void select_last();
    void give_focus_on_entry();
    void fit_columns();
    std::optional<std::string> id_at(std::size_t index);
    bool held(const std::string& row) const;

    tk::Interp& interp_;
    std::string tree_;
    std::string scrollbar_;
    std::unique_ptr<RowSource> source_;
    RowWindow window_;
    std::vector<std::string> held_;  // the ids of the rows the table holds, in order
    std::optional<std::string> selected_;
    std::optional<std::string> focused_;
    std::int64_t rows_top_ = 0;    // below the headings, in pixels
    std::int64_t row_height_ = 0;  // 0 until the table has been laid out
    // What the table's commands reach: cleared when this object goes, so that
    // an event that outlives it finds nothing to call.
    std::shared_ptr<TreeRows*> self_;
};

}  // namespace krestal
