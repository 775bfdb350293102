#include "widgets/chart_scale.h"

#include <algorithm>
#include <cmath>

namespace krestal {

namespace {

// Room kept between the extreme values and the ends of the scale, as a part
// of the range, on the side away from zero.
constexpr double MARGIN = 0.08;

// The smallest round step at least `raw`: 1, 2, 2.5 or 5 times a power of
// ten, never below 1 (the scale writes whole numbers).
double round_step(double raw) {
    if (raw <= 1) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        // 2.5 of a unit would write halves.
        if (factor == 2.5 && power < 10) continue;
        if (raw <= factor * power * (1 + 1e-12)) return factor * power;
    }
    return 10 * power;
}

}  // namespace

ChartScale round_scale(double lowest, double highest, int wanted_steps) {
    double low = std::min(lowest, 0.0);
    double high = std::max(highest, 0.0);
    if (low == high) return {0, 100, std::max(wanted_steps, 1)};
    const double margin = (high - low) * MARGIN;
    if (high > 0) high += margin;
    if (low < 0) low -= margin;
    const double step = round_step((high - low) / std::max(wanted_steps, 1));
    ChartScale scale;
    scale.low = std::floor(low / step) * step;
    scale.high = std::ceil(high / step) * step;
    scale.steps = std::max(1, static_cast<int>(std::lround((scale.high - scale.low) / step)));
    return scale;
}

}  // namespace krestal
