/*
 * Checks a table that shows a list of 1000 rows while the Treeview widget holds only a part of
 * them. The fixture builds the widget and its TreeRows, and the tests then scroll, press keys,
 * click or reload as a user or caller would. Results are compared from two sides: what TreeRows
 * reports for the whole list, and what the widget itself holds and displays. Input takes effect
 * through the event loop, so the helpers run update() before the outcome is read.
 */
#include "widgets/tree_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tk/interp.h"
#include "widgets/row_window.h"
#include "widgets/table.h"
#include "widgets/theme.h"

// A long list in a table that holds only the rows in view and a margin: every
// way of moving through it reaches every row, and what the user marked stays
// marked whatever the table holds at the moment.

namespace krestal {
namespace {

using tk::Obj;

constexpr std::size_t LISTED = 1000;

// The id of a row is its index as text, so tests can read a position from an id. Index 3 gives id
// "3", cells "ред 3" and "30" and the tag "overdue", which goes to each third row from 0; the
// suffix tells reloaded cells from the old ones.
std::vector<TableRow> numbered_rows(std::size_t count, const std::string& suffix = "") {
    std::vector<TableRow> rows;
    for (std::size_t index = 0; index < count; ++index) {
        rows.push_back({std::to_string(index),
                        {"ред " + std::to_string(index) + suffix, std::to_string(index * 10)},
                        index % 3 == 0 ? "overdue" : ""});
    }
    return rows;
}

class TreeRowsTest : public ::testing::Test {
  protected:
    TreeRowsTest() {
        configure_styles(interp);
        // A fixed size keeps the number of visible rows the same from test to test; the update at
        // the end gives the widget that size before a test asks for it.
        interp.call({"wm", "geometry", ".", "700x400"});
        tree = make_tree(interp, ".", {{"name", "Име", 200, "w"}, {"amount", "Сума", 80, "e"}});
        table.emplace(interp, tree);
        table->show(numbered_rows(LISTED));
        interp.update();
    }

    // Splits the result as a Tcl list, so an element with spaces, such as "ред 3", stays one
    // string.
    std::vector<std::string> words(const std::vector<Obj>& command) {
        std::vector<std::string> result;
        for (const Obj& word : interp.call(command).elements()) result.push_back(word.str());
        return result;
    }

    // The row at the top of the view, as the user sees it.
    std::string first_row_seen() {
        // The heading sits above the rows and its height depends on the font, so the probe goes
        // down pixel by pixel until it meets a cell, then steps 2 pixels further to be inside the
        // row.
        int y = 0;
        for (int probe = 1; probe < 120; ++probe) {
            if (interp.text({tree, "identify", "region", 10, probe}) == "cell") {
                y = probe;
                break;
            }
        }
        return interp.text({tree, "identify", "item", 10, y + 2});
    }

    // The children of the root item are the rows the widget holds now, not the whole list.
    std::vector<std::string> held() { return words({tree, "children", ""}); }

    std::string scrollbar() { return interp.text({"winfo", "parent", tree}) + ".vertical"; }

    std::pair<double, double> scrollbar_place() {
        const std::vector<Obj> place = interp.call({scrollbar(), "get"}).elements();
        return {place.at(0).as_double(), place.at(1).as_double()};
    }

    // Tk passes key events to the window with the focus, so hand_keyboard_to_table() comes first.
    // Updating after each press lets the table finish one move before the next starts.
    void key(const char* sequence, int times = 1) {
        for (int press = 0; press < times; ++press) {
            interp.call({"event", "generate", tree, sequence});
            interp.update();
        }
    }

    void hand_keyboard_to_table() {
        interp.call({"focus", "-force", tree});
        interp.update();
    }

    // Calls the scrollbar's own -command with the words Tk adds during a drag. The command is
    // passed as a single word, so it has to be a plain command name.
    void drag_scrollbar_to(double fraction) {
        const std::string command = interp.text({scrollbar(), "cget", "-command"});
        std::vector<Obj> call{Obj(command), Obj("moveto"), Obj(fraction)};
        interp.call(call);
        interp.update();
    }

    bool in_view(const std::string& row) {
        interp.update();
        // bbox raises an error for an item the widget does not hold, so existence is tested first;
        // for a held row scrolled out of sight it returns an empty result.
        return interp.call({tree, "exists", row}).as_int() != 0 &&
               !interp.text({tree, "bbox", row}).empty();
    }

