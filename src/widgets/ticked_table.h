#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tk/interp.h"
#include "utils/column_spec.h"
#include "widgets/row_source.h"
#include "widgets/tree_rows.h"

// A table whose first column ticks its rows: the program's lists of things to
// settle or to book, where the user picks rows by mouse or by keyboard.

namespace krestal {

// The marks of the tick column.
inline constexpr const char* TICKED = "☑";
inline constexpr const char* UNTICKED = "☐";

// The tick column as Tk names it among the shown columns.
inline constexpr const char* TICK_COLUMN = "#1";

// The tick column's key and width; its heading is "Избор", its marks centred.
struct TickColumn {
    std::string key;
    int width = 60;
};

// One row as the table shows it: its tick, then the cells of the other columns.
struct TickedRow {
    std::string id;
    bool ticked = false;
    std::vector<std::string> cells;  // without the tick's
    std::string tag;                 // empty: the table's normal colours
};

// The row as the table holds it: the tick's mark as its first cell.
TableRow ticked_table_row(TickedRow row);

// The tree view of make_tree with the tick column first and the other columns
// after it. A press in the tick column and Space (on the row with the focus)
// tick a row: the keyboard ticks what the mouse ticks. The rows are shown
// through this object alone.
class TickedTable {
  public:
    TickedTable(tk::Interp& interp, const std::string& parent, const TickColumn& tick,
                const std::vector<ColumnSpec>& columns, int height,
                std::function<void(const std::string& row)> on_tick);

    const std::string& tree() const { return tree_; }

    // Runs `open(row)` on a double click on a cell of the display column
    // `column` and on Enter (the row with the focus).
    void on_cell_open(const std::string& column, std::function<void(const std::string& row)> open);

    // Makes the table show exactly these rows, in this order; every column
    // gets the width of its widest text again.
    void show(std::vector<TickedRow> rows);
    // Shows the rows of a source whose rows are made by ticked_table_row.
    void show(std::unique_ptr<RowSource> source);
    // Rewrites one shown row in place; a row not shown is left alone.
    void update_row(TickedRow row);

    // The row with the keyboard focus; empty when none has it.
    std::string focused_row();
    // The rows listed, and the selection and focus among them.
    TreeRows& rows() { return rows_; }

  private:
    tk::Interp& interp_;
    std::string tree_;
    TreeRows rows_;
};

// The row and the display column ("#1" for the first) under a pixel of a
// table; the row is empty over the headings and below the last row.
std::pair<std::string, std::string> cell_at(tk::Interp& interp, const std::string& tree, int x,
                                            int y);

}  // namespace krestal
