#include "tk/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "tk/geometry.h"

namespace krestal::tk {

namespace {

int metric(Interp& interp, const char* name, const std::string& window) {
    return static_cast<int>(interp.call({"winfo", name, window}).as_int());
}

// How far a window moves down and right to leave the title bar of one it
// would cover in view.
constexpr int STACK_STEP = 32;

// Where a top-level window stands ("WxH+X+Y"), when the toolkit says.
std::optional<std::pair<int, int>> position_of(Interp& interp, const std::string& window) {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    const std::string geometry = interp.text({"wm", "geometry", window});
    if (std::sscanf(geometry.c_str(), "%dx%d+%d+%d", &width, &height, &x, &y) != 4) {
        return std::nullopt;
    }
    return std::make_pair(x, y);
}

// A dialog opened over a dialog of the same size would hide it exactly: it
// moves by steps until no other window of the program (apart from
// `reference`'s own) stands at its corner.
std::pair<int, int> clear_of_others(Interp& interp, const std::string& window,
                                    const std::string& reference, int x, int y) {
    std::vector<std::pair<int, int>> taken;
    const std::string reference_window = interp.text({"winfo", "toplevel", reference});
    for (const Obj& other : interp.call({"wm", "stackorder", "."}).elements(interp.raw())) {
        const std::string name = other.str();
        if (name == window || name == reference_window) continue;
        if (const auto position = position_of(interp, name)) taken.push_back(*position);
    }
    const auto covers = [&](const std::pair<int, int>& corner) {
        return std::abs(corner.first - x) < STACK_STEP && std::abs(corner.second - y) < STACK_STEP;
    };
    for (std::size_t step = 0; step <= taken.size(); ++step) {
        if (std::none_of(taken.begin(), taken.end(), covers)) break;
        x += STACK_STEP;
        y += STACK_STEP;
    }
    return {x, y};
}

}  // namespace

void center_over(Interp& interp, const std::string& window, const std::string& reference) {
    interp.update_idletasks();
    // A window not yet on screen knows only the size it asks for.
    const bool mapped = interp.call({"winfo", "ismapped", window}).as_bool(interp.raw());
    const auto size = [&](const char* actual, const char* requested) {
        return metric(interp, mapped ? actual : requested, window);
    };
    // A negative half-difference rounds toward zero here, not down; either way
    // it stays below the 20-pixel minimum that replaces it.
    const int x =
        metric(interp, "rootx", reference) +
        std::max(20, (metric(interp, "width", reference) - size("width", "reqwidth")) / 2);
    const int y =
        metric(interp, "rooty", reference) +
        std::max(20, (metric(interp, "height", reference) - size("height", "reqheight")) / 2);
    const auto [placed_x, placed_y] = clear_of_others(interp, window, reference, x, y);
    interp.call({"wm", "geometry", window, position_text(placed_x, placed_y)});
}

void center_on_screen(Interp& interp, const std::string& window) {
    interp.update_idletasks();
    const int x = std::max(
        0, (metric(interp, "screenwidth", window) - metric(interp, "reqwidth", window)) / 2);
    const int y = std::max(
        0, (metric(interp, "screenheight", window) - metric(interp, "reqheight", window)) / 2);
    interp.call({"wm", "geometry", window, position_text(x, y)});
}

}  // namespace krestal::tk
