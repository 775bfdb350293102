/*
 * Turns a chart drawn on a Tk canvas back into texts and numbers, so that a test can compare what
 * is shown with what was meant. The reader finds items by their canvas tags, derives the units per
 * pixel from the scale texts and grid lines, then measures each mark against the zero line. The
 * comparison takes texts and colours exactly and values within one unit.
 */
#include "support/chart_reading.h"

#include <gtest/gtest.h>

namespace krestal::testing {

namespace {

using tk::Obj;

class Canvas {
  public:
    Canvas(tk::Interp& interp, std::string path) : interp_(interp), path_(std::move(path)) {}

    std::vector<Obj> items(const std::string& tags) {
        return interp_.call({path_, "find", "withtag", tags}).elements();
    }

    std::vector<double> coords(const Obj& item) {
        std::vector<double> result;
        for (const Obj& value : interp_.call({path_, "coords", item}).elements()) {
            result.push_back(value.as_double());
        }
        return result;
    }

    std::string option(const Obj& item, const std::string& name) {
        return interp_.text({path_, "itemcget", item, name});
    }

    std::string type(const Obj& item) { return interp_.text({path_, "type", item}); }

  private:
    tk::Interp& interp_;
    std::string path_;
};

}  // namespace

ChartReading read_chart(tk::Interp& interp, const std::string& path) {
    Canvas canvas(interp, path);
    ChartReading reading;
    reading.title = canvas.option(canvas.items("title").at(0), "-text");
    for (const Obj& label : canvas.items("label")) {
        reading.labels.push_back(canvas.option(label, "-text"));
    }
    // A chart without data ends here, before front() and back() are called on scale and grid lists
    // that could be empty.
    if (!canvas.items("empty").empty()) {
        reading.kind = "empty";
        return reading;
    }
    reading.kind = canvas.items("bar").empty() ? "line" : "bar";

    const std::vector<Obj> scale = canvas.items("scale");
    const std::vector<Obj> grid = canvas.items("grid");
    auto scale_value = [&](const Obj& text) {
        std::string digits = canvas.option(text, "-text");
        // Without this, std::stod would stop at the grouping space and read "1 000" as 1.
        std::erase(digits, ' ');
        return std::stod(digits);
    };
    // Texts and lines must be stacked in the same order; which end comes first does not matter, as
    // both signs flip. With "0" at y 300 and "1 000" at y 100: (0 - 1000) / (100 - 300) = 5 units
    // per pixel.
    const double units_per_pixel = (scale_value(scale.front()) - scale_value(scale.back())) /
                                   (canvas.coords(grid.back())[1] - canvas.coords(grid.front())[1]);
    const double zero = canvas.coords(canvas.items("zero").at(0))[1];

    // Series are numbered from 0 without gaps: the first number that has no legend ends the
    // reading.
    for (std::size_t index = 0;; ++index) {
        const std::string series_tag = "series" + std::to_string(index);
        const std::vector<Obj> legend = canvas.items("legend&&" + series_tag);
        if (legend.empty()) break;
        SeriesReading series;
        for (const Obj& part : legend) {
            if (canvas.type(part) == "text") {
                series.name = canvas.option(part, "-text");
            } else {
                series.color = canvas.option(part, "-fill");
            }
        }
        const std::string marks = reading.kind == "bar" ? "bar&&" : "dot&&";
        for (const Obj& mark : canvas.items(marks + series_tag)) {
            // The box is x1, y1, x2, y2, with y growing downwards. With zero at 300, a bar from
            // 100 to 300 gives 600 - 100 - 300 = 200 pixels, and one from 300 to 340 gives -40.
            const std::vector<double> box = canvas.coords(mark);
            // A bar spans the zero line and its value; a dot is centred on its value.
            const double pixels =
                reading.kind == "bar" ? 2 * zero - box[1] - box[3] : zero - (box[1] + box[3]) / 2;
            series.values.push_back(pixels * units_per_pixel);
        }
        reading.series.push_back(series);
    }
    return reading;
}

void expect_chart(const ChartReading& shown, const ChartReading& expected) {
    EXPECT_EQ(shown.title, expected.title);
    EXPECT_EQ(shown.kind, expected.kind);
    EXPECT_EQ(shown.labels, expected.labels);
    // A fatal check, because the loop below indexes the shown series by the expected count.
    ASSERT_EQ(shown.series.size(), expected.series.size());
    for (std::size_t s = 0; s < expected.series.size(); ++s) {
        SCOPED_TRACE(expected.series[s].name);
        EXPECT_EQ(shown.series[s].name, expected.series[s].name);
        EXPECT_EQ(shown.series[s].color, expected.series[s].color);
        ASSERT_EQ(shown.series[s].values.size(), expected.series[s].values.size());
        for (std::size_t i = 0; i < expected.series[s].values.size(); ++i) {
            EXPECT_NEAR(shown.series[s].values[i], expected.series[s].values[i], 1.0) << i;
        }
    }
}

}  // namespace krestal::testing
