#include "widgets/monotone_curve.h"

#include <algorithm>

namespace krestal {

namespace {

using Point = std::pair<double, double>;

// The slope of the curve at each point: zero where the points turn, the
// harmonic mean of the two neighbouring secants elsewhere, the secant itself
// at either end. These never let a cubic stretch overshoot its ends.
std::vector<double> slopes(const std::vector<Point>& points) {
    const std::size_t count = points.size();
    std::vector<double> secants(count - 1);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        secants[i] =
            (points[i + 1].second - points[i].second) / (points[i + 1].first - points[i].first);
    }
    std::vector<double> result(count);
    result.front() = secants.front();
    result.back() = secants.back();
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const double before = secants[i - 1];
        const double after = secants[i];
        result[i] = before * after <= 0 ? 0 : 2 * before * after / (before + after);
    }
    return result;
}

}  // namespace

std::vector<Point> monotone_curve(const std::vector<Point>& points, int steps) {
    if (points.size() < 2) return points;
    const std::vector<double> slope = slopes(points);
    const int parts = std::max(1, steps);
    std::vector<Point> curve;
    curve.reserve((points.size() - 1) * static_cast<std::size_t>(parts) + 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[i + 1];
        const double width = x1 - x0;
        curve.push_back(points[i]);
        for (int step = 1; step < parts; ++step) {
            const double t = static_cast<double>(step) / parts;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * width * slope[i] +
                             (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * width * slope[i + 1];
            // Rounding can step a hair past an end; the curve stays between them.
            curve.emplace_back(x0 + t * width, std::clamp(y, std::min(y0, y1), std::max(y0, y1)));
        }
    }
    curve.push_back(points.back());
    return curve;
}

}  // namespace krestal
