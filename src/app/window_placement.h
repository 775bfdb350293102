#pragma once

#include "tk/work_area.h"

namespace krestal {

// Where the main window opens and how small it may become.
struct WindowPlacement {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int min_width = 0;
    int min_height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

// The window's own size of 1460 × 880 where the work area holds it with its
// frame; else the largest size that fits, but never below 1180 × 720 unless the
// screen itself is smaller. Centred on the work area.
WindowPlacement main_window_placement(const tk::ScreenArea& work_area, int screen_width,
                                      int screen_height);

}  // namespace krestal
