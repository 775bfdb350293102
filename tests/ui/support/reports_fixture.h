/*
 * Opens the reports page on a test database and reads back what it shows: rows, columns, choices
 * and the chart. A test first fills the database, then shows a report, which refreshes the page,
 * sets its filter variables and presses its button. The page is built at its first use and kept
 * for the rest of the test. Save dialogs are answered by the scripted prompts, which also record
 * the options they were given.
 */
#pragma once

// The reports page on a business built by each test, with the export's dialog
// answered by scripted prompts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pages/reports_page.h"
#include "support/chart_reading.h"
#include "support/file_bytes.h"
#include "support/page_support.h"
#include "support/sample_items.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "widgets/theme.h"

namespace krestal::testing {

using tk::Obj;

using Rows = std::vector<std::vector<std::string>>;

using NoHost = OnePageHost;

// Scripted prompts that also keep the options of every save dialog.
class ExportPrompts : public ScriptedPrompts {
  public:
    std::vector<tk::FileDialogOptions> save_options;

    // Records the options before the scripted answer is taken, so they are kept whatever that
    // answer is.
    std::optional<std::string> save_file(const std::string& parent,
                                         const tk::FileDialogOptions& options) override {
        save_options.push_back(options);
        return ScriptedPrompts::save_file(parent, options);
    }
};

// Installs the prompts for as long as this object lives, while keeping typed access to them after
// their ownership has passed to the scope.
struct InstalledPrompts {
    InstalledPrompts() : InstalledPrompts(std::make_unique<ExportPrompts>()) {}
    explicit InstalledPrompts(std::unique_ptr<ExportPrompts> made)
        : prompts(made.get()), scope(std::move(made)) {}
    // Must stay declared before the scope: members are initialised in this order, and the pointer
    // has to be taken from `made` before it is moved away.
    ExportPrompts* prompts;
    tk::PromptsScope scope;
};

// One table column as Tk reports it, with its width in pixels.
struct Column {
    std::string key;
    std::string heading;
    int width;
    std::string anchor;
    bool operator==(const Column&) const = default;
};

// Lets a failed comparison print the column in readable form.
inline std::ostream& operator<<(std::ostream& out, const Column& column) {
    return out << column.key << " \"" << column.heading << "\" " << column.width << " "
               << column.anchor;
}

// The designed columns of each table, from left to right. Their widths are minimums when checked
// with expect_columns, but exact when compared with ==.
inline const std::vector<Column> DUE_COLUMNS = {
    {"date", "Падеж", 95, "center"},           {"type", "Вид", 100, "w"},
    {"name", "Контрагент/описание", 220, "w"}, {"number", "№/референция", 120, "w"},
    {"category", "Категория", 150, "w"},       {"total", "Общо", 120, "e"},
    {"remaining", "Остатък", 120, "e"},        {"status", "Статус", 120, "center"},
};
inline const std::vector<Column> TRANSACTION_COLUMNS = {
    {"date", "Дата", 95, "center"}, {"account", "Сметка/каса", 180, "w"},
    {"type", "Операция", 140, "w"}, {"description", "Свързано с/описание", 300, "w"},
    {"method", "Начин", 120, "w"},  {"amount", "Сума", 130, "e"},
};
inline const std::vector<Column> FORECAST_COLUMNS = {
    {"date", "Дата", 95, "center"},
    {"incoming", "Очаквани входящи", 150, "e"},
    {"outgoing", "Очаквани изходящи", 150, "e"},
    {"planned", "В т.ч. регулярни", 140, "e"},
    {"net", "Нетен поток", 130, "e"},
    {"balance", "Прогнозна наличност", 165, "e"},
    {"status", "Сигнал", 100, "center"},
};

// The exported file's bytes.
inline std::string read_file(const std::filesystem::path& file) {
    return read_bytes(file);
}

// The page on a business built by each test, in a window as large as the
// main window's page area.
class ReportsPageTest : public ::testing::Test {
  protected:
    ReportsPageTest() {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1400x900"});
    }

