#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/database.h"
#include "models/column_spec.h"
#include "pages/page_host.h"
#include "tk/interp.h"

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

// The marks of a table's first column, where a row is ticked.
inline constexpr const char* TICKED = "☑";
inline constexpr const char* UNTICKED = "☐";

// Runs `tick(row)` on a press in the first column and on Space (the row with
// the focus): the keyboard ticks what the mouse ticks.
void on_row_tick(tk::Interp& interp, const std::string& tree,
                 std::function<void(const std::string& row)> tick);

// What every page of the main window is: a padded themed frame with a title
// block, reloaded by `refresh`.
class BasePage {
  public:
    BasePage(tk::Interp& interp, const std::string& parent, const Database& database,
             PageHost& app);
    // Destroys the page's widgets: their handlers refer to this object.
    virtual ~BasePage();
    BasePage(const BasePage&) = delete;
    BasePage& operator=(const BasePage&) = delete;

    const std::string& path() const { return path_; }

    // Reloads the page's data; safe to call at any time, any number of times.
    virtual void refresh() {}

    // Items pages open the editor for a new item of their type (Ctrl+N).
    virtual bool is_items_page() const { return false; }
    virtual void _add() {}

    // The base currency's code when the page was built; the main window
    // replaces it after a database reset.
    std::string currency;

  protected:
    // The answer of an action that needs a selected row when none is selected:
    // an information box "Избор" saying what to select.
    void ask_for_selection(const std::string& what_to_select);

    // The title block at the top of the page; returns its frame's path.
    // How the title and subtitle stand: one over the other, or on one line
    // closer to what follows (for a page that needs the height).
    enum class TitleLayout { stacked, one_line };
    std::string title_block(const std::string& title, const std::string& subtitle = "",
                            TitleLayout layout = TitleLayout::stacked);

    tk::Interp& interp;
    const Database& database;
    PageHost& app;

  private:
    std::string path_;
};

}  // namespace krestal
