/*
 * Checks what SimpleChart draws by asking its Tk canvas for items, coordinates and options, and
 * checks the scale helpers on bare numbers. The fixture holds one interpreter and one chart at the
 * path .chart. A test builds the chart with chart(), feeds it through set_data, finds the drawn
 * items by tag and compares them with positions worked out from the four plot edges. Those edges
 * hold for a 600 × 300 canvas whose scale texts and legend fit the usual margins; tests of other
 * sizes or of a moved plot bring their own numbers.
 */
#include "widgets/simple_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tk/interp.h"
#include "widgets/chart_scale.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Interp;
using tk::Obj;

constexpr const char* TEAL = "#1E7379";
constexpr const char* SUCCESS = "#25845C";
constexpr const char* DANGER = "#C9474D";

// A 600 × 300 chart: the plot spans x 62..580 and y 54..258.
constexpr double LEFT = 62;
constexpr double RIGHT = 580;
constexpr double TOP = 54;
// The margins behind these edges, 20 on the right (600 - 580) and 42 below (300 - 258), also give
// the numbers expected after a resize.
constexpr double BOTTOM = 258;

std::vector<std::string> day_labels(int count) {
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) labels.push_back("L" + std::to_string(i));
    return labels;
}

class ChartTest : public ::testing::Test {
  protected:
    void SetUp() override { configure_styles(interp); }

    // Replaces the previous chart, so a reference from an earlier call dangles after the next one.
    // The C++ object goes first, then any widget left at .chart, because Tk refuses a second
    // widget with the same path.
    SimpleChart& chart(int width = 600, int height = 300) {
        chart_.reset();
        if (interp.exists(".chart")) interp.call({"destroy", ".chart"});
        chart_ = std::make_unique<SimpleChart>(
            interp, ".chart", std::vector<Obj>{"-width", width, "-height", height});
        interp.call({"pack", ".chart"});
        // Lets Tk handle the pending layout and configure events, so the canvas has its real size
        // before a test sends data.
        interp.update();
        return *chart_;
    }

    // Ids come in stacking order, lowest first, which is the order of creation unless items are
    // raised or lowered. Tests lean on it: grid[0] is the top line and dots[i] belongs to value i.
    // The tag may be an expression: bar&&series0 takes items carrying both tags.
    std::vector<std::string> items(const std::string& tag) {
        std::vector<std::string> ids;
        for (const Obj& id :
             interp.call({".chart", "find", "withtag", tag}).elements(interp.raw())) {
            ids.push_back(id.str());
        }
        return ids;
    }

    std::vector<double> coords(const std::string& item) {
        std::vector<double> values;
        for (const Obj& value : interp.call({".chart", "coords", item}).elements(interp.raw())) {
            values.push_back(value.as_double(interp.raw()));
        }
        return values;
    }

    std::string option(const std::string& item, const char* name) {
        return interp.text({".chart", "itemcget", item, name});
    }

    // Centre of slot i when the plot's width is cut into count equal slots. With two labels a slot
    // is 518 / 2 = 259 wide, so the centres are 191.5 and 450.5. Not valid once wide scale texts
    // have moved the left edge.
    static double x(std::size_t i, std::size_t count) {
        return LEFT + (RIGHT - LEFT) / static_cast<double>(count) * (static_cast<double>(i) + 0.5);
    }

