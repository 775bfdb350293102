/*
 * Finds the rectangle that windows may occupy, asking the platform first and falling back to the
 * full screen size that Tk reports. Each platform branch supplies its own system_work_area, with
 * an empty optional for "no usable answer", so work_area needs no platform code.
 */
#include "tk/work_area.h"

#include <optional>

// The system's header first: the toolkit's own stands in for parts of Xlib.
#ifdef _WIN32
#include <windows.h>
#endif
#include <tk.h>
#ifndef _WIN32
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace krestal::tk {

namespace {

ScreenArea whole_screen(Interp& interp) {
    return {0, 0, static_cast<int>(interp.call({"winfo", "screenwidth", "."}).as_int()),
            static_cast<int>(interp.call({"winfo", "screenheight", "."}).as_int())};
}

#ifdef _WIN32

std::optional<ScreenArea> system_work_area(Interp&) {
    RECT area;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return std::nullopt;
    // RECT holds edges, not sizes. With a 40-pixel bar below a 1920 by 1080 screen the edges are
    // 0, 0, 1920, 1040, which gives a height of 1040.
    return ScreenArea{area.left, area.top, area.right - area.left, area.bottom - area.top};
}

#else

// The desktop's own answer (_NET_WORKAREA on the root window), absent when no
// window manager publishes one.
std::optional<ScreenArea> system_work_area(Interp& interp) {
    Tk_Window main_window = Tk_MainWindow(interp.raw());
    if (main_window == nullptr) return std::nullopt;
    Display* display = Tk_Display(main_window);
    // True means that the atom is only looked up, not created; None then shows that nothing on
    // this display has ever used the name.
    const Atom property = XInternAtom(display, "_NET_WORKAREA", True);
    if (property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Offset 0 and length 4 fetch the first four 32-bit items. The property holds four per virtual
    // desktop, so this is the first desktop's area.
    const int status =
        XGetWindowProperty(display, RootWindow(display, Tk_ScreenNumber(main_window)), property, 0,
                           4, False, XA_CARDINAL, &type, &format, &count, &remaining, &data);
    std::optional<ScreenArea> area;
    // Success alone is not enough: the call also succeeds when the property is missing or has
    // another type, so type, format and count are checked before the data is read.
    if (status == Success && type == XA_CARDINAL && format == 32 && count >= 4) {
        // Format 32 arrives as longs, whatever their size.
        const auto* values = reinterpret_cast<const long*>(data);
        area = ScreenArea{static_cast<int>(values[0]), static_cast<int>(values[1]),
                          static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    // Xlib allocated the buffer, so it is released here even when its contents were rejected.
    if (data != nullptr) XFree(data);
    return area;
}

#endif

}  // namespace

ScreenArea work_area(Interp& interp) {
    const ScreenArea screen = whole_screen(interp);
    const std::optional<ScreenArea> area = system_work_area(interp);
    // An area without width or height is treated like no answer, so callers do not size a window
    // to nothing.
    if (!area || area->width <= 0 || area->height <= 0) return screen;
    return *area;
}

}  // namespace krestal::tk
