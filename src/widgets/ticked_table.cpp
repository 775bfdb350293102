/*
 * Puts a column of tick marks in front of an ordinary table and turns presses and keys into calls
 * with a row's id. Mouse events arrive as pixel positions, which are resolved to a row and a
 * display column before a callback runs; key events use the row with the focus instead. A tick
 * only reports the row: the mark changes when the caller passes the row back through update_row or
 * show. Listing, focus and scrolling are left to the TreeRows member.
 */
#include "widgets/ticked_table.h"

#include <utility>

#include "widgets/table.h"

namespace krestal {
namespace {

using tk::Obj;

// The tick column has to come first: presses are matched against display column "#1", and
// ticked_table_row puts the mark in the first cell.
std::vector<ColumnSpec> with_tick_column(const TickColumn& tick,
                                         const std::vector<ColumnSpec>& columns) {
    std::vector<ColumnSpec> all{{tick.key, "Избор", tick.width, "center"}};
    all.insert(all.end(), columns.begin(), columns.end());
    return all;
}

// Tk puts the pointer's position in place of %x and %y; the rest is our own
// command name.
Obj at_pointer(const std::string& command) {
    return Obj::list({command, "%x", "%y"});
}

// Reads one of the words Tk appended to the command, 0 for x and 1 for y; at() throws if the word
// is absent.
int coordinate(const std::vector<Obj>& arguments, std::size_t index) {
    return static_cast<int>(arguments.at(index).as_int());
}

void bind_ticks(tk::Interp& interp, const std::string& tree, TreeRows& rows,
                std::function<void(const std::string& row)> tick) {
    const std::string press = interp.command_for(
        tree, tk::Handler([&interp, tree, tick](const std::vector<Obj>& arguments) {
            const auto [row, column] =
                cell_at(interp, tree, coordinate(arguments, 0), coordinate(arguments, 1));
            // A press on the tick column's own heading gives column "#1" with an empty row, so
            // both are tested.
            if (column == TICK_COLUMN && !row.empty()) tick(row);
            return Obj();
        }));
    interp.call({"bind", tree, "<ButtonPress-1>", at_pointer(press)});
    interp.call({"bind", tree, "<space>", interp.command_for(tree, [&rows, tick] {
                     if (const std::optional<std::string> row = rows.focused_row()) tick(*row);
                 })});
}

}  // namespace

TableRow ticked_table_row(TickedRow row) {
    std::vector<std::string> cells;
    cells.reserve(row.cells.size() + 1);
    cells.emplace_back(row.ticked ? TICKED : UNTICKED);
    for (std::string& cell : row.cells) cells.push_back(std::move(cell));
    return TableRow{std::move(row.id), std::move(cells), std::move(row.tag)};
}

std::pair<std::string, std::string> cell_at(tk::Interp& interp, const std::string& tree, int x,
                                            int y) {
    std::string column = interp.text({tree, "identify", "column", x, y});
    // Over the headings Tk still names the row scrolled beneath them.
    if (interp.text({tree, "identify", "region", x, y}) != "cell") return {"", std::move(column)};
    return {interp.text({tree, "identify", "row", x, y}), std::move(column)};
}

// The tree view must exist before rows_ attaches to it, which holds because tree_ is declared
// before rows_ in the class.
TickedTable::TickedTable(tk::Interp& interp, const std::string& parent, const TickColumn& tick,
                         const std::vector<ColumnSpec>& columns, int height,
                         std::function<void(const std::string& row)> on_tick)
    : interp_(interp),
      tree_(make_tree(interp, parent, with_tick_column(tick, columns), height)),
      rows_(interp, tree_) {
    bind_ticks(interp, tree_, rows_, std::move(on_tick));
}

// Tk's bind replaces the earlier script for the same event, so a second call takes over from the
// first instead of adding to it.
void TickedTable::on_cell_open(const std::string& column,
                               std::function<void(const std::string& row)> open) {
    tk::Interp& interp = interp_;
    const std::string tree = tree_;
    const std::string double_press = interp.command_for(
        tree, tk::Handler([&interp, tree, column, open](const std::vector<Obj>& arguments) {
            const auto [row, under] =
                cell_at(interp, tree, coordinate(arguments, 0), coordinate(arguments, 1));
            if (under == column && !row.empty()) open(row);
            return Obj();
        }));
    interp.call({"bind", tree, "<Double-ButtonPress-1>", at_pointer(double_press)});
    // Enter has no pointer position, so `column` plays no part: the focused row opens whichever
    // column was named.
    const std::string enter = interp.command_for(tree, [this, open] {
        if (const std::optional<std::string> row = rows_.focused_row()) open(*row);
    });
    for (const char* key : {"<Return>", "<KP_Enter>"}) interp.call({"bind", tree, key, enter});
}

void TickedTable::show(std::vector<TickedRow> rows) {
    std::vector<TableRow> shown;
    shown.reserve(rows.size());
    for (TickedRow& row : rows) shown.push_back(ticked_table_row(std::move(row)));
    rows_.show(std::move(shown));
}

void TickedTable::show(std::unique_ptr<RowSource> source) {
    rows_.show(std::move(source));
}

void TickedTable::update_row(TickedRow row) {
    rows_.update_row(ticked_table_row(std::move(row)));
}

std::string TickedTable::focused_row() {
    return rows_.focused_row().value_or("");
}

}  // namespace krestal
