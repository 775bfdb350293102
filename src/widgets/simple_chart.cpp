/*
 * Draws a titled bar or line chart as items on a Tk canvas. New data and the canvas's <Configure>
 * event both lead to redraw(), which wipes the canvas and builds it again from the stored title,
 * labels and series. One Plot value carries the geometry of that drawing: redraw() fills it, the
 * two make_room_for steps shift its edges, and the draw steps then read it unchanged. The order
 * matters, because the scale decides the left edge, the left edge decides the slot width, and the
 * slot width places bars, points and dates.
 */
#include "widgets/simple_chart.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/chart_scale.h"
#include "widgets/monotone_curve.h"
#include "widgets/theme.h"

namespace krestal {

namespace {

using tk::Obj;

constexpr const char* NO_DATA = "Няма данни за избрания период";
constexpr const char* GRID_COLOR = "#EDF2F4";

// These two are starting values: make_room_for_scale may push the left edge right, and
// make_room_for_legend the top edge down.
constexpr double PLOT_LEFT = 62;
constexpr double PLOT_TOP = 54;
constexpr double SCALE_TEXT_GAP = 7;   // between a scale text and the axis
constexpr double CANVAS_EDGE_GAP = 6;  // kept free left of the widest scale text
constexpr double LEGEND_TOP = 20;
constexpr double LEGEND_TITLE_GAP = 12;  // the least room between title and legend
constexpr double LEGEND_BELOW_TITLE = 6;
constexpr int SCALE_STEPS = 4;
// Below this height the chart draws its low form; below the lowest it is cut.
constexpr std::int64_t LOW_HEIGHT = 200;
constexpr std::int64_t LOWEST_HEIGHT = CHART_LOWEST_HEIGHT;

std::string muted() {
    return std::string(color("muted"));
}

}  // namespace

std::string format_scale_value(double value) {
    // The default rounding mode rounds halves to even.
    const long long whole = std::llround(std::nearbyint(value));
    // Negating in unsigned arithmetic keeps the most negative long long from overflowing, which a
    // plain -whole would do.
    const unsigned long long magnitude = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole)
                                                   : static_cast<unsigned long long>(whole);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits still to come divide into threes: in "12345" that is at
        // i = 2, with three left, giving "12 345". The test on i keeps "123" from starting with a
        // space.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    // The sign follows the rounded number, so -0.4 is written "0" and not "-0".
    return whole < 0 ? "-" + grouped : grouped;
}

// The plot area and its value scale for one drawing.
struct SimpleChart::Plot {
    // The zeros below are placeholders. y() divides by maximum - minimum, so redraw() must set
    // both before anything asks for a position.
    double left = PLOT_LEFT;
    double right = 0;
    double top = PLOT_TOP;
    double bottom = 0;
    double minimum = 0;
    double maximum = 0;
    double slot = 0;
    double legend_top = LEGEND_TOP;
    int steps = SCALE_STEPS;

    // The value written beside grid line `step`, from the top one down.
    double grid_value(int step) const {
        return maximum - step / static_cast<double>(steps) * (maximum - minimum);
    }

    // Canvas y grows downwards, so the maximum lands on top and the minimum on bottom. With top
    // 54, bottom 318 and a scale of 0 to 100, the value 25 lies at 54 + 0.75 * 264 = 252.
    double y(double value) const {
        return top + (maximum - value) / (maximum - minimum) * (bottom - top);
    }
    // The middle of a slot, shared by dates, dots and bar groups, which keeps them aligned. A
    // value's index is used as its label's index, so a series needs its values in label order.
    double x(std::size_t position) const {
        return left + slot * (static_cast<double>(position) + 0.5);
    }
};

