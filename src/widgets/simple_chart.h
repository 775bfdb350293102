#pragma once

#include <string>
#include <vector>

#include "tk/interp.h"

namespace krestal {

struct ChartSeries {
    std::string name;
    std::vector<double> values;  // currency units, one per label
    std::string color;           // #RRGGBB
};

// A scale value as the chart writes it: rounded to a whole number (ties to
// even), thousands grouped by a space, a hyphen-minus before negatives.
std::string format_scale_value(double value);

// The least height a chart is drawn whole at (in its low form, dates kept);
// below it the drawing is cut.
inline constexpr int CHART_LOWEST_HEIGHT = 110;

// A titled bar or line chart drawn on a Tk canvas; redrawn from scratch
// whenever its data or its size changes.
class SimpleChart {
  public:
    // Creates the canvas at `path`; `options` are further canvas options
    // (for example {"-height", 360}).
    SimpleChart(tk::Interp& interp, std::string path, std::vector<tk::Obj> options = {});
    ~SimpleChart();
    SimpleChart(const SimpleChart&) = delete;
    SimpleChart& operator=(const SimpleChart&) = delete;

    const std::string& path() const { return path_; }

    void set_data(std::string title, std::vector<std::string> labels,
                  std::vector<ChartSeries> series, std::string kind = "bar");
    void redraw();

  private:
    struct Plot;
    double text_width(const std::string& text);
    void make_room_for_scale(Plot& plot);
    void make_room_for_legend(Plot& plot, const std::string& title);
    void draw_empty(double width, double height);
    void draw_scale(const Plot& plot);
    void draw_lines(const Plot& plot);
    void draw_bars(const Plot& plot);
    void draw_labels(const Plot& plot);
    void draw_legend(const Plot& plot);

    tk::Interp& interp_;
    std::string path_;
    std::string title_;
    std::vector<std::string> labels_;
    std::vector<ChartSeries> series_;
    std::string kind_ = "bar";
};

}  // namespace krestal
