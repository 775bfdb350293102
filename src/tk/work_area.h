#pragma once

#include "tk/interp.h"

namespace krestal::tk {

// A rectangle of the screen, in pixels.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The part of the main screen that windows may use: without the task bar or
// the desktop's panels where the system says where they are, else the whole
// screen.
ScreenArea work_area(Interp& interp);

}  // namespace krestal::tk