    Interp interp;
    // Declared after interp and so destroyed before it: the chart must not outlive the interpreter
    // that holds its widget.
    std::unique_ptr<SimpleChart> chart_;
};

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; 999.5 is rounded first and
// grouped afterwards. A value that rounds to zero loses its minus sign, and the sign does not
// count as a digit, so -999 gets no space.
TEST(ScaleValue, RoundsHalfToEvenAndGroupsThousands) {
    const std::pair<double, const char*> cases[] = {
        {-1234.4, "-1 234"},
        {2.5, "2"},
        {3.5, "4"},
        {-2.5, "-2"},
        {0.4, "0"},
        {-0.4, "0"},
        {999.5, "1 000"},
        {100, "100"},
        {1234567.6, "1 234 568"},
        {-999, "-999"},
        {-100000, "-100 000"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(format_scale_value(value), expected) << value;
    }
}

// One empty list is enough for the message: the first case has no labels, the second no series.
// The count of two items rules out an axis, a grid or leftovers from the case before.
TEST_F(ChartTest, WithoutLabelsOrSeriesShowsTitleAndMessage) {
    SimpleChart& c = chart();
    const std::vector<ChartSeries> one = {{"Салдо", {1, 2}, TEAL}};
    const std::pair<std::vector<std::string>, std::vector<ChartSeries>> cases[] = {
        {{}, one},
        {{"01-01", "01-02"}, {}},
    };
    for (const auto& [labels, series] : cases) {
        c.set_data("Прогноза", labels, series, "line");
        EXPECT_EQ(interp.call({".chart", "find", "all"}).elements(interp.raw()).size(), 2u);
        const std::string title = items("title").at(0);
        EXPECT_EQ(option(title, "-text"), "Прогноза");
        EXPECT_EQ(option(title, "-anchor"), "nw");
        EXPECT_EQ(option(title, "-font"), "Arial 11 bold");
        EXPECT_EQ(option(title, "-fill"), "#143F46");
        EXPECT_EQ(coords(title), (std::vector<double>{18, 16}));
        const std::string message = items("empty").at(0);
        EXPECT_EQ(option(message, "-text"), "Няма данни за избрания период");
        EXPECT_EQ(option(message, "-fill"), "#6D8087");
        EXPECT_EQ(coords(message), (std::vector<double>{300, 150}));
    }
}

// The message centred at 160, 55 shows a drawing area of 320 × 110. The zero line ends at 320 - 20
// = 300, the usual right margin. The usual bottom margin would end the axis at 110 - 42 = 68, but
// 84 is expected: the plot keeps 30 pixels of height.
TEST_F(ChartTest, ASmallCanvasIsDrawnAsIfItHadTheMinimumSize) {
    chart(100, 50).set_data("", {}, {});
    EXPECT_EQ(coords(items("empty").at(0)), (std::vector<double>{160, 55}));
    chart_->set_data("", {"a"}, {{"s", {1}, TEAL}});
    EXPECT_EQ(coords(items("axis").at(0)), (std::vector<double>{62, 54, 62, 84}));
    EXPECT_EQ(coords(items("zero").at(0)).at(2), 300);
}

TEST_F(ChartTest, ALowChartKeepsItsDatesWithFewerGridLines) {
    struct Case {
        int height;
        std::size_t scale_texts;
    };
    // 0 .. 2: a low chart steps by 2 (0, 2, 4), a higher one by 1 (0 .. 3).
    for (const Case& c : {Case{140, 3u}, Case{199, 3u}, Case{200, 4u}, Case{300, 4u}}) {
        SCOPED_TRACE(c.height);
        chart(600, c.height).set_data("Прогноза", {"12-15", "12-16"}, {{"s", {1, 2}, TEAL}});
        EXPECT_EQ(items("scale").size(), c.scale_texts);
        for (const std::string& label : items("label")) {
            const std::vector<Obj> box =
                interp.call({".chart", "bbox", label}).elements(interp.raw());
            ASSERT_EQ(box.size(), 4u);
            EXPECT_LE(box[3].as_double(interp.raw()), c.height) << "the date stands inside";
        }
    }
}

// The first chart a new user sees: every projected balance zero.
TEST_F(ChartTest, ASeriesOfZerosScalesFromZeroToAHundredInRoundSteps) {
    chart().set_data("", {"01-01", "01-02"}, {{"Нула", {0, 0}, TEAL}}, "line");
    const std::vector<double> line = coords(items("zero").at(0));
    EXPECT_EQ(line, (std::vector<double>{LEFT, BOTTOM, RIGHT, BOTTOM}));
    EXPECT_EQ(option(items("zero").at(0), "-fill"), "#C9D6DB");
    EXPECT_EQ(coords(items("axis").at(0)), (std::vector<double>{LEFT, TOP, LEFT, BOTTOM}));

    const std::vector<std::string> grid = items("grid");
    const std::vector<std::string> scale = items("scale");
    ASSERT_EQ(grid.size(), 5u);
    ASSERT_EQ(scale.size(), 5u);
    const char* texts[] = {"100", "75", "50", "25", "0"};
    // Lines and texts are expected from the top down: step 0 at 54 reads 100, step 2 at 54 + 2 / 4
    // × 204 = 156 reads 50. The anchor e puts a text's right edge 7 pixels left of the axis.
    for (std::size_t step = 0; step < 5; ++step) {
        const double gy = TOP + static_cast<double>(step) / 4 * (BOTTOM - TOP);
        EXPECT_EQ(coords(grid[step]), (std::vector<double>{LEFT, gy, RIGHT, gy}));
        EXPECT_EQ(option(grid[step], "-fill"), "#EDF2F4");
        EXPECT_EQ(coords(scale[step]), (std::vector<double>{LEFT - 7, gy}));
        EXPECT_EQ(option(scale[step], "-text"), texts[step]) << step;
        EXPECT_EQ(option(scale[step], "-anchor"), "e");
        EXPECT_EQ(option(scale[step], "-font"), "Arial 8");
    }
}

// steps counts the intervals, so a scale has one text more than steps, and (high - low) / steps is
// the distance between texts: -100 .. 150 in 5 steps goes by 50. The wanted number is only a
// guide; a wish for 4 also yields 1, 2, 3 or 5.
TEST(RoundScale, StepsAreRoundAndTheEndsTheirMultiples) {
    struct Case {
        const char* what;
        double lowest, highest;
        int wanted;
        ChartScale scale;
    };
    // A value on a multiple still gets room beyond it: 2 at a step of 2 leads to 4, and -50 at a
    // step of 50 to -100, while a lowest of 0 stays 0. For 0 .. 9 a step of 2.5 would print
    // halves, so 5 is used and the scale ends at 10. For the largest balance, steps of 250 000 000
    // 000 would end only 0.01 above it, so steps of 500 000 000 000 run to 1 500 000 000 000.
    const std::vector<Case> cases = {
        {"zeros", 0, 0, 4, {0, 100, 4}},
        {"small whole amounts step by one", 1, 2, 4, {0, 3, 3}},
        {"never a step below one", 0, 0.4, 4, {0, 1, 1}},
        {"a low chart's two steps", 0, 2, 2, {0, 4, 2}},
        {"both signs", -50, 100, 4, {-100, 150, 5}},
        {"2,5 times a power of ten", 0, 880, 4, {0, 1000, 4}},
        {"no halves from 2,5", 0, 9, 4, {0, 10, 2}},
        {"a deep shortfall in tens of millions", -54022524, 1385476, 4, {-60000000, 20000000, 4}},
        {"the largest balances", 0, 999999999999.99, 4, {0, 1500000000000, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChartScale scale = round_scale(c.lowest, c.highest, c.wanted);
        EXPECT_EQ(scale.low, c.scale.low);
        EXPECT_EQ(scale.high, c.scale.high);
        EXPECT_EQ(scale.steps, c.scale.steps);
        EXPECT_LE(scale.low, std::min(c.lowest, 0.0));
        EXPECT_GE(scale.high, std::max(c.highest, 0.0));
    }
}

TEST_F(ChartTest, ScaleTextsAreGroupedAndSigned) {
    chart().set_data("", {"a", "b"}, {{"s", {1000000, -1234.4}, TEAL}});
    // Range -1 234.4 .. 1 000 000 with room beyond: steps of 500 000.
    const std::vector<std::string> scale = items("scale");
    ASSERT_EQ(scale.size(), 5u);
    EXPECT_EQ(option(scale.front(), "-text"), "1 500 000");
    EXPECT_EQ(option(scale[1], "-text"), "1 000 000");
    EXPECT_EQ(option(scale.back(), "-text"), "-500 000");
}

// Tens of millions make scale texts too wide for the usual margin: the plot
// moves right so that each text, minus sign included, stays on the canvas.
TEST_F(ChartTest, WideScaleTextsMoveThePlotRightInsteadOfLeavingTheCanvas) {
    chart().set_data("", {"a", "b"}, {{"s", {-20063467.4, 1250000}, TEAL}}, "line");
    const std::vector<std::string> scale = items("scale");
    ASSERT_EQ(scale.size(), 5u);
    EXPECT_EQ(option(scale.back(), "-text").front(), '-');
    // Read from the canvas and not computed, because the move depends on how wide the texts come
    // out in the font at hand.
    const double left = coords(items("axis").at(0)).at(0);
    EXPECT_GT(left, LEFT);
    for (const std::string& text : scale) {
        const std::vector<Obj> box = interp.call({".chart", "bbox", text}).elements(interp.raw());
        EXPECT_GE(box.at(0).as_double(interp.raw()), 0) << option(text, "-text");
        EXPECT_LE(box.at(2).as_double(interp.raw()), left) << option(text, "-text");
    }
    // The grid, the line and the labels all start from the moved axis.
    EXPECT_EQ(coords(items("grid").at(0)).at(0), left);
    // The first of two slots has its centre a quarter of the way across the narrower plot; x()
    // would still count from the usual LEFT.
    EXPECT_NEAR(coords(items("label").at(0)).at(0), left + (RIGHT - left) / 4, 1e-9);
}

// On a narrow canvas a long title would run into the legend: the legend moves
// below the title, and the plot below the legend.
TEST_F(ChartTest, ALegendThatWouldMeetTheTitleMovesBelowIt) {
    auto box = [&](const std::string& item) {
        std::vector<double> values;
        for (const Obj& value : interp.call({".chart", "bbox", item}).elements(interp.raw())) {
            values.push_back(value.as_double(interp.raw()));
        }
        return values;
    };
    SimpleChart& c = chart(360, 300);
    c.set_data("Прогнозна обща наличност (EUR)", {"a", "b"},
               {{"Прогнозна наличност", {1, 2}, TEAL}}, "line");
    const std::vector<double> title = box(items("title").at(0));
    const std::vector<std::string> legend = items("legend");
    ASSERT_EQ(legend.size(), 2u);
    for (const std::string& part : legend) EXPECT_GT(box(part).at(1), title.at(3));
    EXPECT_GT(coords(items("grid").at(0)).at(1), box(legend[0]).at(3));

    // Where there is room, the legend stays level with the title.
    c.set_data("Падежи", {"a", "b"}, {{"Прогнозна наличност", {1, 2}, TEAL}}, "line");
    // The same chart is redrawn with a shorter title, so this also shows that the lowered layout
    // does not stick.
    EXPECT_EQ(coords(items("legend").at(0)).at(1), 20);
    EXPECT_EQ(coords(items("grid").at(0)).at(1), TOP);
}

// Every n-th label is drawn, n being a tenth of the count rounded up. 31 labels give n = 4, hence
// 0, 4 .. 28, and the last label, 30, is left out; 10 give n = 1, 11 give n = 2.
TEST_F(ChartTest, AtMostTenCategoryLabelsAlwaysWithTheFirst) {
    SimpleChart& c = chart();
    const std::pair<int, std::vector<std::size_t>> cases[] = {
        {31, {0, 4, 8, 12, 16, 20, 24, 28}},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {11, {0, 2, 4, 6, 8, 10}},
        {1, {0}},
    };
    for (const auto& [count, shown] : cases) {
        const std::vector<std::string> labels = day_labels(count);
        c.set_data("", labels,
                   {{"s", std::vector<double>(static_cast<std::size_t>(count), 5), TEAL}}, "line");
        const std::vector<std::string> drawn = items("label");
        ASSERT_EQ(drawn.size(), shown.size()) << count << " labels";
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const std::size_t i = shown[k];
            EXPECT_EQ(option(drawn[k], "-text"), labels[i]);
            const std::vector<double> at = coords(drawn[k]);
            // A label keeps its slot among the full count, so it stays under its own point: label
            // 4 of 31 stands at 62 + 518 / 31 × 4.5.
            EXPECT_NEAR(at.at(0), x(i, static_cast<std::size_t>(count)), 1e-9);
            EXPECT_DOUBLE_EQ(at.at(1), BOTTOM + 9);
            EXPECT_EQ(option(drawn[k], "-anchor"), "n");
        }
    }
}

TEST_F(ChartTest, ALineRunsThroughEveryPointNeverBeyondItsNeighboursAndEveryValueGetsADot) {
    // A zig-zag: a smoothing spline would swing past the turning points.
    const std::vector<double> values = {100, -50, 25, 20, 90, -50};
    const std::vector<std::string> labels = {"a", "b", "c", "d", "e", "f"};
    chart().set_data("", labels, {{"Салдо", values, TEAL}}, "line");
    // Range -50 .. 100 with room beyond: the scale runs -100 .. 150 by 50.
    auto y = [](double v) { return TOP + (150 - v) / 250 * (BOTTOM - TOP); };
    const std::vector<std::string> lines = items("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(option(lines[0], "-smooth"), "0") << "smooth by its own points, not Tk's spline";
    EXPECT_EQ(option(lines[0], "-width"), "2.0");
    EXPECT_EQ(option(lines[0], "-fill"), TEAL);

    const std::vector<double> flat = coords(lines[0]);
    std::vector<std::pair<double, double>> drawn;
    for (std::size_t k = 0; k + 1 < flat.size(); k += 2) drawn.emplace_back(flat[k], flat[k + 1]);
    ASSERT_GT(drawn.size(), values.size()) << "bends between the points";
    std::size_t next = 0;  // the next value the line must pass through
    // Walks the drawn points from left to right. One at the x of the next value must have that
    // value's y, and moves next on; any other is a bend between two values. The assertions on next
    // rule out points before the first value or after the last.
    for (const auto& [px, py] : drawn) {
        if (next < values.size() && std::abs(px - x(next, 6)) < 1e-9) {
            EXPECT_NEAR(py, y(values[next]), 1e-9) << "through point " << next;
            ++next;
            continue;
        }
        ASSERT_GT(next, 0u);
        ASSERT_LT(next, values.size());
        // Compared in pixels, where a higher value has the smaller y: between 100 and -50 a bend
        // must stay within 94.8 and 217.2.
        const double low = std::min(y(values[next - 1]), y(values[next]));
        const double high = std::max(y(values[next - 1]), y(values[next]));
        EXPECT_GE(py, low - 1e-9) << "between points " << next - 1 << " and " << next;
        EXPECT_LE(py, high + 1e-9) << "between points " << next - 1 << " and " << next;
    }
    EXPECT_EQ(next, values.size()) << "every point is on the line";

    const std::vector<std::string> dots = items("dot");
    ASSERT_EQ(dots.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::vector<double> dot = coords(dots[i]);
        EXPECT_NEAR(dot.at(0), x(i, 6) - 2.5, 1e-9);
        EXPECT_NEAR(dot.at(1), y(values[i]) - 2.5, 1e-9);
        EXPECT_NEAR(dot.at(2), x(i, 6) + 2.5, 1e-9);
        EXPECT_NEAR(dot.at(3), y(values[i]) + 2.5, 1e-9);
        EXPECT_EQ(option(dots[i], "-fill"), TEAL);
        EXPECT_EQ(option(dots[i], "-outline"), TEAL);
    }
    EXPECT_TRUE(items("bar").empty());
}

// A single value has no second point to draw a line to. Its slot is the whole plot, so the dot's
// centre is (62 + 580) / 2 = 321.
TEST_F(ChartTest, ASingleLabelLineIsOneDotInTheMiddle) {
    chart().set_data("", {"06-01"}, {{"Салдо", {500}, TEAL}}, "line");
    EXPECT_TRUE(items("line").empty());
    const std::vector<std::string> dots = items("dot");
    ASSERT_EQ(dots.size(), 1u);
    const std::vector<double> dot = coords(dots[0]);
    EXPECT_DOUBLE_EQ((dot.at(0) + dot.at(2)) / 2, (LEFT + RIGHT) / 2);
}

TEST_F(ChartTest, IncomingBarsRiseAndOutgoingBarsHangSideBySide) {
    chart().set_data("Падежи", {"03-01", "03-02"},
                     {{"Входящи", {100, 50}, SUCCESS}, {"Изходящи", {-80, -20}, DANGER}});
    // Range -80 .. 100 with room beyond: the scale runs -100 .. 200 by 100.
    auto y = [](double v) { return TOP + (200 - v) / 300 * (BOTTOM - TOP); };
    // The bars of one label take 72 % of its slot: 259 × 0.72 = 186.48, or 93.24 for each of two
    // series. Around the centre 191.5, incoming runs from 98.26 to 190.5 and outgoing from 191.5
    // to 283.74, each one pixel short to leave the gap.
    const double group = (RIGHT - LEFT) / 2 * 0.72;
    const double bar = group / 2;
    const std::vector<std::string> incoming = items("bar&&series0");
    const std::vector<std::string> outgoing = items("bar&&series1");
    ASSERT_EQ(incoming.size(), 2u);
    ASSERT_EQ(outgoing.size(), 2u);
    const double in_values[] = {100, 50};
    const double out_values[] = {-80, -20};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<double> in = coords(incoming[i]);
        const std::vector<double> out = coords(outgoing[i]);
        EXPECT_NEAR(in[0], x(i, 2) - group / 2, 1e-9);
        EXPECT_NEAR(in[2], in[0] + bar - 1, 1e-9);
        EXPECT_NEAR(out[0] - in[2], 1, 1e-9) << "one pixel between neighbours";
        EXPECT_NEAR(out[2], x(i, 2) + group / 2 - 1, 1e-9);
        // Index 1 is the top and 3 the bottom, whichever way the bar points. With zero at 190, the
        // bar of 100 spans 122 to 190 and that of -80 spans 190 to 244.4.
        EXPECT_NEAR(in[1], y(in_values[i]), 1e-9);
        EXPECT_NEAR(in[3], y(0), 1e-9) << "rises from the zero line";
        EXPECT_NEAR(out[1], y(0), 1e-9) << "hangs from the zero line";
        EXPECT_NEAR(out[3], y(out_values[i]), 1e-9);
        EXPECT_EQ(option(incoming[i], "-fill"), SUCCESS);
        EXPECT_EQ(option(outgoing[i], "-fill"), DANGER);
        EXPECT_EQ(option(incoming[i], "-outline"), "");
    }
    EXPECT_TRUE(items("dot").empty());
}

// 300 series in one slot would get 518 × 0.72 / 300 = 1.24 pixels each. The bar is held at 2, so
// one pixel is still visible once the gap is taken off.
TEST_F(ChartTest, AnUnknownKindDrawsBarsThatStayAtLeastTwoPixelsWide) {
    std::vector<ChartSeries> many;
    for (int s = 0; s < 300; ++s) many.push_back({"s", {1}, TEAL});
    chart().set_data("", {"a"}, many, "pie");
    const std::vector<std::string> bars = items("bar");
    ASSERT_EQ(bars.size(), 300u);
    const std::vector<double> first = coords(bars[0]);
    EXPECT_NEAR(first[2] - first[0], 1, 1e-9);  // bar of 2 pixels less the gap
}

// Entries are placed from the right edge leftwards, so the last series comes first and the next
// one depends on its measured width. A square starts 18 pixels left of its name's box and is 10
// wide; the next name ends 8 pixels left of that square.
TEST_F(ChartTest, TheLegendReadsSquareThenNameInSeriesOrderFromTheRight) {
    chart().set_data("", {"a"}, {{"Входящи", {1}, SUCCESS}, {"Изходящи", {-1}, DANGER}});
    const std::vector<std::string> first = items("legend&&series0");
    const std::vector<std::string> second = items("legend&&series1");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // Each entry: the name, then its square (drawn last series first).
    EXPECT_EQ(option(second[0], "-text"), "Изходящи");
    EXPECT_EQ(coords(second[0]), (std::vector<double>{RIGHT, 20}));
    EXPECT_EQ(option(second[0], "-anchor"), "ne");
    EXPECT_EQ(option(second[0], "-font"), "Arial 8");
    auto box_left = [&](const std::string& item) {
        return interp.call({".chart", "bbox", item})
            .elements(interp.raw())
            .at(0)
            .as_double(interp.raw());
    };
    const std::vector<double> second_square = coords(second[1]);
    const double second_x = box_left(second[0]) - 18;
    EXPECT_EQ(second_square, (std::vector<double>{second_x, 21, second_x + 10, 31}));
    EXPECT_EQ(option(second[1], "-fill"), DANGER);

    EXPECT_EQ(option(first[0], "-text"), "Входящи");
    EXPECT_EQ(coords(first[0]), (std::vector<double>{second_x - 8, 20}));
    const double first_x = box_left(first[0]) - 18;
    EXPECT_EQ(coords(first[1]), (std::vector<double>{first_x, 21, first_x + 10, 31}));
    EXPECT_LT(first_x + 10, second_x);
}

TEST_F(ChartTest, RedrawsFromScratchOnNewDataAndOnResize) {
    SimpleChart& c = chart();
    c.set_data("", day_labels(5), {{"s", {1, 2, 3, 4, 5}, TEAL}}, "line");
    c.set_data("", day_labels(2), {{"s", {1, 2}, TEAL}}, "line");
    EXPECT_EQ(items("dot").size(), 2u);
    EXPECT_EQ(items("label").size(), 2u);
    EXPECT_EQ(items("grid").size(), 4u);  // 0 .. 3

    interp.call({".chart", "configure", "-width", 800, "-height", 400});
    // No set_data follows the resize, so the chart must redraw from the data it kept, once update
    // lets the configure event through. The margins stay the same: 400 - 42 = 358 and 800 - 20 =
    // 780.
    interp.update();
    EXPECT_EQ(coords(items("axis").at(0)), (std::vector<double>{LEFT, TOP, LEFT, 358}));
    EXPECT_EQ(coords(items("zero").at(0)).at(2), 780);
    EXPECT_EQ(items("dot").size(), 2u);
}

}  // namespace
}  // namespace krestal
