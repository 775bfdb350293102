#pragma once

#include <utility>
#include <vector>

namespace krestal {

// A smooth curve through points in order of x, as a polyline: between two
// neighbouring points it runs monotonically from the one to the other (a
// monotone cubic, Fritsch–Butland slopes), so it passes through every point
// and never swings above or below the two points it joins. Each stretch is
// drawn with `steps` segments; fewer than two points give the points alone.
std::vector<std::pair<double, double>> monotone_curve(
    const std::vector<std::pair<double, double>>& points, int steps);

}  // namespace krestal
