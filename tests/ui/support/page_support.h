#pragma once

// What the page tests share: a stand-in for the main window, and the rows of a
// table as the user sees them.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pages/page_host.h"
#include "tk/interp.h"

namespace krestal::testing {

// Reloads what the main window would reload: the page on top, which is the
// page under test (nothing when `reload` is empty).
struct OnePageHost : PageHost {
    std::function<void()> reload;
    int refreshes = 0;
    void refresh_all() override {
        ++refreshes;
        if (reload) reload();
    }
    void handle_database_reset() override {}
    void handle_database_restore() override {}
    int damage_reports = 0;
    void handle_damaged_database() override { ++damage_reports; }
};

// One row of a table: its item id, its cell texts and its tags.
struct TreeRow {
    std::string id;
    std::vector<std::string> values;
    std::string tags;
    bool operator==(const TreeRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TreeRow& row);

// The top-level rows of `tree`, in their shown order.
std::vector<TreeRow> tree_rows(tk::Interp& interp, const std::string& tree);

// A row as the user sees it: its cell texts and its tags (its colours).
struct ShownRow {
    std::vector<std::string> values;
    std::string tags;
    bool operator==(const ShownRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownRow& row);

// The top-level rows of `tree` as the user sees them, in their shown order.
std::vector<ShownRow> shown_rows(tk::Interp& interp, const std::string& tree);

// Runs the event loop until `done` holds, as the program's loop would run
// meanwhile: each round sleeps until the next event, so news from a worker
// thread is taken as soon as it is posted. A limit of a minute turns news that
// never comes into a failure instead of a hang. Whether `done` holds.
bool run_event_loop_until(tk::Interp& interp, const std::function<bool()>& done);

}  // namespace krestal::testing