SimpleChart::SimpleChart(tk::Interp& interp, std::string path, std::vector<tk::Obj> options)
    : interp_(interp), path_(std::move(path)) {
    std::vector<Obj> canvas = {"canvas", path_, "-background", "white", "-highlightthickness", 0};
    // The caller's options come last because Tk lets the later of two equal options win, so they
    // can override the defaults above.
    canvas.insert(canvas.end(), options.begin(), options.end());
    interp_.call(canvas);
    // The callback holds this object's address, so the binding has to be gone before the object
    // is; the destructor sees to that.
    interp_.call({"bind", path_, "<Configure>", interp_.command_for(path_, [this] { redraw(); })});
}

// The canvas itself is left in place. Nothing may be thrown out of here, since an exception
// leaving a destructor ends the program.
SimpleChart::~SimpleChart() {
    try {
        // The canvas may outlive this object; it must not call back into it.
        if (interp_.exists(path_)) interp_.call({"bind", path_, "<Configure>", ""});
    } catch (...) {
        // The interpreter may be on its way out with the program.
    }
}

// Replaces the former data as a whole. A kind other than "line" is drawn as bars.
void SimpleChart::set_data(std::string title, std::vector<std::string> labels,
                           std::vector<ChartSeries> series, std::string kind) {
    title_ = std::move(title);
    labels_ = std::move(labels);
    series_ = std::move(series);
    kind_ = std::move(kind);
    redraw();
}

