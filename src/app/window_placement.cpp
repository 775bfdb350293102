#include "app/window_placement.h"

#include <algorithm>

namespace krestal {

namespace {

constexpr int PREFERRED_WIDTH = 1460;
constexpr int PREFERRED_HEIGHT = 880;
constexpr int SMALLEST_WIDTH = 1180;
constexpr int SMALLEST_HEIGHT = 720;
// What the system's frame adds around the window's inside: borders and a
// title bar. The window's size never counts them.
constexpr int FRAME_WIDTH = 16;
constexpr int FRAME_HEIGHT = 40;

}  // namespace

WindowPlacement main_window_placement(const tk::ScreenArea& work_area, int screen_width,
                                      int screen_height) {
    WindowPlacement placement;
    placement.min_width = std::min(SMALLEST_WIDTH, screen_width);
    placement.min_height = std::min(SMALLEST_HEIGHT, screen_height);
    placement.width =
        std::max(placement.min_width, std::min(PREFERRED_WIDTH, work_area.width - FRAME_WIDTH));
    placement.height =
        std::max(placement.min_height, std::min(PREFERRED_HEIGHT, work_area.height - FRAME_HEIGHT));
    placement.x = work_area.x + std::max(0, (work_area.width - placement.width) / 2);
    placement.y = work_area.y + std::max(0, (work_area.height - placement.height) / 2);
    return placement;
}

}  // namespace krestal
