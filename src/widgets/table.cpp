#include "widgets/table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/text.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;

// Only these columns take the width a table has beyond the sum of its columns.
constexpr std::array<std::string_view, 6> STRETCH_KEYS = {"name",      "detail",      "category",
                                                          "allocated", "description", "account"};

// What a narrow table hides, in this order, before its names and descriptions
// would shrink below a readable width: what the editor or another column shows.
// A document's own date and its kind go last: its due date stays beside it,
// and its page or its editor says the kind.
constexpr std::array<std::string_view, 6> HIDDEN_WHEN_NARROW = {"category", "paid",   "method",
                                                                "planned",  "issued", "type"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> ROW_TAGS = {{
    {"overdue", "danger"},
    {"partial", "warning"},
    {"paid", "success"},
    {"incoming", "success"},
    {"outgoing", "danger"},
    {"planned", "muted"},
}};

bool stretches(const std::string& key) {
    for (std::string_view stretch_key : STRETCH_KEYS) {
        if (key == stretch_key) return true;
    }
    return false;
}

// The fonts and the room around a text that a cell and a heading take.
constexpr int CELL_MARGIN = 12;
constexpr int HEADING_MARGIN = 20;
constexpr int SMALLEST_TEXT_COLUMN = 90;
constexpr int LAST_RESORT_WIDTH = 40;
// The least width at which a name still reads.
constexpr int READABLE_NAME_WIDTH = 140;
// Left and right of the text of the note on hidden columns.
constexpr int HIDDEN_NOTE_PADDING = 4;

std::int64_t text_width(tk::Interp& interp, const std::string& font, const std::string& text) {
    return interp.call({"font", "measure", font, text}).as_int();
}

// A column of dates, amounts or statuses is never narrower than its heading;
// a stretching text column may become narrower, down to a few words.
void configure_column(tk::Interp& interp, const std::string& tree, const ColumnSpec& column) {
    interp.call({tree, "heading", column.key, "-text", column.heading});
    const std::int64_t heading = heading_width(interp, tree, column.key);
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

// Takes up to `deficit` pixels from the columns `chosen`, the widest of them
// narrowing first, none below what `floor_of` allows; returns what is left.
std::int64_t narrow_widest_first(tk::Interp& interp, const std::string& tree,
                                 const std::vector<std::string>& keys,
                                 const std::function<bool(const std::string&)>& chosen,
                                 const std::function<std::int64_t(const std::string&)>& floor_of,
                                 std::int64_t deficit) {
    struct Column {
        std::string key;
        std::int64_t width;
        std::int64_t floor;
    };
    std::vector<Column> columns;
    for (const std::string& key : keys) {
        if (chosen(key)) columns.push_back({key, column_width(interp, tree, key), floor_of(key)});
    }
    while (deficit > 0) {
        auto widest = columns.end();
        for (auto column = columns.begin(); column != columns.end(); ++column) {
            if (column->width <= column->floor) continue;
            if (widest == columns.end() || column->width > widest->width) widest = column;
        }
        if (widest == columns.end()) break;
        --widest->width;
        --deficit;
    }
    for (const Column& column : columns) {
        if (column.width == column_width(interp, tree, column.key)) continue;
        // Tk keeps a column at least as wide as its minimum width.
        interp.call({tree, "column", column.key, "-minwidth",
                     std::min(column.width, column_width(interp, tree, column.key, "-minwidth"))});
        interp.call({tree, "column", column.key, "-width", column.width});
    }
    return deficit;
}

// Hands `surplus` pixels to the stretching columns, the narrowest first: Tk
// does so when the table grows, but not when a column is hidden or shown.
void widen_narrowest_first(tk::Interp& interp, const std::string& tree,
                           const std::vector<std::string>& keys, std::int64_t surplus) {
    std::vector<std::pair<std::string, std::int64_t>> columns;
    for (const std::string& key : keys) {
        if (stretches(key)) columns.emplace_back(key, column_width(interp, tree, key));
    }
    if (columns.empty()) return;
    for (; surplus > 0; --surplus) {
        ++std::min_element(columns.begin(), columns.end(), [](const auto& a, const auto& b) {
              return a.second < b.second;
          })->second;
    }
    for (const auto& [key, width] : columns) {
        if (width != column_width(interp, tree, key))
            interp.call({tree, "column", key, "-width", width});
    }
}

// The least width at which a column still reads: amounts, dates, statuses and
// numbers their widest texts, a name a few words under its whole heading.
std::int64_t readable_width(tk::Interp& interp, const std::string& tree, const std::string& key) {
    if (stretches(key)) {
        return std::max<std::int64_t>(READABLE_NAME_WIDTH, heading_width(interp, tree, key));
    }
    return column_width(interp, tree, key, "-minwidth");
}

// The width the columns need at the least to be read.
std::int64_t least_width(tk::Interp& interp, const std::string& tree,
                         const std::vector<std::string>& keys) {
    std::int64_t needed = 0;
    for (const std::string& key : keys) needed += readable_width(interp, tree, key);
    return needed;
}

// A table that hides columns says how many at the right end of its heading
// row ("+2 колони"): the note takes a column of the table's frame between the
// table and its scrollbar, so that it covers no heading.
std::string hidden_note_text(std::size_t hidden) {
    std::string text = std::to_string(hidden);
    text.insert(text.begin(), '+');
    return text + (hidden == 1 ? " колона" : " колони");
}

std::string hidden_note(tk::Interp& interp, const std::string& tree) {
    return interp.text({"winfo", "parent", tree}) + ".hidden_note";
}

std::int64_t hidden_note_width(tk::Interp& interp, std::size_t hidden) {
    if (hidden == 0) return 0;
    const std::string font = interp.text({"ttk::style", "lookup", "HiddenColumns.TLabel", "-font"});
    return text_width(interp, font, hidden_note_text(hidden)) + 2 * HIDDEN_NOTE_PADDING;
}

// The width the note takes from the table now.
std::int64_t shown_note_width(tk::Interp& interp, const std::string& tree) {
    const std::string frame = interp.text({"winfo", "parent", tree});
    return interp.call({"grid", "columnconfigure", frame, 1, "-minsize"}).as_int();
}

void note_hidden_columns(tk::Interp& interp, const std::string& tree, std::size_t hidden) {
    const std::string frame = interp.text({"winfo", "parent", tree});
    const std::string note = hidden_note(interp, tree);
    const std::int64_t width = hidden_note_width(interp, hidden);
    if (shown_note_width(interp, tree) != width) {
        interp.call({"grid", "columnconfigure", frame, 1, "-minsize", width});
    }
    if (hidden == 0) {
        if (interp.exists(note)) interp.call({"grid", "forget", note});
        return;
    }
    if (!interp.exists(note)) {
        interp.call({"ttk::label", note, "-style", "HiddenColumns.TLabel", "-anchor", "center"});
    }
    if (interp.text({note, "cget", "-text"}) != hidden_note_text(hidden)) {
        interp.call({note, "configure", "-text", hidden_note_text(hidden)});
    }
    if (interp.text({"winfo", "manager", note}).empty()) {
        interp.call({"grid", note, "-row", 0, "-column", 1, "-sticky", "new"});
    }
}

// The columns the table shows at this width: all of them when they fit,
// otherwise without the ones a narrow table hides first, one by one, with
// the note that says so.
std::vector<std::string> shown_columns(tk::Interp& interp, const std::string& tree,
                                       std::int64_t width) {
    const std::vector<std::string> all = column_keys(interp, tree);
    std::vector<std::string> keys = all;
    for (std::string_view hidden : HIDDEN_WHEN_NARROW) {
        const std::size_t count = all.size() - keys.size();
        if (least_width(interp, tree, keys) + hidden_note_width(interp, count) <= width) break;
        std::erase(keys, std::string(hidden));
    }
    const bool every = keys.size() == all.size();
    const Obj shown = every ? Obj("#all") : Obj::list(std::vector<Obj>(keys.begin(), keys.end()));
    if (interp.text({tree, "cget", "-displaycolumns"}) != shown.str()) {
        interp.call({tree, "configure", "-displaycolumns", shown});
    }
    note_hidden_columns(interp, tree, all.size() - keys.size());
    return keys;
}

// Tk gives a wider table's extra width to the stretching columns but never
// takes width back, so a narrower table would hide its last columns (often the
// amounts) behind the scrollbar. The stretching columns give up width first,
// down to their headings; then the others, down to their widest texts; then
// the stretching ones again, down to a few words; then the
// names, descriptions and numbers share what is still missing, down to a few
// letters, so that no amount, date or status is pushed out of sight. Only then
// does the table scroll sideways.
void fit_columns(tk::Interp& interp, const std::string& tree) {
    const std::int64_t width = interp.call({"winfo", "width", tree}).as_int();
    if (width <= 1) return;
    const std::vector<std::string> keys =
        shown_columns(interp, tree, width + shown_note_width(interp, tree));
    std::int64_t deficit = -width;
    for (const std::string& key : keys) deficit += column_width(interp, tree, key);
    if (deficit < 0) {
        widen_narrowest_first(interp, tree, keys, -deficit);
        return;
    }
    const auto own_minimum = [&interp, &tree](const std::string& key) {
        return column_width(interp, tree, key, "-minwidth");
    };
    const auto whole_heading = [&interp, &tree, &own_minimum](const std::string& key) {
        return std::max(own_minimum(key), heading_width(interp, tree, key));
    };
    deficit = narrow_widest_first(interp, tree, keys, stretches, whole_heading, deficit);
    deficit = narrow_widest_first(
        interp, tree, keys, [](const std::string& key) { return !stretches(key); }, own_minimum,
        deficit);
    deficit = narrow_widest_first(interp, tree, keys, stretches, own_minimum, deficit);
    narrow_widest_first(
        interp, tree, keys, gives_way_last,
        [](const std::string&) -> std::int64_t { return LAST_RESORT_WIDTH; }, deficit);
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

std::int64_t heading_width(tk::Interp& interp, const std::string& tree, const std::string& key) {
    const std::string heading_font =
        interp.text({"ttk::style", "lookup", "Treeview.Heading", "-font"});
    return text_width(interp, heading_font, interp.text({tree, "heading", key, "-text"})) +
           HEADING_MARGIN;
}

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

void set_least_width(tk::Interp& interp, const std::string& tree, const std::string& key,
                     std::int64_t width) {
    const std::int64_t least = std::max(width, heading_width(interp, tree, key));
    interp.call({tree, "column", key, "-minwidth", least});
    if (column_width(interp, tree, key) < least) {
        interp.call({tree, "column", key, "-width", least});
    }
    fit_columns(interp, tree);
}

std::int64_t widest_text(tk::Interp& interp, const std::vector<std::string>& texts) {
    // The longest texts are the widest but for a letter or two: only a
    // handful is measured, whatever the count.
    constexpr std::size_t MEASURED = 6;
    std::vector<const std::string*> longest;
    for (const std::string& text : texts) longest.push_back(&text);
    const auto longer = [](const std::string* left, const std::string* right) {
        return code_points(*left) > code_points(*right);
    };
    const std::size_t measured = std::min(MEASURED, longest.size());
    std::partial_sort(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(measured),
                      longest.end(), longer);
    const std::string font = interp.text({"ttk::style", "lookup", "Treeview", "-font"});
    std::int64_t widest = 0;
    for (std::size_t index = 0; index < measured; ++index) {
        widest = std::max(widest, text_width(interp, font, *longest[index]) + CELL_MARGIN);
    }
    return widest;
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
    // Column 1 holds the note on hidden columns when there is one.
    interp.call({"grid", vertical, "-row", 0, "-column", 2, "-sticky", "ns"});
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
