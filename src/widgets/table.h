#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tk/interp.h"
#include "utils/column_spec.h"

// The program's tables: a themed tree view with its columns fitted to what
// they show, and the keys and clicks that open its rows.

namespace krestal {

// A themed tree view with headings only, single selection, both scrollbars and
// the five row tags (overdue, partial, paid, incoming, outgoing), packed into a
// surface frame that fills the parent. Returns the tree view's path.
std::string make_tree(tk::Interp& interp, const std::string& parent,
                      const std::vector<ColumnSpec>& columns, int height = 12);

// Makes every column that does not stretch (dates, amounts, statuses, codes)
// at least as wide as its widest text among these rows, so none is cut; the
// stretching text columns give way first. `cells_of(i)` is row i's cells.
void fit_columns_to_cells(
    tk::Interp& interp, const std::string& tree, std::size_t row_count,
    const std::function<const std::vector<std::string>&(std::size_t)>& cells_of);

// Makes `width` the least width of a column (never less than its heading),
// and fits the columns again: a narrow table takes its room from the others
// first. Down to its heading, a column whose least width was its widest text
// then gives way before the stretching ones reach their least widths.
void set_least_width(tk::Interp& interp, const std::string& tree, const std::string& key,
                     std::int64_t width);

// The width a cell needs for the widest of these texts.
std::int64_t widest_text(tk::Interp& interp, const std::vector<std::string>& texts);

// The width at which the heading of column `key` shows whole.
std::int64_t heading_width(tk::Interp& interp, const std::string& tree, const std::string& key);

// Runs `action` on a double click and on Enter in the tree: the keyboard opens
// what the mouse opens.
void on_row_activate(tk::Interp& interp, const std::string& tree, std::function<void()> action);

}  // namespace krestal
