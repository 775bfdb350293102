#include "tk/placement.h"

#include <algorithm>

#include "tk/geometry.h"

namespace krestal::tk {

namespace {

int metric(Interp& interp, const char* name, const std::string& window) {
    return static_cast<int>(interp.call({"winfo", name, window}).as_int());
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
    interp.call({"wm", "geometry", window, position_text(x, y)});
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