    // Built on the first call, so a test can fill the database before the page exists. Packed to
    // fill the window, so the page gets the size set in the constructor.
    ReportsPage& page() {
        if (!page_) {
            page_ = std::make_unique<ReportsPage>(interp, ".", db(), host);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
        }
        return *page_;
    }

    Database& db() { return database.db(); }
    ExportPrompts& prompts() { return *installed.prompts; }

    // Adds an item with a fixed document date, so that only its type, name, amount and due date
    // vary between tests.
    Id item(ItemType type, const std::string& name, Minor net, const std::string& due) {
        return add_item(
            db(),
            {.type = type, .name = name, .net = net, .document_date = "2024-02-01", .due = due});
    }

    void build_business() { build_known_business(db()); }

    // Only sets the filter variables; the show button is not pressed, so a test can also act on
    // the choices in another way.
    void choose(const std::string& report, const std::string& start, const std::string& end,
                const std::string& item_type = "Всички", const std::string& account = "Всички") {
        page().report_variable().set(report);
        page().start_variable().set(start);
        page().end_variable().set(end);
        page().item_type_variable().set(item_type);
        page().account_variable().set(account);
    }

    // Shows a report as a user would: fresh choices, then the filters, then the button. The
    // filters must be set before the press.
    void show(const std::string& report, const std::string& start, const std::string& end,
              const std::string& item_type = "Всички", const std::string& account = "Всички") {
        // The account choice must hold the account before it can be chosen.
        page().refresh();
        choose(report, start, end, item_type, account);
        interp.call({page().show_button(), "invoke"});
    }

    // Takes the cells from the page's own row table instead of asking the tree widget, in the
    // table's index order.
    Rows rows() {
        Rows result;
        TreeRows& table = page().table_rows();
        for (std::size_t index = 0; index < table.row_count(); ++index) {
            result.push_back(table.row(index).cells);
        }
        return result;
    }

    // Asks the tree widget itself for each column, so the result reflects the report shown last
    // and the widths in force now.
    std::vector<Column> columns() {
        std::vector<Column> result;
        const std::string tree = page().tree();
        for (const Obj& key : interp.call({tree, "cget", "-columns"}).elements()) {
            result.push_back(
                {key.str(), interp.text({tree, "heading", key, "-text"}),
                 static_cast<int>(interp.call({tree, "column", key, "-width"}).as_int()),
                 interp.text({tree, "column", key, "-anchor"})});
        }
        return result;
    }

    // The columns in order with their headings and anchors; each as wide as
    // designed or wider, where its texts need it.
    void expect_columns(const std::vector<Column>& designed) {
        const std::vector<Column> shown = columns();
        // Stops here on a different count, because the loop indexes both lists together.
        ASSERT_EQ(shown.size(), designed.size());
        for (std::size_t index = 0; index < shown.size(); ++index) {
            SCOPED_TRACE(designed[index].key);
            EXPECT_EQ(shown[index].key, designed[index].key);
            EXPECT_EQ(shown[index].heading, designed[index].heading);
            EXPECT_EQ(shown[index].anchor, designed[index].anchor);
            EXPECT_GE(shown[index].width, designed[index].width);
        }
    }

    std::vector<std::string> values_of(const std::string& widget) {
        std::vector<std::string> values;
        for (const Obj& value : interp.call({widget, "cget", "-values"}).elements()) {
            values.push_back(value.str());
        }
        return values;
    }

    // Reads the chart back as the user sees it.
    ChartReading chart() {
        // Lets Tk finish pending layout and drawing first; the chart's values are measured from
        // canvas coordinates, which must be final by then.
        interp.update();
        return read_chart(interp, page().chart().path());
    }

    // Members are destroyed in reverse order, so the page goes first, while the host, the prompts,
    // the interpreter and the database it was built on still exist. Keep the page last.
    TestDatabase database;
    tk::Interp interp;
    InstalledPrompts installed;
    // Its reload is left empty here, so a refresh requested by the page is counted but reloads
    // nothing.
    NoHost host;
    std::unique_ptr<ReportsPage> page_;
};

}  // namespace krestal::testing
