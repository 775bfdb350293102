#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/base_page.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;

// Only these columns take the width a table has beyond the sum of its columns.
constexpr std::array<std::string_view, 5> STRETCH_KEYS = {"name", "detail", "category", "allocated",
                                                          "description"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> ROW_TAGS = {{
    {"overdue", "danger"},
    {"partial", "warning"},
    {"paid", "success"},
    {"incoming", "success"},
    {"outgoing", "danger"},
}};

bool stretches(const std::string& key) {
    for (std::string_view stretch_key : STRETCH_KEYS) {
        if (key == stretch_key) return true;
    }
    return false;
}

// The fonts and the room around a text that a cell and a heading take.
constexpr int CELL_MARGIN = 14;
constexpr int HEADING_MARGIN = 20;
constexpr int SMALLEST_TEXT_COLUMN = 90;
constexpr int LAST_RESORT_WIDTH = 40;

std::int64_t text_width(tk::Interp& interp, const std::string& font, const std::string& text) {
    return interp.call({"font", "measure", font, text}).as_int();
}

// A column of dates, amounts or statuses is never narrower than its heading;
// a stretching text column may become narrower, down to a few words.
void configure_column(tk::Interp& interp, const std::string& tree, const ColumnSpec& column) {
    interp.call({tree, "heading", column.key, "-text", column.heading});
    const std::string heading_font =
        interp.text({"ttk::style", "lookup", "Treeview.Heading", "-font"});
    const std::int64_t heading = text_width(interp, heading_font, column.heading) + HEADING_MARGIN;
    const std::int64_t smallest =
        stretches(column.key) ? std::min<std::int64_t>(heading, SMALLEST_TEXT_COLUMN) : heading;
    interp.call({tree, "column", column.key, "-width",
                 std::max<std::int64_t>(column.width, smallest), "-minwidth", smallest, "-anchor",
                 column.anchor, "-stretch", stretches(column.key) ? 1 : 0});
}

std::int64_t column_width(tk::Interp& interp, const std::string& tree, const std::string& key,
                          const char* option = "-width") {
    return interp.call({tree, "column", key, option}).as_int();
}

std::vector<std::string> column_keys(tk::Interp& interp, const std::string& tree) {
    std::vector<std::string> keys;
    for (const Obj& key : interp.call({tree, "cget", "-columns"}).elements(interp.raw())) {
        keys.push_back(key.str());
    }
    return keys;
}

// Columns that may become narrower than their texts when nothing else is left:
// names, descriptions and document numbers. Amounts, dates and statuses never.
bool gives_way_last(const std::string& key) {
    return stretches(key) || key == "number";
}

// The last resort: the columns that may give way share the shortfall, the
// widest of them narrowing first, none below a few letters.
void narrow_evenly(tk::Interp& interp, const std::string& tree,
                   const std::vector<std::string>& keys, std::int64_t deficit) {
    std::vector<std::pair<std::string, std::int64_t>> columns;
    for (const std::string& key : keys) {
        if (gives_way_last(key)) columns.emplace_back(key, column_width(interp, tree, key));
    }
    while (deficit > 0) {
        auto widest =
            std::max_element(columns.begin(), columns.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        if (widest == columns.end() || widest->second <= LAST_RESORT_WIDTH) break;
        --widest->second;
        --deficit;
    }
    for (const auto& [key, narrowed] : columns) {
        if (narrowed == column_width(interp, tree, key)) continue;
        // Tk keeps a column at least as wide as its minimum width.
        interp.call(
            {tree, "column", key, "-minwidth",
             std::min<std::int64_t>(narrowed, column_width(interp, tree, key, "-minwidth"))});
        interp.call({tree, "column", key, "-width", narrowed});
    }
}

// Tk gives a wider table's extra width to the stretching columns but never
// takes width back, so a narrower table would hide its last columns (often the
// amounts) behind the scrollbar. The stretching columns give up width first,
// down to a few words; then the others, down to their widest texts; then the
// names, descriptions and numbers share what is still missing, down to a few
// letters, so that no amount, date or status is pushed out of sight. Only then
// does the table scroll sideways.
void fit_columns(tk::Interp& interp, const std::string& tree) {
    const std::int64_t width = interp.call({"winfo", "width", tree}).as_int();
    if (width <= 1) return;
    const std::vector<std::string> keys = column_keys(interp, tree);
    std::int64_t deficit = -width;
    for (const std::string& key : keys) deficit += column_width(interp, tree, key);
    for (const bool stretching : {true, false}) {
        for (const std::string& key : keys) {
            if (deficit <= 0) return;
            if (stretches(key) != stretching) continue;
            const std::int64_t current = column_width(interp, tree, key);
            const std::int64_t smallest = column_width(interp, tree, key, "-minwidth");
            const std::int64_t given =
                std::min(deficit, std::max<std::int64_t>(0, current - smallest));
            if (given == 0) continue;
            interp.call({tree, "column", key, "-width", current - given});
            deficit -= given;
        }
    }
    if (deficit > 0) narrow_evenly(interp, tree, keys, deficit);
}

std::size_t code_points(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

// Up and Down move from the row with the keyboard focus; a table entered by
// Tab has none until one is given, so the highlighted or the first row takes it.
void give_focus_row(tk::Interp& interp, const std::string& tree) {
    if (!interp.text({tree, "focus"}).empty()) return;
    std::string row = interp.text({tree, "selection"});
    if (row.empty()) {
        const std::vector<Obj> rows = interp.call({tree, "children", ""}).elements(interp.raw());
        if (rows.empty()) return;
        row = rows.front().str();
        interp.call({tree, "selection", "set", row});
    }
    interp.call({tree, "focus", row});
    interp.call({tree, "see", row});
}

}  // namespace

void on_row_activate(tk::Interp& interp, const std::string& tree, std::function<void()> action) {
    const std::string command = interp.command_for(tree, std::move(action));
    for (const char* event : {"<Double-Button-1>", "<Return>", "<KP_Enter>"}) {
        interp.call({"bind", tree, event, command});
    }
}

void fit_columns_to_cells(
    tk::Interp& interp, const std::string& tree, std::size_t row_count,
    const std::function<const std::vector<std::string>&(std::size_t)>& cells_of) {
    const std::vector<std::string> keys = column_keys(interp, tree);
    // Digits share one width, so the longest texts of a column are its widest:
    // only they are measured, a handful per column whatever the row count.
    constexpr std::size_t MEASURED = 6;
    std::vector<std::vector<std::string>> longest(keys.size());
    std::vector<std::size_t> longest_length(keys.size(), 0);
    for (std::size_t row = 0; row < row_count; ++row) {
        const std::vector<std::string>& cells = cells_of(row);
        for (std::size_t column = 0; column < keys.size() && column < cells.size(); ++column) {
            if (stretches(keys[column])) continue;
            const std::size_t length = code_points(cells[column]);
            std::vector<std::string>& kept = longest[column];
            if (length > longest_length[column]) {
                longest_length[column] = length;
                kept.clear();
            }
            if (length + 1 >= longest_length[column] && kept.size() < MEASURED &&
                std::find(kept.begin(), kept.end(), cells[column]) == kept.end()) {
                kept.push_back(cells[column]);
            }
        }
    }
    const std::string font = interp.text({"ttk::style", "lookup", "Treeview", "-font"});
    bool widened = false;
    for (std::size_t column = 0; column < keys.size(); ++column) {
        std::int64_t widest = column_width(interp, tree, keys[column], "-minwidth");
        for (const std::string& text : longest[column]) {
            widest = std::max(widest, text_width(interp, font, text) + CELL_MARGIN);
        }
        if (widest > column_width(interp, tree, keys[column], "-minwidth")) {
            interp.call({tree, "column", keys[column], "-minwidth", widest});
        }
        if (widest > column_width(interp, tree, keys[column])) {
            interp.call({tree, "column", keys[column], "-width", widest});
            widened = true;
        }
    }
    if (widened) fit_columns(interp, tree);
}

std::string make_tree(tk::Interp& interp, const std::string& parent,
                      const std::vector<ColumnSpec>& columns, int height) {
    const std::string frame = interp.unique_path(parent, "table");
    interp.call({"ttk::frame", frame, "-style", "Surface.TFrame"});
    interp.call({"pack", frame, "-fill", "both", "-expand", 1});

    std::vector<Obj> keys;
    for (const ColumnSpec& column : columns) keys.emplace_back(column.key);
    const std::string tree = frame + ".tree";
    const std::string vertical = frame + ".vertical";
    const std::string horizontal = frame + ".horizontal";
    interp.call({"ttk::treeview", tree, "-columns", Obj::list(keys), "-show", "headings", "-height",
                 height, "-selectmode", "browse"});
    interp.call({"ttk::scrollbar", vertical, "-orient", "vertical", "-command",
                 Obj::list({tree, "yview"})});
    interp.call({"ttk::scrollbar", horizontal, "-orient", "horizontal", "-command",
                 Obj::list({tree, "xview"})});
    interp.call({tree, "configure", "-yscrollcommand", Obj::list({vertical, "set"}),
                 "-xscrollcommand", Obj::list({horizontal, "set"})});

    interp.call({"grid", tree, "-row", 0, "-column", 0, "-sticky", "nsew"});
    interp.call({"grid", vertical, "-row", 0, "-column", 1, "-sticky", "ns"});
    interp.call({"grid", horizontal, "-row", 1, "-column", 0, "-sticky", "ew"});
    interp.call({"grid", "rowconfigure", frame, 0, "-weight", 1});
    interp.call({"grid", "columnconfigure", frame, 0, "-weight", 1});

    for (const ColumnSpec& column : columns) configure_column(interp, tree, column);
    interp.call({"bind", tree, "<Configure>",
                 interp.command_for(tree, [&interp, tree] { fit_columns(interp, tree); })});
    interp.call({"bind", tree, "<FocusIn>",
                 interp.command_for(tree, [&interp, tree] { give_focus_row(interp, tree); })});
    for (const auto& [tag, colour_key] : ROW_TAGS) {
        interp.call({tree, "tag", "configure", tag, "-foreground", color(colour_key)});
    }
    return tree;
}

}  // namespace krestal