    // Declared before the table, which works through it: members are destroyed in reverse order,
    // so the table goes while the interpreter still exists.
    tk::Interp interp;
    std::string tree;
    std::optional<TreeRows> table;
};

TEST(RowWindowTest, HoldsTheViewAndAMarginWithinTheList) {
    struct Case {
        std::size_t wanted_top, visible, count, margin;
        RowWindow expected;
    };
    // Each case gives the wanted top, visible rows, list length and margin, then the expected top,
    // start and end. For 500, 10, 1000 and 20 the window runs from 500 - 20 = 480 to 500 + 10 + 20
    // = 530, end excluded. For 995 the top falls back to 1000 - 10 = 990, so the start is 970 and
    // the end is cut at 1000.
    const Case cases[] = {
        {0, 10, 1000, 20, {0, 0, 30}},
        {500, 10, 1000, 20, {500, 480, 530}},
        {995, 10, 1000, 20, {990, 970, 1000}},  // no empty space below the last row
        {3, 10, 5, 20, {0, 0, 5}},              // a short list from its first row
        {7, 10, 0, 20, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RowWindow window = window_for(c.wanted_top, c.visible, c.count, c.margin);
        EXPECT_EQ(window.top, c.expected.top) << c.wanted_top;
        EXPECT_EQ(window.start, c.expected.start) << c.wanted_top;
        EXPECT_EQ(window.end, c.expected.end) << c.wanted_top;
    }
    EXPECT_EQ(top_at_fraction(0.5, 1000), 500u);
    EXPECT_EQ(top_at_fraction(-0.2, 1000), 0u);
    EXPECT_EQ(moved_top(3, -10), 0u);
    // 250 / 1000 and (250 + 10) / 1000. An empty list has nothing to divide by and gives a bar
    // that fills its whole length.
    EXPECT_EQ(scrollbar_fractions(250, 10, 1000), std::make_pair(0.25, 0.26));
    EXPECT_EQ(scrollbar_fractions(0, 10, 0), std::make_pair(0.0, 1.0));
}

TEST_F(TreeRowsTest, HoldsAFewRowsAndTheScrollbarShowsTheWholeList) {
    EXPECT_LT(held().size(), 100u);
    EXPECT_EQ(held().front(), "0");
    EXPECT_EQ(first_row_seen(), "0");
    const std::size_t visible = table->visible_rows();
    EXPECT_GT(visible, 5u);
    EXPECT_DOUBLE_EQ(scrollbar_place().first, 0.0);
    // The view starts at row 0, so the lower edge of the bar is the visible share of the full
    // list, not of the rows held.
    EXPECT_DOUBLE_EQ(scrollbar_place().second, static_cast<double>(visible) / LISTED);
    EXPECT_EQ(table->row_count(), LISTED);
    // A row's cells and tag as they were given.
    EXPECT_EQ(words({tree, "item", "3", "-values"}), (std::vector<std::string>{"ред 3", "30"}));
    EXPECT_EQ(interp.text({tree, "item", "3", "-tags"}), "overdue");
}

TEST_F(TreeRowsTest, TheScrollbarReachesEveryRow) {
    drag_scrollbar_to(0.5);
    EXPECT_EQ(table->top(), 500u);
    EXPECT_EQ(first_row_seen(), "500");
    EXPECT_DOUBLE_EQ(scrollbar_place().first, 0.5);

    drag_scrollbar_to(1.0);
    EXPECT_TRUE(in_view(std::to_string(LISTED - 1)));
    // A fraction of 1.0 asks for row 1000, one past the end; the top stops where the last row is
    // still at the bottom of a full view.
    EXPECT_EQ(table->top(), LISTED - table->visible_rows());

    // The arrows of the scrollbar: a row, then a page.
    drag_scrollbar_to(0.0);
    const std::string command = interp.text({scrollbar(), "cget", "-command"});
    interp.call({Obj(command), Obj("scroll"), Obj(1), Obj("units")});
    EXPECT_EQ(first_row_seen(), "1");
    // A page as Page Down turns it: all but one row.
    interp.call({Obj(command), Obj("scroll"), Obj(1), Obj("pages")});
    // The view stood at row 1 and a page is the visible rows less one: with 15 visible, 1 + 14 =
    // 15.
    EXPECT_EQ(table->top(), table->visible_rows());
}

TEST_F(TreeRowsTest, TheWheelScrollsPastTheRowsHeld) {
    const std::string last_held = held().back();
    for (int turn = 0; turn < 60; ++turn) {
        // On X11 the wheel arrives as button presses, 5 for down and 4 for up.
        interp.call({"event", "generate", tree, "<Button-5>", "-x", 20, "-y", 60});
        interp.update();
    }
    // Ids equal positions, so this compares the new top with the last row held at the start:
    // scrolling that far requires the widget to have been given other rows.
    EXPECT_GT(table->top(), std::stoul(last_held));
    EXPECT_EQ(first_row_seen(), std::to_string(table->top()));
    // More turns than the way down took, so the surplus also shows that the top stops at 0.
    for (int turn = 0; turn < 200; ++turn) {
        interp.call({"event", "generate", tree, "<Button-4>", "-x", 20, "-y", 60});
    }
    interp.update();
    EXPECT_EQ(table->top(), 0u);
    EXPECT_EQ(first_row_seen(), "0");
}

TEST_F(TreeRowsTest, TheKeysMoveThroughTheWholeList) {
    hand_keyboard_to_table();
    EXPECT_EQ(table->selected_row(), "0");  // entering the table gives its first row the focus

    key("<Down>", 60);
    EXPECT_EQ(table->selected_row(), "60");
    EXPECT_EQ(table->focused_row(), "60");
    EXPECT_TRUE(in_view("60"));

    key("<End>");
    EXPECT_EQ(table->selected_row(), std::to_string(LISTED - 1));
    EXPECT_TRUE(in_view(std::to_string(LISTED - 1)));
    key("<Up>");
    EXPECT_EQ(table->selected_row(), std::to_string(LISTED - 2));

    key("<Home>");
    EXPECT_EQ(table->selected_row(), "0");
    EXPECT_EQ(first_row_seen(), "0");

    // Page Down scrolls a page at a time (the rows shown whole, all but one
    // when no row is cut at the bottom), the selection staying where it is.
    key("<Next>");
    // The list was at its top, so the new top is the length of one page. With 15 rows visible it
    // may be 14 or 15, which is what the two bounds allow.
    const std::size_t page = table->top();
    EXPECT_GE(page + 1, table->visible_rows());
    EXPECT_LE(page, table->visible_rows());
    key("<Next>", 2);
    EXPECT_EQ(table->top(), 3 * page);
    EXPECT_EQ(table->selected_row(), "0");
    key("<Prior>", 3);
    EXPECT_EQ(table->top(), 0u);
}

TEST_F(TreeRowsTest, TheSelectionAndFocusBelongToTheRowWhereverItIs) {
    table->select("5");
    // Moves the view to row 900, far enough for the widget to let go of row 5.
    drag_scrollbar_to(0.9);
    EXPECT_TRUE(words({tree, "selection"}).empty());  // the row is not held
    EXPECT_EQ(table->selected_id(), Id{5});
    EXPECT_EQ(table->focused_row(), "5");

    drag_scrollbar_to(0.0);
    // The widget lost the marks along with the row, so they have to be set again when the row
    // returns.
    EXPECT_EQ(words({tree, "selection"}), (std::vector<std::string>{"5"}));
    EXPECT_EQ(interp.text({tree, "focus"}), "5");

    // A reload in another order keeps the row's marks; one without the row
    // drops them.
    std::vector<TableRow> reversed = numbered_rows(LISTED);
    // Row 5 now stands at index 994, so marks kept by position instead of id would land on another
    // row.
    std::reverse(reversed.begin(), reversed.end());
    table->show(reversed);
    EXPECT_EQ(table->selected_row(), "5");
    // Only the ids 0 to 3 remain, so there is no row 5 to carry the marks.
    table->show(numbered_rows(4));
    EXPECT_EQ(table->selected_row(), std::nullopt);
    EXPECT_EQ(table->focused_row(), std::nullopt);

    table->show(numbered_rows(LISTED));
    // The row is outside the view at this point, so selecting it must also scroll to it.
    table->select("700");
    EXPECT_TRUE(in_view("700"));
    table->clear_selection();
    EXPECT_EQ(table->selected_row(), std::nullopt);
}

TEST_F(TreeRowsTest, AReloadKeepsThePlaceInTheListAndShowsTheNewCells) {
    drag_scrollbar_to(0.3);
    table->show(numbered_rows(LISTED, " нов"));
    EXPECT_EQ(table->top(), 300u);
    EXPECT_EQ(words({tree, "item", "300", "-values"}),
              (std::vector<std::string>{"ред 300 нов", "3000"}));

    // A shorter list brings its last rows into view.
    table->show(numbered_rows(100));
    EXPECT_TRUE(in_view("99"));
    // The old top of 300 lies beyond the 100 rows and is pulled back to the last full view.
    EXPECT_EQ(table->top(), 100 - table->visible_rows());
}

TEST_F(TreeRowsTest, ARowChangedOutOfViewShowsItsNewCellsWhenScrolledTo) {
    // Row 900 is not in the widget at this time, so the change has to be kept in the list and
    // reach the widget when the view gets there.
    table->update_row({"900", {"променен", "1"}, "paid"});
    EXPECT_EQ(table->row(900).cells.front(), "променен");
    drag_scrollbar_to(0.9);
    EXPECT_EQ(words({tree, "item", "900", "-values"}), (std::vector<std::string>{"променен", "1"}));
    EXPECT_EQ(interp.text({tree, "item", "900", "-tags"}), "paid");
}

TEST_F(TreeRowsTest, ColumnsFitTheWidestTextOfTheWholeList) {
    std::vector<TableRow> rows = numbered_rows(LISTED);
    rows[LISTED - 1].cells[1] = "123 456 789 012,00 EUR";
    const std::int64_t before = interp.call({tree, "column", "amount", "-width"}).as_int();
    table->show(rows);
    // The wide text is out of sight, so the wider column can only come from measuring the whole
    // list.
    EXPECT_FALSE(in_view(std::to_string(LISTED - 1)));
    EXPECT_GE(interp.call({tree, "column", "amount", "-width"}).as_int(),
              widest_text(interp, {rows[LISTED - 1].cells[1]}));
    EXPECT_GT(interp.call({tree, "column", "amount", "-width"}).as_int(), before);
}

TEST_F(TreeRowsTest, EnterAndADoubleClickOpenTheSelectedRowOfTheList) {
    std::vector<std::optional<Id>> opened;
    on_row_activate(interp, tree, [&] { opened.push_back(table->selected_id()); });
    hand_keyboard_to_table();
    key("<End>");
    key("<Return>");
    // The view is at the end and the last row is selected. Clicking the one before it shows that
    // activation uses the newly selected row.
    const std::vector<std::string> box = words({tree, "bbox", std::to_string(LISTED - 2)});
    // A row out of sight has an empty box; stopping here keeps the indexing below within bounds.
    ASSERT_EQ(box.size(), 4u);
    const int x = std::stoi(box[0]) + 5;
    const int y = std::stoi(box[1]) + std::stoi(box[3]) / 2;
    // Two clicks on one spot make a double click. The first only selects, so the whole test
    // records two openings: Return on row 999 and the double click on row 998.
    for (int click = 0; click < 2; ++click) {
        interp.call({"event", "generate", tree, "<ButtonPress-1>", "-x", x, "-y", y});
        interp.call({"event", "generate", tree, "<ButtonRelease-1>", "-x", x, "-y", y});
    }
    interp.update();
    EXPECT_EQ(opened, (std::vector<std::optional<Id>>{Id{LISTED - 1}, Id{LISTED - 2}}));
}

TEST_F(TreeRowsTest, ATallerWindowHoldsMoreRows) {
    const std::size_t visible = table->visible_rows();
    interp.call({"wm", "geometry", ".", "700x800"});
    interp.update();
    EXPECT_GT(table->visible_rows(), visible);
    // The view still starts at row 0, so the last visible row has the index visible_rows() - 1; it
    // is in view only if the widget was filled up after the resize.
    EXPECT_TRUE(in_view(std::to_string(table->visible_rows() - 1)));
    EXPECT_DOUBLE_EQ(scrollbar_place().second, static_cast<double>(table->visible_rows()) / LISTED);
}

}  // namespace
}  // namespace krestal
