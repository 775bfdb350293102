// No date, amount or status of any table is cut, at the smallest window and at
// the usual one, on a business whose amounts run into the millions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/krestal_app.h"
#include "models/reports.h"
#include "pages/reports_page.h"
#include "platform/temporary_folder.h"
#include "support/demo_business.h"
#include "support/main_window_fixture.h"
#include "support/scripted_prompts.h"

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

class TextsFit : public ::testing::TestWithParam<const char*> {
  protected:
    TextsFit() : folder_("veltrano-texts-fit") {
        testing::write_demo_business(folder_.path() / "krestal.db", true);
        database_ = std::make_unique<Database>(folder_.path() / "krestal.db");
        app_ = std::make_unique<KrestalApp>(interp, *database_, std::nullopt);
        interp.call({"wm", "geometry", ".", GetParam()});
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

    platform::TemporaryFolder folder_;
    testing::ScriptedPromptsScope prompts;
    Interp interp;
    std::unique_ptr<Database> database_;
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

INSTANTIATE_TEST_SUITE_P(WindowSizes, TextsFit, ::testing::Values("1460x880", "1180x720"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 4);
                         });

}  // namespace
}  // namespace krestal
