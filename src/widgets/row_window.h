#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

// Which rows of a long list a table holds: the rows in view and a margin on
// each side, so that a step of the keyboard or the wheel finds its next row
// already there. The arithmetic alone, without the toolkit.

namespace krestal {

struct RowWindow {
    std::size_t top = 0;    // the first row in view
    std::size_t start = 0;  // the first row held
    std::size_t end = 0;    // one past the last row held

    std::size_t held() const { return end - start; }
    bool holds(std::size_t row) const { return row >= start && row < end; }
};

// The rows to hold to show `visible` rows from `wanted_top` of `count`: the
// top is moved so that no empty space is shown below the last row.
inline RowWindow window_for(std::size_t wanted_top, std::size_t visible, std::size_t count,
                            std::size_t margin) {
    const std::size_t last_top = count > visible ? count - visible : 0;
    RowWindow window;
    window.top = std::min(wanted_top, last_top);
    window.start = window.top > margin ? window.top - margin : 0;
    window.end = std::min(count, window.top + visible + margin);
    return window;
}

// The part of the list in view as a scrollbar shows it: its first and last
// fraction.
inline std::pair<double, double> scrollbar_fractions(std::size_t top, std::size_t visible,
                                                     std::size_t count) {
    if (count == 0) return {0.0, 1.0};
    const double first = static_cast<double>(top) / static_cast<double>(count);
    const double last =
        static_cast<double>(std::min(count, top + visible)) / static_cast<double>(count);
    return {first, last};
}

// The row a scrollbar dragged to `fraction` puts at the top.
inline std::size_t top_at_fraction(double fraction, std::size_t count) {
    if (!(fraction > 0.0)) return 0;  // also a fraction that is not a number
    const double row = fraction * static_cast<double>(count) + 0.5;
    return row >= static_cast<double>(count) ? count : static_cast<std::size_t>(row);
}

// `top` moved by `rows`, never above the first row.
inline std::size_t moved_top(std::size_t top, long long rows) {
    if (rows >= 0) return top + static_cast<std::size_t>(rows);
    const auto up = static_cast<std::size_t>(-rows);
    return up > top ? 0 : top - up;
}

}  // namespace krestal