void SimpleChart::redraw() {
    interp_.call({path_, "delete", "all"});
    // Tk reports a width of 1 for a window not yet laid out; the lower bounds on width and height
    // keep the arithmetic below on a usable area until <Configure> brings the real size.
    const double width = static_cast<double>(
        std::max<std::int64_t>(interp_.call({"winfo", "width", path_}).as_int(), 320));
    const double height = static_cast<double>(
        std::max<std::int64_t>(interp_.call({"winfo", "height", path_}).as_int(), LOWEST_HEIGHT));

    // The title is drawn before the plot is measured because make_room_for_legend needs the box of
    // the finished item.
    const std::string title =
        interp_.text({path_, "create", "text", 18, 16, "-anchor", "nw", "-text", title_, "-font",
                      arial_bold(11), "-fill", std::string(color("navy")), "-tags", "title"});
    if (labels_.empty() || series_.empty()) {
        draw_empty(width, height);
        return;
    }

    Plot plot;
    plot.right = width - 20;
    // A low chart keeps its dates: less room below the plot, fewer grid lines.
    const bool low = height < LOW_HEIGHT;
    plot.bottom = height - (low ? 26 : 42);
    // Both ends start at 0, so the scale takes in zero whatever the data: values from 200 to 500
    // give a range of 0 to 500. The bars and the zero line rely on this.
    double lowest = 0;
    double highest = 0;
    for (const ChartSeries& series : series_) {
        for (double value : series.values) {
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    const ChartScale scale = round_scale(lowest, highest, low ? 2 : SCALE_STEPS);
    plot.minimum = scale.low;
    plot.maximum = scale.high;
    // The count comes from the scale, not from the number asked for, so that grid lines and their
    // texts divide the range alike.
    plot.steps = scale.steps;
    make_room_for_scale(plot);
    make_room_for_legend(plot, title);
    // Must follow make_room_for_scale, which may move the left edge. With edges at 62 and 782 and
    // 12 labels, a slot is 60 wide.
    plot.slot =
        (plot.right - plot.left) / static_cast<double>(std::max<std::size_t>(labels_.size(), 1));

    // Later canvas items cover earlier ones, so the grid goes first and the data lies over it.
    draw_scale(plot);
    if (kind_ == "line") {
        draw_lines(plot);
    } else {
        draw_bars(plot);
    }
    draw_labels(plot);
    draw_legend(plot);
}

// Measures in the font that the scale and legend texts are drawn in; changing it in one place only
// would make the reserved room wrong.
double SimpleChart::text_width(const std::string& text) {
    return static_cast<double>(interp_.call({"font", "measure", arial(8), text}).as_int());
}

// Large amounts make long scale texts: the plot moves right until the widest
// of them, minus sign included, stands inside the canvas.
void SimpleChart::make_room_for_scale(Plot& plot) {
    double widest = 0;
    for (int step = 0; step <= plot.steps; ++step) {
        widest = std::max(widest, text_width(format_scale_value(plot.grid_value(step))));
    }
    // The texts end 7 left of the axis. A widest text of 49 just fits the default edge (6 + 49 + 7
    // = 62), while one of 80 moves it to 93.
    plot.left = std::max(PLOT_LEFT, CANVAS_EDGE_GAP + widest + SCALE_TEXT_GAP);
}

// On a narrow canvas a long title reaches the legend: the legend then moves
// below the title, and the plot below the legend by as much.
void SimpleChart::make_room_for_legend(Plot& plot, const std::string& title) {
    double legend_width = 0;
    for (const ChartSeries& series : series_) {
        // Mirrors the steps of draw_legend: 18 from a name to the left side of its square, 8
        // between entries. The leftmost entry has no gap before it, hence the 8 given back below.
        // Names 40 and 60 wide with the right edge at 780 start at 780 - 152 + 8 = 636.
        legend_width += text_width(series.name) + 18 + 8;
    }
    const double legend_left = plot.right - legend_width + 8;
    const std::vector<Obj> box = interp_.call({path_, "bbox", title}).elements(interp_.raw());
    if (box.size() < 4) return;
    const double title_right = box[2].as_double(interp_.raw());
    if (title_right + LEGEND_TITLE_GAP <= legend_left) return;
    plot.legend_top = box[3].as_double(interp_.raw()) + LEGEND_BELOW_TITLE;
    // Keeps the usual distance between legend and plot: a title ending at 36 puts the legend at
    // 42, and the plot top moves by 22, from 54 to 76.
    plot.top += plot.legend_top - LEGEND_TOP;
}

void SimpleChart::draw_empty(double width, double height) {
    interp_.call({path_, "create", "text", width / 2, height / 2, "-text", NO_DATA, "-fill",
                  muted(), "-tags", "empty"});
}

void SimpleChart::draw_scale(const Plot& plot) {
    const std::string axis_color(color("border_strong"));
    const double zero = plot.y(0);
    interp_.call({path_, "create", "line", plot.left, zero, plot.right, zero, "-fill", axis_color,
                  "-tags", "zero"});
    interp_.call({path_, "create", "line", plot.left, plot.top, plot.left, plot.bottom, "-fill",
                  axis_color, "-tags", "axis"});
    for (int step = 0; step <= plot.steps; ++step) {
        const double f = step / static_cast<double>(plot.steps);
        // Evenly spaced from the top, in the same order as grid_value(), so a line stands exactly
        // where y() puts the value written beside it.
        const double gy = plot.top + f * (plot.bottom - plot.top);
        interp_.call({path_, "create", "line", plot.left, gy, plot.right, gy, "-fill", GRID_COLOR,
                      "-tags", "grid"});
        interp_.call({path_, "create", "text", plot.left - SCALE_TEXT_GAP, gy, "-anchor", "e",
                      "-text", format_scale_value(plot.grid_value(step)), "-fill", muted(), "-font",
                      arial(8), "-tags", "scale"});
    }
}

void SimpleChart::draw_lines(const Plot& plot) {
    for (std::size_t s = 0; s < series_.size(); ++s) {
        const ChartSeries& series = series_[s];
        const Obj tags = Obj::list({"line", "series" + std::to_string(s)});
        // A line needs two points; a single value still shows as its dot below.
        if (series.values.size() >= 2) {
            std::vector<std::pair<double, double>> points;
            points.reserve(series.values.size());
            for (std::size_t i = 0; i < series.values.size(); ++i) {
                points.emplace_back(plot.x(i), plot.y(series.values[i]));
            }
            // Smooth, but through every point and never beyond its neighbours,
            // so the line shows no value that is not there; about one bend
            // every four pixels.
            const int steps = std::clamp(static_cast<int>(plot.slot / 4), 1, 12);
            std::vector<Obj> command = {path_, "create", "line"};
            for (const auto& [x, y] : monotone_curve(points, steps)) {
                command.emplace_back(x);
                command.emplace_back(y);
            }
            for (Obj option :
                 {Obj("-fill"), Obj(series.color), Obj("-width"), Obj(2), Obj("-tags"), tags}) {
                command.push_back(option);
            }
            interp_.call(command);
        }
        const Obj dot_tags = Obj::list({"dot", "series" + std::to_string(s)});
        for (std::size_t i = 0; i < series.values.size(); ++i) {
            const double x = plot.x(i);
            const double y = plot.y(series.values[i]);
            interp_.call({path_, "create", "oval", x - 2.5, y - 2.5, x + 2.5, y + 2.5, "-fill",
                          series.color, "-outline", series.color, "-tags", dot_tags});
        }
    }
}

void SimpleChart::draw_bars(const Plot& plot) {
    // The remaining 28 percent of the slot separates neighbouring groups.
    const double group = plot.slot * 0.72;
    // At least 2 wide, because one pixel is taken off below to part adjoining bars. A slot of 60
    // with two series gives a group of 43.2 and bars of 21.6, the second starting at the middle of
    // the slot.
    const double bar =
        std::max(2.0, group / static_cast<double>(std::max<std::size_t>(series_.size(), 1)));
    const double zero = plot.y(0);
    for (std::size_t s = 0; s < series_.size(); ++s) {
        const ChartSeries& series = series_[s];
        const Obj tags = Obj::list({"bar", "series" + std::to_string(s)});
        for (std::size_t i = 0; i < series.values.size(); ++i) {
            const double x1 = plot.x(i) - group / 2 + static_cast<double>(s) * bar;
            const double x2 = x1 + bar - 1;
            const double y = plot.y(series.values[i]);
            // A negative value lies below the zero line on the canvas, so the upper and lower
            // sides are sorted here.
            interp_.call({path_, "create", "rectangle", x1, std::min(zero, y), x2,
                          std::max(zero, y), "-fill", series.color, "-outline", "", "-tags", tags});
        }
    }
}

void SimpleChart::draw_labels(const Plot& plot) {
    // Rounds up to a tenth of the count, so at most ten dates are written: 12 labels give a step
    // of 2 and six dates, 31 a step of 4 and eight.
    const std::size_t step = std::max<std::size_t>(1, (labels_.size() + 9) / 10);
    for (std::size_t i = 0; i < labels_.size(); i += step) {
        interp_.call({path_, "create", "text", plot.x(i), plot.bottom + 9, "-anchor", "n", "-text",
                      labels_[i], "-fill", muted(), "-font", arial(8), "-tags", "label"});
    }
}

void SimpleChart::draw_legend(const Plot& plot) {
    double lx = plot.right;
    // Runs from the last series to the first, as the legend is laid out from the right edge
    // leftwards; it then reads in series order. The test comes before the decrement, so the
    // unsigned index stops after 0 without wrapping.
    for (std::size_t s = series_.size(); s-- > 0;) {
        const ChartSeries& series = series_[s];
        const Obj tags = Obj::list({"legend", "series" + std::to_string(s)});
        const std::string name =
            interp_.text({path_, "create", "text", lx, plot.legend_top, "-anchor", "ne", "-text",
                          series.name, "-fill", muted(), "-font", arial(8), "-tags", tags});
        const std::vector<Obj> box = interp_.call({path_, "bbox", name}).elements(interp_.raw());
        // An empty name has no box; its square then stands where the name would end.
        const double name_left = box.empty() ? lx : box[0].as_double(interp_.raw());
        // Room for the square, 10 wide, and 8 between it and the name. Change these distances
        // together with make_room_for_legend.
        lx = name_left - 18;
        interp_.call({path_, "create", "rectangle", lx, plot.legend_top + 1, lx + 10,
                      plot.legend_top + 11, "-fill", series.color, "-outline", "", "-tags", tags});
        lx -= 8;
    }
}

}  // namespace krestal
