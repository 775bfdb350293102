/*
 * Reads table rows out of a Tk tree widget, prints them for test failures, and runs the event loop
 * until a condition holds. Both row forms come from the same reading; the shown form drops the
 * item ids, so comparisons do not depend on them.
 */
#include "support/page_support.h"

#include <tcl.h>

#include <memory>

namespace krestal::testing {

std::ostream& operator<<(std::ostream& out, const TreeRow& row) {
    out << row.id << " {";
    for (const std::string& value : row.values) out << value << " | ";
    return out << "tags: " << row.tags << "}";
}

std::vector<TreeRow> tree_rows(tk::Interp& interp, const std::string& tree) {
    std::vector<TreeRow> rows;
    // The empty item id names the tree's invisible root, so nested rows are not visited.
    for (const tk::Obj& id : interp.call({tree, "children", ""}).elements()) {
        TreeRow row{id.str(), {}, interp.text({tree, "item", id, "-tags"})};
        for (const tk::Obj& value : interp.call({tree, "item", id, "-values"}).elements()) {
            row.values.push_back(value.str());
        }
        rows.push_back(row);
    }
    return rows;
}

std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
    out << "{";
    for (const std::string& value : row.values) out << value << " | ";
    return out << "tags: " << row.tags << "}";
}

std::vector<ShownRow> shown_rows(tk::Interp& interp, const std::string& tree) {
    std::vector<ShownRow> rows;
    for (const TreeRow& row : tree_rows(interp, tree)) rows.push_back({row.values, row.tags});
    return rows;
}

bool run_event_loop_until(tk::Interp& interp, const std::function<bool()>& done) {
    // Shared with the timer's command, which stays behind once cancelled.
    auto given_up = std::make_shared<bool>(false);
    // The timer also wakes Tcl_DoOneEvent, which would otherwise sleep on when no other event
    // comes.
    const std::string limit = interp.after(60'000, [given_up] { *given_up = true; });
    while (!done() && !*given_up) Tcl_DoOneEvent(TCL_ALL_EVENTS);
    interp.call({"after", "cancel", limit});
    // Asked afresh, so a condition that came true together with the limit still counts as success.
    return done();
}

}  // namespace krestal::testing
