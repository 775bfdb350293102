/*
 * Builds tables with make_tree() and whole pages inside a real Tk interpreter, then asks Tk itself
 * what came out. A test creates the widget, calls interp.update() where layout, drawing or events
 * matter, and reads options, geometry or selection back through interp.call() and interp.text().
 * The fixture supplies a fresh database, interpreter and host to each test, so widget paths under
 * "." do not clash between tests. Page tests go through BasePage: its title block is checked first
 * on a bare page, then on the concrete pages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/backup_page.h"
#include "pages/base_page.h"
#include "pages/cash_operations_page.h"
#include "pages/items_page.h"
#include "pages/master_data_page.h"
#include "pages/reports_page.h"
#include "pages/settlements_page.h"
#include "support/page_support.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "widgets/table.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::TestDatabase;
using tk::Obj;

// Text that is also Tcl syntax: a bracketed command, a variable and an unmatched opening brace.
// Were it evaluated anywhere on its way to a widget, the command would create the marker file that
// the literal-text tests look for; the lone brace also makes it an invalid list when passed
// unquoted.
constexpr const char* HOSTILE = "[exec touch /tmp/krestal-pages-pwned] $env(HOME) {";

using NoHost = testing::OnePageHost;

// A page that lets the test build title blocks.
struct ProbePage : BasePage {
    using BasePage::BasePage;
    using BasePage::title_block;
};

// The database is declared before the interpreter and the host, so it is destroyed last and
// outlives whatever widgets are still alive in the interpreter.
class PagesTest : public ::testing::Test {
  protected:
    // Styles are configured before a test makes its first widget, because tests look up style
    // fonts and colours. The fixed window size gives the layout tests a known width to share out.
    PagesTest() {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1000x700"});
    }

    // Splits by Tcl list rules rather than at spaces, so an element such as "0 22" stays one
    // string and the result can be compared with a plain vector.
    std::vector<std::string> list(const Obj& value) {
        std::vector<std::string> texts;
        for (const Obj& element : value.elements()) texts.push_back(element.str());
        return texts;
    }

    // Given an option name without a value, the column command is a query, so this reads the
    // setting and leaves it as it was. For "-width" it returns the current width, which changes as
    // the table is laid out.
    std::string option(const std::string& tree, const std::string& column,
                       const std::string& name) {
        return interp.text({tree, "column", column, name});
    }

    // The label texts of a title block, top to bottom.
    std::vector<std::string> title_texts(const std::string& block) {
        std::vector<std::string> texts;
        // Tk lists packed children in packing order, which is what makes the result run from top
        // to bottom.
        for (const std::string& label : list(interp.call({"pack", "slaves", block + ".texts"}))) {
            texts.push_back(interp.text({label, "cget", "-text"}));
        }
        return texts;
    }

    TestDatabase database;
    tk::Interp interp;
    NoHost host;
};

// ---- make_tree ----

TEST_F(PagesTest, TreeHasTheColumnsInOrderWithHeadingsOnly) {
    // Each column gives its key, heading, width and anchor, and the last argument is the number of
    // visible rows.
    const std::string tree = make_tree(interp, ".",
                                       {{"due", "Падеж", 92, "center"},
                                        {"name", "Контрагент", 180, "w"},
                                        {"remaining", "Остатък", 115, "e"}},
                                       7);
    EXPECT_EQ(list(interp.call({tree, "cget", "-columns"})),
              (std::vector<std::string>{"due", "name", "remaining"}));
    // Without this setting a ttk table also shows its tree column in front of the named ones.
    EXPECT_EQ(interp.text({tree, "cget", "-show"}), "headings");
    EXPECT_EQ(interp.text({tree, "cget", "-height"}), "7");
    EXPECT_EQ(interp.text({tree, "cget", "-selectmode"}), "browse");
    EXPECT_EQ(interp.text({tree, "heading", "remaining", "-text"}), "Остатък");
    // The heading is centred even though the cells of this column are aligned to the right.
    EXPECT_EQ(interp.text({tree, "heading", "remaining", "-anchor"}), "center");
    EXPECT_EQ(option(tree, "due", "-width"), "92");
    EXPECT_EQ(option(tree, "due", "-anchor"), "center");
    EXPECT_EQ(option(tree, "remaining", "-anchor"), "e");
    // Never narrower than their headings; a stretching text column only
    // down to a few words.
    const std::string heading_font =
        interp.text({"ttk::style", "lookup", "Treeview.Heading", "-font"});
    // The limit is measured in the heading font instead of being written as a number, since text
    // width depends on the fonts installed. "name" is left out: it stretches, and its own minimum
    // of 90 against a requested 180 is checked below.
    for (const char* key : {"due", "remaining"}) {
        EXPECT_GE(interp.call({tree, "column", key, "-minwidth"}).as_int(),
                  interp
                      .call({"font", "measure", heading_font,
                             interp.text({tree, "heading", key, "-text"})})
                      .as_int())
            << key;
    }
    EXPECT_EQ(option(tree, "name", "-minwidth"), "90");
}

TEST_F(PagesTest, TreeDefaultsToTwelveRowsInASurfaceFrameFillingTheParent) {
    // The row count is omitted here, so the height below is the default one.
    const std::string tree = make_tree(interp, ".", {{"a", "А", 100, "w"}});
    EXPECT_EQ(interp.text({tree, "cget", "-height"}), "12");
    // make_tree() returns the path of the table, not of the frame around it, so code that places
    // or removes the whole thing has to ask for the parent.
    const std::string frame = interp.text({"winfo", "parent", tree});
    EXPECT_EQ(interp.text({frame, "cget", "-style"}), "Surface.TFrame");
    const std::vector<std::string> packing = list(interp.call({"pack", "info", frame}));
    const std::vector<std::string> expected = {"-in",     ".", "-anchor", "center",
                                               "-expand", "1", "-fill",   "both"};
    // The size check must stop the test first: std::equal reads as many elements from packing as
    // expected has, and a shorter list would be read past its end. Only these eight leading
    // elements are compared, so padding is left open.
    ASSERT_GE(packing.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), packing.begin()));
}

TEST_F(PagesTest, OnlyTheFiveNamedColumnsStretch) {
    std::vector<ColumnSpec> columns;
    for (const char* key :
         {"name", "detail", "category", "allocated", "description", "date", "amount", "status"}) {
        columns.push_back({key, key, 80, "w"});
    }
    const std::string tree = make_tree(interp, ".", columns);
    for (const ColumnSpec& column : columns) {
        SCOPED_TRACE(column.key);
        // The loop covers five keys that stretch and three that do not. All are requested with the
        // same width and anchor, so the key alone decides.
        const bool named = column.key != "date" && column.key != "amount" && column.key != "status";
        EXPECT_EQ(option(tree, column.key, "-stretch"), named ? "1" : "0");
    }
}

TEST_F(PagesTest, ExtraWidthGoesOnlyToStretchingColumns) {
    const std::string with_name =
        make_tree(interp, ".", {{"date", "Дата", 100, "w"}, {"name", "Име", 100, "w"}}, 3);
    // Extra width is shared out when Tk lays the window out; before this call the columns would
    // still report the 100 they were created with.
    interp.update();
    EXPECT_EQ(option(with_name, "date", "-width"), "100");
    // In a window 1000 wide, "date" keeps its 100 and "name" takes the rest. The loose limit of
    // 500 leaves room for borders and a scrollbar.
    EXPECT_GT(std::stoi(option(with_name, "name", "-width")), 500);

    // Removes the surrounding frame as well as the table. Otherwise the second table would share
    // the window with the first and its widths would prove nothing.
    interp.call({"destroy", interp.text({"winfo", "parent", with_name})});
    const std::string without =
        make_tree(interp, ".", {{"date", "Дата", 100, "w"}, {"amount", "Сума", 100, "e"}}, 3);
    interp.update();
    EXPECT_EQ(option(without, "date", "-width"), "100");
    EXPECT_EQ(option(without, "amount", "-width"), "100");
}

TEST_F(PagesTest, ANarrowTableSaysHowManyColumnsItHidesAndShowsThemWhenItGrows) {
    const std::string tree = make_tree(interp, ".",
                                       {{"due", "Падеж", 92, "center"},
                                        {"name", "Контрагент", 180, "w"},
                                        {"category", "Категория", 140, "w"},
                                        {"paid", "Платено", 115, "e"},
                                        {"remaining", "Остатък", 115, "e"}},
                                       3);
    // The note is a child of the same frame as the table, so the positions compared below have a
    // common origin.
    const std::string note = interp.text({"winfo", "parent", tree}) + ".hidden_note";
    // Growing from narrow to wide: the notes seen, each while the columns
    // shown and the note fit beside each other.
    std::vector<std::string> notes;
    // The requested widths add up to 642, so the sweep starts well below what the columns ask for
    // and ends well above it.
    for (int width = 420; width <= 1200; width += 10) {
        interp.call({"wm", "geometry", ".", std::to_string(width) + "x300"});
        interp.update();
        // A note that exists but is not managed by grid is invisible, and counts the same as one
        // that was never created.
        const bool noted = interp.exists(note) && interp.text({"winfo", "manager", note}) == "grid";
        const std::string text = noted ? interp.text({note, "cget", "-text"}) : "";
        // Only changes are recorded, so a long run of equal notes becomes one entry. A note that
        // flickered back at some width would add an extra entry and fail the comparison at the
        // end.
        if (notes.empty() || notes.back() != text) notes.push_back(text);
        if (!noted) continue;
        // Beside the table, at the right of its headings: it covers none.
        EXPECT_GE(interp.call({"winfo", "x", note}).as_int(),
                  interp.call({"winfo", "x", tree}).as_int() +
                      interp.call({"winfo", "width", tree}).as_int())
            << width;
        EXPECT_EQ(interp.call({"winfo", "y", note}).as_int(),
                  interp.call({"winfo", "y", tree}).as_int());
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"+2 колони", "+1 колона", ""}));
    // Once there is room the table returns to showing its full column set, not merely to an
    // explicit list of the same keys.
    EXPECT_EQ(interp.text({tree, "cget", "-displaycolumns"}), "#all");
}

TEST_F(PagesTest, ClickingASecondRowDeselectsTheFirst) {
    const std::string tree = make_tree(interp, ".", {{"name", "Име", 200, "w"}}, 5);
    for (const char* id : {"1", "2"}) {
        interp.call({tree, "insert", "", "end", "-id", id, "-values", Obj::list({id})});
    }
    interp.update();
    // The second press holds Control, which would add to the selection in a
    // table that allowed several rows.
    const std::pair<const char*, const char*> clicks[] = {{"1", "<ButtonPress-1>"},
                                                          {"2", "<Control-ButtonPress-1>"}};
    for (const auto& [id, press] : clicks) {
        // The box is x, y, width and height relative to the table. Tk returns an empty list for a
        // row that is not visible, hence the size check before indexing.
        const std::vector<std::string> box = list(interp.call({tree, "bbox", id}));
        ASSERT_EQ(box.size(), 4u);
        // Aims five pixels inside the left edge and halfway down the row: a box of 0 20 200 20
        // gives the point 5, 30.
        const int x = std::stoi(box[0]) + 5;
        const int y = std::stoi(box[1]) + std::stoi(box[3]) / 2;
        // Generated events run the table's own bindings, so selection changes as it would under a
        // mouse; setting the selection directly would bypass the mode being tested.
        interp.call({"event", "generate", tree, press, "-x", x, "-y", y});
        interp.call({"event", "generate", tree, "<ButtonRelease-1>", "-x", x, "-y", y});
        interp.update();
    }
    EXPECT_EQ(list(interp.call({tree, "selection"})), (std::vector<std::string>{"2"}));
}

TEST_F(PagesTest, RowTagsCarryTheirTextColours) {
    const std::string tree = make_tree(interp, ".", {{"name", "Име", 100, "w"}});
    // Pairs a row tag with a colour name of the theme. The expected value comes from color(), so a
    // changed palette does not break the test, while a tag bound to another colour does.
    const std::pair<const char*, const char*> tags[] = {{"overdue", "danger"},
                                                        {"partial", "warning"},
                                                        {"paid", "success"},
                                                        {"incoming", "success"},
                                                        {"outgoing", "danger"}};
    for (const auto& [tag, colour] : tags) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(interp.text({tree, "tag", "configure", tag, "-foreground"}), color(colour));
    }
}

TEST_F(PagesTest, TreeCellsAndHeadingsAreLiteralText) {
    // A marker left by an earlier run would fail the last check even if nothing was executed now.
    std::filesystem::remove("/tmp/krestal-pages-pwned");
    const std::string tree = make_tree(interp, ".", {{"name", HOSTILE, 100, "w"}});
    // "-values" expects a list, so the text is wrapped as its single element. Passed bare, it
    // would be parsed as a list itself and trip over the unmatched brace.
    const std::string row =
        interp.text({tree, "insert", "", "end", "-values", Obj::list({HOSTILE})});
    // Drawing and idle callbacks run here, so the marker check below also covers evaluation that
    // happens later than the insert.
    interp.update();
    EXPECT_EQ(interp.text({tree, "heading", "name", "-text"}), HOSTILE);
    EXPECT_EQ(list(interp.call({tree, "item", row, "-values"})),
              (std::vector<std::string>{HOSTILE}));
    EXPECT_FALSE(std::filesystem::exists("/tmp/krestal-pages-pwned"));
}

// ---- BasePage ----

TEST_F(PagesTest, PageKeepsTheBaseCurrencyOrNothing) {
    // The currency is read straight after construction, so the constructor has to load it without
    // waiting for refresh().
    EXPECT_EQ(ProbePage(interp, ".", database.db(), host).currency, "EUR");
    TestDatabase without_currency("");
    EXPECT_EQ(ProbePage(interp, ".", without_currency.db(), host).currency, "");
}

TEST_F(PagesTest, PageIsAFrameWithA30PixelMargin) {
    ProbePage page(interp, ".", database.db(), host);
    EXPECT_EQ(interp.text({"winfo", "class", page.path()}), "TFrame");
    EXPECT_EQ(interp.text({page.path(), "cget", "-padding"}), "30");
    EXPECT_FALSE(page.is_items_page());
}

TEST_F(PagesTest, TitleBlockWithSubtitleShowsTwoLinesBesideTheAccentBar) {
    ProbePage page(interp, ".", database.db(), host);
    const std::string block = page.title_block("Заглавие", "Подзаглавие");
    EXPECT_EQ(interp.text({"winfo", "parent", block}), page.path());
    // The whole packing list is compared, so any changed option fails. The vertical padding "0 22"
    // means nothing above the block and 22 pixels below it, before the page's content.
    EXPECT_EQ(list(interp.call({"pack", "info", block})),
              (std::vector<std::string>{"-in", page.path(), "-anchor", "center", "-expand", "0",
                                        "-fill", "x", "-ipadx", "0", "-ipady", "0", "-padx", "0",
                                        "-pady", "0 22", "-side", "top"}));

    const std::string bar = block + ".bar";
    EXPECT_EQ(interp.text({"winfo", "class", bar}), "Frame");
    EXPECT_EQ(interp.text({bar, "cget", "-width"}), "4");
    EXPECT_EQ(interp.text({bar, "cget", "-background"}), color("aqua"));
    // Packing order matters: the packer hands out space child by child, so the bar has to come
    // before the texts to keep its strip along the edge.
    EXPECT_EQ(list(interp.call({"pack", "slaves", block})).front(), bar);
    // Packing information alternates options and values, so Tcl can read it as a dictionary. "0
    // 13" puts the gap only between the bar and the texts.
    EXPECT_EQ(interp.text({"dict", "get", interp.call({"pack", "info", bar}), "-padx"}), "0 13");
    EXPECT_EQ(interp.text({"dict", "get", interp.call({"pack", "info", bar}), "-fill"}), "y");

    EXPECT_EQ(title_texts(block), (std::vector<std::string>{"Заглавие", "Подзаглавие"}));
    EXPECT_EQ(interp.text({block + ".texts.title", "cget", "-style"}), "Title.TLabel");
    EXPECT_EQ(interp.text({block + ".texts.subtitle", "cget", "-style"}), "Subtitle.TLabel");
    EXPECT_EQ(interp.text({"dict", "get", interp.call({"pack", "info", block + ".texts.subtitle"}),
                           "-pady"}),
              "4 0");
}

TEST_F(PagesTest, TitleBlockWithoutSubtitleShowsOnlyTheTitle) {
    ProbePage page(interp, ".", database.db(), host);
    const std::string block = page.title_block("Заглавие");
    EXPECT_EQ(title_texts(block), (std::vector<std::string>{"Заглавие"}));
    // The subtitle label must not exist at all; an empty one would still take up height under the
    // title.
    EXPECT_FALSE(interp.exists(block + ".texts.subtitle"));
}

TEST_F(PagesTest, TitleBlockShowsTextLiterally) {
    std::filesystem::remove("/tmp/krestal-pages-pwned");
    ProbePage page(interp, ".", database.db(), host);
    const std::string block = page.title_block(HOSTILE, HOSTILE);
    interp.update();
    EXPECT_EQ(title_texts(block), (std::vector<std::string>{HOSTILE, HOSTILE}));
    EXPECT_FALSE(std::filesystem::exists("/tmp/krestal-pages-pwned"));
}

// ---- the pages' title blocks ----

TEST_F(PagesTest, EveryPageStartsWithItsTitleAndSubtitle) {
    using Make = std::function<std::unique_ptr<BasePage>()>;
    const Database& db = database.db();
    // Holds a factory rather than a finished page, so that a page is built only when its turn
    // comes and pages do not pile up in the window.
    struct Case {
        Make make;
        std::string title;
        std::string subtitle;
    };
    // The lambdas capture by reference, which holds because they are called within this test. An
    // ItemsPage takes its title from the item type, and a SettlementsPage from the flag: true for
    // receipts, false for payments.
    const Case cases[] = {
        {[&] { return std::make_unique<ItemsPage>(interp, ".", db, host, ITEM_PURCHASE); },
         "Покупки", "Документи и очаквани плащания към доставчици"},
        {[&] { return std::make_unique<ItemsPage>(interp, ".", db, host, ITEM_SALE); }, "Продажби",
         "Документи и очаквани постъпления от клиенти"},
        {[&] { return std::make_unique<ItemsPage>(interp, ".", db, host, ITEM_EXPENSE); },
         "Други разходи", "Данъци, осигуровки, заеми и други нетърговски изходящи потоци"},
        {[&] { return std::make_unique<SettlementsPage>(interp, ".", db, host, true); },
         "Въвеждане на постъпления", "Изберете неполучени продажби и въведете получените суми."},
        {[&] { return std::make_unique<SettlementsPage>(interp, ".", db, host, false); },
         "Въвеждане на плащания",
         "Изберете неплатени покупки и разходи и въведете платените суми."},
        {[&] { return std::make_unique<CashOperationsPage>(interp, ".", db, host); },
         "Сметки, каси и движения", "Начални салда, корекции, вътрешни трансфери и пълна история"},
        {[&] { return std::make_unique<MasterDataPage>(interp, ".", db, host); }, "Номенклатури",
         "Сметки и каси, контрагенти, категории и системни списъци"},
        {[&] { return std::make_unique<ReportsPage>(interp, ".", db, host); }, "Справки",
         "Филтрирани таблици и графики за планирани и реални парични потоци"},
        {[&] { return std::make_unique<BackupPage>(interp, ".", db, host); },
         "Архивиране и възстановяване",
         "Защитете локалната база и създайте преносимо копие на приложението"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.title);
        std::unique_ptr<BasePage> page = item.make();
        // The title block must be the first child packed into the page, otherwise front() picks
        // another widget and the texts differ.
        const std::string block = list(interp.call({"pack", "slaves", page->path()})).front();
        EXPECT_EQ(title_texts(block), (std::vector<std::string>{item.title, item.subtitle}));
        EXPECT_EQ(page->is_items_page(), item.title == "Покупки" || item.title == "Продажби" ||
                                             item.title == "Други разходи");
        // Nothing is checked afterwards: this step fails only if refreshing a newly built page
        // throws.
        page->refresh();
    }
}

}  // namespace
}  // namespace krestal
