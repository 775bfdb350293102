#include "tk/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "tk/geometry.h"
#include "tk/work_area.h"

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

// Where a window's corner may stand so that the whole window, its title bar
// included, stays within the work area.
struct CornerLimits {
    int left, top, right, bottom;
    int clamp_x(int x) const { return std::clamp(x, left, std::max(left, right)); }
    int clamp_y(int y) const { return std::clamp(y, top, std::max(top, bottom)); }
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Room left for the title bar and frame the window manager adds.
constexpr int FRAME_ALLOWANCE = 40;

CornerLimits corner_limits(Interp& interp, int width, int height) {
    const ScreenArea area = work_area(interp);
    return {area.x, area.y, area.x + area.width - width - FRAME_ALLOWANCE / 4,
            area.y + area.height - height - FRAME_ALLOWANCE};
}

// A dialog opened over a dialog of the same size would hide it exactly: it
// moves by steps, down and right while the screen holds it, else up and left,
// until no other window of the program (apart from `reference`'s own) stands
// at its corner.
std::pair<int, int> clear_of_others(Interp& interp, const std::string& window,
                                    const std::string& reference, int x, int y,
                                    const CornerLimits& limits) {
    std::vector<std::pair<int, int>> taken;
    const std::string reference_window = interp.text({"winfo", "toplevel", reference});
    for (const Obj& other : interp.call({"wm", "stackorder", "."}).elements(interp.raw())) {
        const std::string name = other.str();
        if (name == window || name == reference_window) continue;
        if (const auto position = position_of(interp, name)) taken.push_back(*position);
    }
    const auto free = [&](int corner_x, int corner_y) {
        return std::none_of(taken.begin(), taken.end(), [&](const std::pair<int, int>& corner) {
            return std::abs(corner.first - corner_x) < STACK_STEP &&
                   std::abs(corner.second - corner_y) < STACK_STEP;
        });
    };
    const int start_x = limits.clamp_x(x);
    const int start_y = limits.clamp_y(y);
    // Steps from the start: along the diagonal first, down and right before
    // up and left, then off it (a full diagonal on a small screen).
    const int reach = static_cast<int>(taken.size()) + 1;
    std::vector<std::pair<int, int>> steps;
    for (int across = -reach; across <= reach; ++across) {
        for (int down = -reach; down <= reach; ++down) steps.emplace_back(across, down);
    }
    const auto preference = [](const std::pair<int, int>& step) {
        const auto [across, down] = step;
        return std::make_tuple(std::abs(across - down), across < 0 || down < 0,
                               std::abs(across) + std::abs(down));
    };
    std::stable_sort(steps.begin(), steps.end(), [&](const auto& left, const auto& right) {
        return preference(left) < preference(right);
    });
    for (const auto& [across, down] : steps) {
        const int corner_x = start_x + across * STACK_STEP;
        const int corner_y = start_y + down * STACK_STEP;
        if (limits.holds(corner_x, corner_y) && free(corner_x, corner_y)) {
            return {corner_x, corner_y};
        }
    }
    return {start_x, start_y};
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
    const CornerLimits limits =
        corner_limits(interp, size("width", "reqwidth"), size("height", "reqheight"));
    const auto [placed_x, placed_y] = clear_of_others(interp, window, reference, x, y, limits);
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
