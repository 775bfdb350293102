#include "widgets/simple_chart.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/theme.h"

namespace krestal {

namespace {

using tk::Obj;

constexpr const char* NO_DATA = "Няма данни за избрания период";
constexpr const char* GRID_COLOR = "#EDF2F4";

std::string muted() {
    return std::string(color("muted"));
}

}  // namespace

std::string format_scale_value(double value) {
    // The default rounding mode rounds halves to even.
    const long long whole = std::llround(std::nearbyint(value));
    const unsigned long long magnitude = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole)
                                                   : static_cast<unsigned long long>(whole);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return whole < 0 ? "-" + grouped : grouped;
}

// The plot area and its value scale for one drawing.
struct SimpleChart::Plot {
    double left = 62;
    double right = 0;
    double top = 54;
    double bottom = 0;
    double minimum = 0;
    double maximum = 0;
    double slot = 0;

    double y(double value) const {
        return top + (maximum - value) / (maximum - minimum) * (bottom - top);
    }
    double x(std::size_t position) const {
        return left + slot * (static_cast<double>(position) + 0.5);
    }
};

SimpleChart::SimpleChart(tk::Interp& interp, std::string path, std::vector<tk::Obj> options)
    : interp_(interp), path_(std::move(path)) {
    std::vector<Obj> canvas = {"canvas", path_, "-background", "white", "-highlightthickness", 0};
    canvas.insert(canvas.end(), options.begin(), options.end());
    interp_.call(canvas);
    interp_.call({"bind", path_, "<Configure>", interp_.command_for(path_, [this] { redraw(); })});
}

SimpleChart::~SimpleChart() {
    try {
        // The canvas may outlive this object; it must not call back into it.
        if (interp_.exists(path_)) interp_.call({"bind", path_, "<Configure>", ""});
    } catch (...) {
        // The interpreter may be on its way out with the program.
    }
}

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
    const double width = static_cast<double>(
        std::max<std::int64_t>(interp_.call({"winfo", "width", path_}).as_int(), 320));
    const double height = static_cast<double>(
        std::max<std::int64_t>(interp_.call({"winfo", "height", path_}).as_int(), 200));

    interp_.call({path_, "create", "text", 18, 16, "-anchor", "nw", "-text", title_, "-font",
                  arial_bold(11), "-fill", std::string(color("navy")), "-tags", "title"});
    if (labels_.empty() || series_.empty()) {
        draw_empty(width, height);
        return;
    }

    Plot plot;
    plot.right = width - 20;
    plot.bottom = height - 42;
    for (const ChartSeries& series : series_) {
        for (double value : series.values) {
            plot.minimum = std::min(plot.minimum, value);
            plot.maximum = std::max(plot.maximum, value);
        }
    }
    if (plot.minimum == plot.maximum) plot.maximum = plot.minimum + 1;
    const double pad = (plot.maximum - plot.minimum) * 0.08;
    plot.minimum -= pad;
    plot.maximum += pad;
    plot.slot =
        (plot.right - plot.left) / static_cast<double>(std::max<std::size_t>(labels_.size(), 1));

    draw_scale(plot);
    if (kind_ == "line") {
        draw_lines(plot);
    } else {
        draw_bars(plot);
    }
    draw_labels(plot);
    draw_legend(plot);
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
    for (int step = 0; step <= 4; ++step) {
        const double f = step / 4.0;
        const double gy = plot.top + f * (plot.bottom - plot.top);
        const double gv = plot.maximum - f * (plot.maximum - plot.minimum);
        interp_.call({path_, "create", "line", plot.left, gy, plot.right, gy, "-fill", GRID_COLOR,
                      "-tags", "grid"});
        interp_.call({path_, "create", "text", plot.left - 7, gy, "-anchor", "e", "-text",
                      format_scale_value(gv), "-fill", muted(), "-font", arial(8), "-tags",
                      "scale"});
    }
}

void SimpleChart::draw_lines(const Plot& plot) {
    for (std::size_t s = 0; s < series_.size(); ++s) {
        const ChartSeries& series = series_[s];
        const Obj tags = Obj::list({"line", "series" + std::to_string(s)});
        if (series.values.size() >= 2) {
            std::vector<Obj> command = {path_, "create", "line"};
            for (std::size_t i = 0; i < series.values.size(); ++i) {
                command.emplace_back(plot.x(i));
                command.emplace_back(plot.y(series.values[i]));
            }
            for (Obj option : {Obj("-fill"), Obj(series.color), Obj("-width"), Obj(2),
                               Obj("-smooth"), Obj(1), Obj("-tags"), tags}) {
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
    const double group = plot.slot * 0.72;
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
            interp_.call({path_, "create", "rectangle", x1, std::min(zero, y), x2,
                          std::max(zero, y), "-fill", series.color, "-outline", "", "-tags", tags});
        }
    }
}

void SimpleChart::draw_labels(const Plot& plot) {
    const std::size_t step = std::max<std::size_t>(1, (labels_.size() + 9) / 10);
    for (std::size_t i = 0; i < labels_.size(); i += step) {
        interp_.call({path_, "create", "text", plot.x(i), plot.bottom + 9, "-anchor", "n", "-text",
                      labels_[i], "-fill", muted(), "-font", arial(8), "-tags", "label"});
    }
}

void SimpleChart::draw_legend(const Plot& plot) {
    double lx = plot.right;
    for (std::size_t s = series_.size(); s-- > 0;) {
        const ChartSeries& series = series_[s];
        const Obj tags = Obj::list({"legend", "series" + std::to_string(s)});
        const std::string name =
            interp_.text({path_, "create", "text", lx, 20, "-anchor", "ne", "-text", series.name,
                          "-fill", muted(), "-font", arial(8), "-tags", tags});
        const std::vector<Obj> box = interp_.call({path_, "bbox", name}).elements(interp_.raw());
        // An empty name has no box; its square then stands where the name would end.
        const double name_left = box.empty() ? lx : box[0].as_double(interp_.raw());
        lx = name_left - 18;
        interp_.call({path_, "create", "rectangle", lx, 21, lx + 10, 31, "-fill", series.color,
                      "-outline", "", "-tags", tags});
        lx -= 8;
    }
}

}  // namespace krestal
