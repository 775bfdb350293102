#pragma once

namespace krestal {

// A chart's value scale: from `low` to `high` in `steps` equal, round steps.
struct ChartScale {
    double low = 0;
    double high = 0;
    int steps = 1;

    double step() const { return (high - low) / steps; }
};

// The scale for values from `lowest` to `highest` (zero always in view) with
// about `wanted_steps` grid lines between: each step a whole 1, 2, 2.5 or 5
// times a power of ten, the ends multiples of it, so that every value the
// scale writes is a round number. A range of zeros gets 0 to 100.
ChartScale round_scale(double lowest, double highest, int wanted_steps);

}  // namespace krestal
