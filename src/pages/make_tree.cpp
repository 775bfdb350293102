#include <algorithm>
#include <array>
#include <cstdint>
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

void configure_column(tk::Interp& interp, const std::string& tree, const ColumnSpec& column) {
    interp.call({tree, "heading", column.key, "-text", column.heading});
    interp.call({tree, "column", column.key, "-width", column.width, "-minwidth", 50, "-anchor",
                 column.anchor, "-stretch", stretches(column.key) ? 1 : 0});
}

// Tk gives a wider table's extra width to the stretching columns but never takes
// width back from them, so a narrower table would hide its last columns (often
// the amounts) behind the scrollbar. Stretching columns give up width first,
// down to their minimum; only then does the table scroll sideways.
void fit_stretching_columns(tk::Interp& interp, const std::string& tree,
                            const std::vector<std::string>& keys) {
    const std::int64_t width = interp.call({"winfo", "width", tree}).as_int();
    if (width <= 1) return;
    std::int64_t total = 0;
    for (const std::string& key : keys) {
        total += interp.call({tree, "column", key, "-width"}).as_int();
    }
    std::int64_t deficit = total - width;
    for (const std::string& key : keys) {
        if (deficit <= 0) break;
        if (!stretches(key)) continue;
        const std::int64_t column_width = interp.call({tree, "column", key, "-width"}).as_int();
        const std::int64_t given = std::min(deficit, std::max<std::int64_t>(0, column_width - 50));
        interp.call({tree, "column", key, "-width", column_width - given});
        deficit -= given;
    }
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
    std::vector<std::string> column_keys;
    for (const ColumnSpec& column : columns) column_keys.push_back(column.key);
    interp.call(
        {"bind", tree, "<Configure>", interp.command_for(tree, [&interp, tree, column_keys] {
             fit_stretching_columns(interp, tree, column_keys);
         })});
    interp.call({"bind", tree, "<FocusIn>",
                 interp.command_for(tree, [&interp, tree] { give_focus_row(interp, tree); })});
    for (const auto& [tag, colour_key] : ROW_TAGS) {
        interp.call({tree, "tag", "configure", tag, "-foreground", color(colour_key)});
    }
    return tree;
}

}  // namespace krestal
