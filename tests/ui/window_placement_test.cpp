/*
 * Checks the size, position and minimum size computed for the main window from a work area and a
 * screen size, as a table of plain numbers that needs no display.
 */
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace krestal {
namespace {

TEST(MainWindowPlacement, TakesItsOwnSizeOrTheLargestThatFitsButNotBelowTheSmallest) {
    struct Case {
        const char* screen;
        tk::ScreenArea work_area;
        int screen_width;
        int screen_height;
        WindowPlacement expected;
    };
    // Expected values are width, height, x, y and the minimum size. The window is centred in the
    // work area: with a panel on the left, x is 64 + (1856 - 1460) / 2 = 262. In the task bar case
    // 728 - 40 = 688 would be below the smallest height, so 720 is expected.
    const Case cases[] = {
        {"a large screen", {0, 0, 1920, 1040}, 1920, 1080, {1460, 880, 230, 80, 1180, 720}},
        {"a test screen without panels",
         {0, 0, 1600, 1000},
         1600,
         1000,
         {1460, 880, 70, 60, 1180, 720}},
        {"1366 × 768 with a task bar", {0, 0, 1366, 728}, 1366, 768, {1350, 720, 8, 4, 1180, 720}},
        {"1366 × 768 without panels", {0, 0, 1366, 768}, 1366, 768, {1350, 728, 8, 20, 1180, 720}},
        {"1920 × 1080 at 125 %", {0, 0, 1536, 824}, 1536, 864, {1460, 784, 38, 20, 1180, 720}},
        {"a panel on the left", {64, 0, 1856, 1080}, 1920, 1080, {1460, 880, 262, 100, 1180, 720}},
        {"a screen smaller than the smallest",
         {0, 0, 1024, 600},
         1024,
         600,
         {1024, 600, 0, 0, 1024, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const WindowPlacement placed =
            main_window_placement(c.work_area, c.screen_width, c.screen_height);
        EXPECT_EQ(placed, c.expected)
            << placed.width << "x" << placed.height << "+" << placed.x << "+" << placed.y << " min "
            << placed.min_width << "x" << placed.min_height;
    }
}

}  // namespace
}  // namespace krestal
