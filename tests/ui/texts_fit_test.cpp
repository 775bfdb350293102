// No date, amount or status of any table is cut, at the smallest window and at
// the usual one, on a business whose amounts run into the millions and on a new,
// empty one; a table with room for every heading shows each of them whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/krestal_app.h"
#include "models/reports.h"
#include "pages/reports_page.h"
#include "support/demo_business.h"
#include "support/main_window_fixture.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "widgets/simple_chart.h"

namespace krestal {
namespace {

using testing::PAGE_KEYS;
using testing::words;
using tk::Interp;

// The columns that may give way (and scroll sideways): names, descriptions and
// document numbers.
bool is_text_column(const std::string& key) {
    for (const char* text_key :
         {"name", "detail", "category", "allocated", "description", "number", "account"}) {
        if (key == text_key) return true;
    }
    return false;
}

enum class Business { large, empty };

class TextsFit : public ::testing::TestWithParam<std::tuple<const char*, Business>> {
  protected:
    TextsFit() {
        if (std::get<1>(GetParam()) == Business::large) {
            testing::write_demo_business(data_.folder() / "demo.db", true);
            demo_ = std::make_unique<Database>(data_.folder() / "demo.db");
        }
        app_ = std::make_unique<KrestalApp>(interp, demo_ ? *demo_ : data_.db(), std::nullopt);
        interp.call({"wm", "geometry", ".", std::get<0>(GetParam())});
        interp.update();
    }

    // The tables under `widget` that are on screen.
    std::vector<std::string> shown_tables(const std::string& widget) {
        std::vector<std::string> tables;
        for (const std::string& child : words(interp, {"winfo", "children", widget})) {
            if (interp.text({"winfo", "class", child}) == "Treeview" &&
                interp.call({"winfo", "viewable", child}).as_bool()) {
                tables.push_back(child);
            }
            for (const std::string& table : shown_tables(child)) tables.push_back(table);
        }
        return tables;
    }

    // The width a column's heading needs: its text and the heading's padding.
    std::int64_t heading_needs(const std::string& tree, const std::string& key) {
        const std::string font = interp.text({"ttk::style", "lookup", "Treeview.Heading", "-font"});
        return interp.call({"font", "measure", font, interp.text({tree, "heading", key, "-text"})})
                   .as_int() +
               16;
    }

    // When the least widths of the columns and their headings fit into the
    // table, no heading is cut.
    void expect_whole_headings(const std::string& tree, const std::vector<std::string>& shown) {
        const std::int64_t visible = interp.call({"winfo", "width", tree}).as_int();
        std::int64_t needed = 0;
        for (const std::string& key : shown) {
            // The table keeps a few pixels more than the text and padding.
            needed += std::max(interp.call({tree, "column", key, "-minwidth"}).as_int(),
                               heading_needs(tree, key) + 4);
        }
        if (needed > visible) return;
        for (const std::string& key : shown) {
            EXPECT_GE(interp.call({tree, "column", key, "-width"}).as_int(),
                      heading_needs(tree, key))
                << "the heading of " << key << " is cut";
        }
    }

