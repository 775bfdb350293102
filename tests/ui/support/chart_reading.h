#pragma once

// Reading a chart back from its canvas, as the user sees it.

#include <string>
#include <vector>

#include "tk/interp.h"

namespace krestal::testing {

struct SeriesReading {
    std::string name;
    std::string color;
    std::vector<double> values;  // currency units, read back from pixels
};

struct ChartReading {
    std::string title;
    std::string kind;  // "bar", "line", or "empty" for the no-data text
    std::vector<std::string> labels;
    std::vector<SeriesReading> series;
};

// Values come from each bar's or dot's height over the zero line, in the
// units of the scale written beside the grid. The canvas must be drawn.
ChartReading read_chart(tk::Interp& interp, const std::string& canvas);

// The scale texts are whole units, so a value read back is close, not exact.
void expect_chart(const ChartReading& shown, const ChartReading& expected);

}  // namespace krestal::testing