    // Every cell of a date, amount, status or code column shows its whole
    // text, and every such column lies within the table's visible width; the
    // names and numbers shown keep a readable width.
    void expect_whole_texts(const std::string& where) {
        interp.update();
        const std::string font = interp.text({"ttk::style", "lookup", "Treeview", "-font"});
        for (const std::string& tree : shown_tables(where)) {
            SCOPED_TRACE(tree);
            const std::int64_t visible = interp.call({"winfo", "width", tree}).as_int();
            std::int64_t right_edge = 0;
            const std::vector<std::string> keys = words(interp, {tree, "cget", "-columns"});
            std::vector<std::string> shown = words(interp, {tree, "cget", "-displaycolumns"});
            if (shown == std::vector<std::string>{"#all"}) shown = keys;
            expect_whole_headings(tree, shown);
            for (const std::string& key : shown) {
                const std::int64_t width = interp.call({tree, "column", key, "-width"}).as_int();
                right_edge += width;
                if (is_text_column(key)) {
                    EXPECT_GE(width, 80) << key << " is too narrow to read";
                    continue;
                }
                EXPECT_LE(right_edge, visible) << key << " lies beyond the table's edge";
                const std::size_t column = std::find(keys.begin(), keys.end(), key) - keys.begin();
                for (const std::string& row : words(interp, {tree, "children", ""})) {
                    const std::vector<std::string> cells =
                        words(interp, {tree, "item", row, "-values"});
                    if (column >= cells.size()) continue;
                    const std::int64_t needed =
                        interp.call({"font", "measure", font, cells[column]}).as_int() + 8;
                    EXPECT_LE(needed, width) << key << ": \"" << cells[column] << '"';
                }
            }
        }
    }

    testing::TestDatabase data_;
    std::unique_ptr<Database> demo_;
    testing::ScriptedPromptsScope prompts;
    Interp interp;
    std::unique_ptr<KrestalApp> app_;
};

TEST_P(TextsFit, InEveryTableOfEveryPage) {
    for (const std::string& key : PAGE_KEYS) {
        SCOPED_TRACE(key);
        app_->show_page(key);
        const std::string page = app_->page(key)->path();
        if (key == "master") {
            const std::string notebook = testing::find_widget(interp, page, "TNotebook");
            for (const std::string& tab : words(interp, {notebook, "tabs"})) {
                interp.call({notebook, "select", tab});
                expect_whole_texts(tab);
            }
        } else if (key == "reports") {
            auto* reports = dynamic_cast<ReportsPage*>(app_->page(key));
            ASSERT_NE(reports, nullptr);
            const std::vector<std::string> accounts =
                words(interp, {reports->account_combo(), "cget", "-values"});
            if (accounts.size() > 1) reports->account_variable().set(accounts[1]);
            for (const ReportDefinition& report : REPORTS) {
                SCOPED_TRACE(report.name);
                reports->report_variable().set(report.name);
                reports->refresh();
                expect_whole_texts(page);
            }
        } else {
            expect_whole_texts(page);
        }
    }
}

// The reports' table shows eight whole rows above a chart that keeps its low
// form, at the smallest window too.
TEST_P(TextsFit, TheReportsTableShowsEightRowsAboveItsChart) {
    if (std::get<1>(GetParam()) == Business::empty) GTEST_SKIP() << "a new business has no rows";
    app_->show_page("reports");
    interp.update();
    const auto* reports = dynamic_cast<ReportsPage*>(app_->page("reports"));
    ASSERT_NE(reports, nullptr);
    const std::string tree = reports->tree();
    const std::vector<std::string> rows = words(interp, {tree, "children", ""});
    ASSERT_GE(rows.size(), 8u);
    const std::vector<std::string> box = words(interp, {tree, "bbox", rows[7]});
    ASSERT_EQ(box.size(), 4u) << "the eighth row is out of view";
    EXPECT_LE(std::stoi(box[1]) + std::stoi(box[3]),
              interp.call({"winfo", "height", tree}).as_int());
    const std::string chart = reports->path() + ".panes.chart_card.chart";
    EXPECT_GE(interp.call({"winfo", "height", chart}).as_int(), CHART_LOWEST_HEIGHT);
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizesAndBusinesses, TextsFit,
    ::testing::Combine(::testing::Values("1460x880", "1180x720"),
                       ::testing::Values(Business::large, Business::empty)),
    [](const ::testing::TestParamInfo<std::tuple<const char*, Business>>& info) {
        return std::string(std::get<0>(info.param)).substr(0, 4) +
               (std::get<1>(info.param) == Business::large ? "Large" : "Empty");
    });

}  // namespace
}  // namespace krestal
