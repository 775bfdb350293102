/*
 * Checks the master data page: its four tabs, what their tables list and in which order, and how
 * the add, edit, double-click and Enter actions lead to an editor. The page is built on first use,
 * and most tests store their records first, refresh the page and compare whole rows. An editor
 * holds up the call that opens it, so a test schedules its action on the editor before it triggers
 * the opening. The host counts the reloads that a saved editor asks for, and a cancelled one must
 * ask for none.
 */
#include "pages/master_data_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/page_support.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "tk/program_window.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::OnePageHost;
using testing::ScriptedPromptsScope;
using testing::TestDatabase;
using tk::Obj;

// One table row as the test sees it. The item id is the record's database id as text in the tables
// of accounts, counterparties and categories, so comparing rows also checks which record a line
// stands for.
struct Row {
    std::string id;
    std::vector<std::string> values;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this through the namespace of Row and uses it to print rows in a failed
// comparison instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    out << row.id << " {";
    for (const std::string& value : row.values) out << value << " | ";
    return out << "}";
}

std::string id_text(Id id) {
    return std::to_string(id);
}

class MasterDataPageTest : public ::testing::Test {
  protected:
    // The styles are set before any widget is built. The fixed window size keeps the room for a
    // table from depending on what the tables ask for.
    MasterDataPageTest() {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1190x880"});
    }

    // Builds the page on the first call and returns the same one afterwards, so a test can prepare
    // the database before the page exists. Reloads asked of the host are led back to this page's
    // refresh().
    MasterDataPage& page() {
        if (!page_) {
            page_ = std::make_unique<MasterDataPage>(interp, ".", database.db(), host);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
            host.reload = [this] { page_->refresh(); };
        }
        return *page_;
    }

    Database& db() { return database.db(); }

    std::vector<std::string> list(const Obj& value) {
        std::vector<std::string> texts;
        for (const Obj& element : value.elements()) texts.push_back(element.str());
        return texts;
    }

    std::vector<std::string> tabs() { return list(interp.call({page().notebook(), "tabs"})); }

    // The empty string names the root of the tree, so this lists the top-level items from top to
    // bottom in the order shown.
    std::vector<Row> rows(const std::string& tree) {
        std::vector<Row> result;
        for (const std::string& id : list(interp.call({tree, "children", ""}))) {
            result.push_back({id, list(interp.call({tree, "item", id, "-values"}))});
        }
        return result;
    }

    void select(const std::string& tree, const std::string& id) {
        interp.call({tree, "selection", "set", id});
    }

    // What a double click with the first button in the table runs.
    void double_click(const std::string& tree) {
        // Fetches the script bound to the table itself and runs it without a mouse event. There is
        // no pointer position, so the row has to be selected beforehand.
        interp.call({interp.text({"bind", tree, "<Double-Button-1>"})});
    }

    // Runs `action` on the editor once it is open, which is while the page
    // waits for it to close.
    void when_editor_opens(std::function<void(const std::string&)> action) {
        // Looks again every 20 ms until a child of the page is a program window, then runs the
        // action once and stops. The timer fires while the page waits for the editor, so the
        // action must close the editor or the waiting call never returns. `action` is copied
        // because this function returns long before the timer fires.
        interp.after(20, [this, action] {
            for (const Obj& child : interp.call({"winfo", "children", page().path()}).elements()) {
                // The page's children also include its ordinary widgets; the window class picks
                // out the editor.
                if (interp.text({"winfo", "class", child}) == tk::PROGRAM_WINDOW_CLASS) {
                    action(child.str());
                    return;
                }
            }
            when_editor_opens(action);
        });
    }

    // Closes any editor that opens and remembers its title, so a wrongly
    // opened editor fails the test instead of waiting for a person.
    void close_any_editor() {
        // Schedules itself anew after each editor, so it also covers a loop that opens several.
        when_editor_opens([this](const std::string& editor) {
            opened_titles.push_back(interp.text({"wm", "title", editor}));
            interp.call({editor + ".body.buttons.cancel", "invoke"});
            close_any_editor();
        });
    }

    // Clears the field first, since an editor for an existing record opens with its text filled
    // in.
    void type_into(const std::string& entry, const std::string& text) {
        interp.call({entry, "delete", 0, "end"});
        interp.call({entry, "insert", 0, text});
    }

    // Order matters here: page_ comes last and is therefore destroyed first, while the database,
    // interpreter and host it was given still exist.
    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
    OnePageHost host;
    std::vector<std::string> opened_titles;
    std::unique_ptr<MasterDataPage> page_;
};

TEST_F(MasterDataPageTest, FourTabsEachWithItsOwnTableAndTheFirstOnTop) {
    std::vector<std::string> texts;
    for (const std::string& tab : tabs()) {
        texts.push_back(interp.text({page().notebook(), "tab", tab, "-text"}));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Сметки и каси", "Контрагенти", "Категории",
                                               "ДДС и начини"}));
    // Without a new tab, "select" returns the current one.
    EXPECT_EQ(interp.text({page().notebook(), "select"}), tabs().at(0));

    struct Case {
        std::size_t tab;
        std::string tree;
        std::vector<std::string> headings;
    };
    const Case cases[] = {
        {0,
         page().accounts_tree(),
         {"Наименование", "Тип", "Валута", "Наличност", "IBAN", "Бележки"}},
        {1, page().counterparties_tree(), {"Име", "Роли"}},
        {2, page().categories_tree(), {"Категория", "Използва се за"}},
        {3, page().system_tree(), {"Списък", "Стойност", "Техническа стойност"}},
    };
    for (const Case& c : cases) {
        const std::string tab = tabs().at(c.tab);
        SCOPED_TRACE(tab);
        // rfind with position 0 can match only at the very start, so this tests that the table
        // lies inside its own tab. The added dot keeps a tab whose path merely begins with the
        // same characters from matching.
        EXPECT_EQ(c.tree.rfind(tab + ".", 0), 0u) << c.tree;
        std::vector<std::string> headings;
        for (const std::string& column : list(interp.call({c.tree, "cget", "-columns"}))) {
            headings.push_back(interp.text({c.tree, "heading", column, "-text"}));
        }
        EXPECT_EQ(headings, c.headings);
        // The system lists are read-only: no toolbar to add or edit.
        if (c.tab < 3) {
            EXPECT_EQ(interp.text({tab + ".toolbar.add", "cget", "-text"}), "Добави");
            EXPECT_EQ(interp.text({tab + ".toolbar.edit", "cget", "-text"}), "Редактирай");
        } else {
            EXPECT_FALSE(interp.exists(tab + ".toolbar"));
        }
    }
}

// The table's last row, reached by End from a list longer than the table
// shows, is drawn whole at its bottom, not below it.
TEST_F(MasterDataPageTest, EndShowsTheLastCounterpartyWholeAtTheBottom) {
    // Numbers from 100 to 179 have three digits each, so text order equals number order and
    // "Контрагент 179" is the last row.
    for (int index = 0; index < 80; ++index) {
        db().save_counterparty("Контрагент " + std::to_string(100 + index));
    }
    page().refresh();
    interp.call({page().notebook(), "select", tabs().at(1)});
    const std::string tree = page().counterparties_tree();
    // Lets Tk lay out and draw the tab just selected; before that the table has no real height and
    // its rows no place on screen.
    interp.update();
    const std::string first = list(interp.call({tree, "children", ""})).front();
    // Starts at the top, so the selection found later can only have come from the End key.
    interp.call({tree, "selection", "set", first});
    interp.call({tree, "focus", first});
    // Key events go to the widget with the keyboard focus; "-force" takes it even when the window
    // is not the active one.
    interp.call({"focus", "-force", tree});
    interp.update();
    interp.call({"event", "generate", tree, "<End>"});
    interp.update();

    const std::vector<std::string> selection = list(interp.call({tree, "selection"}));
    ASSERT_EQ(selection.size(), 1u);
    // The values come back as one Tcl list, which puts braces around elements that contain blanks.
    EXPECT_EQ(interp.text({tree, "item", selection.front(), "-values"}),
              "{Контрагент 179} {Доставчик, Клиент}");
    // "bbox" gives x, y, width and height, or an empty list for a row out of view. A row cut off
    // at the bottom still has a box, hence the comparison of y + height with the table's height
    // below.
    const std::vector<std::string> box = list(interp.call({tree, "bbox", selection.front()}));
    ASSERT_EQ(box.size(), 4u) << "the last row is in view";
    EXPECT_LE(std::stoi(box[1]) + std::stoi(box[3]),
              interp.call({"winfo", "height", tree}).as_int());
}

TEST_F(MasterDataPageTest, AccountsShowBankAccountsFirstWithBalancesInTheirOwnCurrency) {
    const Id till = db().save_account("Каса", ACCOUNT_CASH);
    const Id main_bank = db().save_account("Банка", ACCOUNT_BANK, "  основна сметка ");
    const Id dollars = db().save_account("Алфа банка", ACCOUNT_BANK);
    const Id closed = db().save_account("Стара сметка", ACCOUNT_BANK);
    // An inactive account must not be listed, so it has no row in the expected list.
    database.exec("UPDATE accounts SET is_active = 0 WHERE id = ?", closed);
    // save_account is given no currency here, so the account is moved to dollars directly in the
    // table.
    database.exec(
        "UPDATE accounts SET currency_id = (SELECT id FROM currencies WHERE code = 'USD') "
        "WHERE id = ?",
        dollars);
    const std::string today = db().today();
    // Amounts are in cents: 150000 in and 20040 out leave 129960, shown as "1 299,60 EUR". The
    // outgoing entry is dated 30 days ahead and still counts. The dollar account has only 1000
    // out, hence "-10,00 USD".
    db().create_adjustment({today, main_bank, 150000, true, "", true});
    db().create_adjustment({add_days(today, 30), main_bank, 20040, false, "", false});
    db().create_adjustment({today, dollars, 1000, false, "", true});

    page().refresh();

    // Bank accounts come first and by name within their type, although the till was saved before
    // them. Missing IBANs and notes appear as a dash.
    const std::vector<Row> expected = {
        {id_text(dollars), {"Алфа банка", "Банкова сметка", "USD", "-10,00 USD", "—", "—"}},
        {id_text(main_bank),
         {"Банка", "Банкова сметка", "EUR", "1 299,60 EUR", "—", "основна сметка"}},
        {id_text(till), {"Каса", "Каса", "EUR", "0,00 EUR", "—", "—"}},
    };
    EXPECT_EQ(rows(page().accounts_tree()), expected);
}

TEST_F(MasterDataPageTest, CounterpartiesShowTheNamesOfTheirRoles) {
    struct Case {
        std::int64_t roles;
        std::string text;
    };
    // The text joins the names of the set bits in rising order: 6 is 2 + 4, so "Клиент" and then
    // "Друг получател". No bit set gives an empty cell, not a dash.
    const Case cases[] = {
        {1, "Доставчик"},
        {2, "Клиент"},
        {3, "Доставчик, Клиент"},
        {4, "Друг получател"},
        {5, "Доставчик, Друг получател"},
        {6, "Клиент, Друг получател"},
        {7, "Доставчик, Клиент, Друг получател"},
        {0, ""},
    };
    std::vector<Row> expected;
    for (const Case& c : cases) {
        // The running number makes the names sort in the order of the cases, so `expected` can be
        // built in the same pass.
        const std::string name = "Фирма " + std::to_string(expected.size());
        expected.push_back({id_text(db().save_counterparty(name, c.roles)), {name, c.text}});
    }
    page().refresh();
    EXPECT_EQ(rows(page().counterparties_tree()), expected);
}

TEST_F(MasterDataPageTest, CategoriesShowTheKindOfItemTheyAreUsedFor) {
    // Removes the seeded categories, so the whole table can be compared.
    database.exec("DELETE FROM categories");
    const Id salaries = db().save_category("Заплати", ITEM_EXPENSE);
    const Id services = db().save_category("Услуги", ITEM_SALE);
    const Id rent = db().save_category("Наем", ITEM_PURCHASE);
    page().refresh();
    // The order goes by kind (purchase, sale, expense) and matches neither the order of saving nor
    // that of the names.
    const std::vector<Row> expected = {
        {id_text(rent), {"Наем", "Покупка"}},
        {id_text(services), {"Услуги", "Продажба"}},
        {id_text(salaries), {"Заплати", "Друг разход"}},
    };
    EXPECT_EQ(rows(page().categories_tree()), expected);
}

TEST_F(MasterDataPageTest, SystemTabListsVatRatesInPerCentThenPaymentMethods) {
    // 1250 basis points are 12.50 per cent, so this rate belongs between 9% and 20% and not at the
    // end, where it was inserted.
    database.exec(
        "INSERT INTO vat_rates (label, rate_basis_points, tax_code) VALUES ('Намалена', 1250, "
        "'R12')");
    // At 7 per cent this one would stand between 0% and 9%, but it is inactive and must not
    // appear.
    database.exec(
        "INSERT INTO vat_rates (label, rate_basis_points, tax_code, is_active) VALUES "
        "('Стара', 700, 'OLD', 0)");
    page().refresh();
    std::vector<std::vector<std::string>> shown;
    // Only the cells are kept; the ids of the seeded rows are not known to the test.
    for (const Row& row : rows(page().system_tree())) shown.push_back(row.values);
    const std::vector<std::vector<std::string>> expected = {
        {"ДДС", "Без ДДС", "0.00%"},
        {"ДДС", "0%", "0.00%"},
        {"ДДС", "9%", "9.00%"},
        {"ДДС", "Намалена", "12.50%"},
        {"ДДС", "20%", "20.00%"},
        {"Начин на плащане", "Банков път", "—"},
        {"Начин на плащане", "В брой", "—"},
        {"Начин на плащане", "С карта", "—"},
    };
    EXPECT_EQ(shown, expected);
}

TEST_F(MasterDataPageTest, EditWithoutASelectedRowInItsTabShowsThatTabsSelectionBox) {
    const Id account = db().save_account("Банка", ACCOUNT_BANK);
    const Id counterparty = db().save_counterparty("Доставчик");
    page().refresh();
    // Any category will do, so the id of the first seeded one is read from the table.
    const std::string first_category =
        list(interp.call({page().categories_tree(), "children", ""})).at(0);
    struct Case {
        std::size_t tab;
        std::string tree_with_selection;  // another tab's table
        std::string row;
        std::string message;
    };
    const Case cases[] = {
        {0, page().counterparties_tree(), id_text(counterparty), "Изберете сметка или каса."},
        {1, page().categories_tree(), first_category, "Изберете контрагент."},
        {2, page().accounts_tree(), id_text(account), "Изберете категория."},
    };
    // Must be running before the first click: an editor opened by mistake would otherwise hold up
    // the test.
    close_any_editor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The selected row lies in another tab, so an edit button that took any selection on the
        // page would open an editor here.
        select(c.tree_with_selection, c.row);
        // The prompts are not cleared between cases, so each case checks that exactly one box was
        // added.
        const std::size_t asked_before = prompts->asked.size();
        interp.call({tabs().at(c.tab) + ".toolbar.edit", "invoke"});
        ASSERT_EQ(prompts->asked.size(), asked_before + 1);
        EXPECT_EQ(prompts->asked.back().kind, "information");
        EXPECT_EQ(prompts->asked.back().title, "Избор");
        EXPECT_EQ(prompts->asked.back().message, c.message);
        EXPECT_EQ(prompts->asked.back().parent, page().path());
        // An empty list clears the selection. The next case presses edit in the very table
        // selected here, counterparties and then categories, and needs it without a selection.
        interp.call({c.tree_with_selection, "selection", "set", Obj::list({})});
    }
    EXPECT_TRUE(opened_titles.empty());
}

TEST_F(MasterDataPageTest, DoubleClickOpensTheEditorOfTheSelectedRowAndCancelReloadsNothing) {
    db().save_account("Банка", ACCOUNT_BANK);
    const Id till = db().save_account("Каса", ACCOUNT_CASH);
    db().save_counterparty("Алфа");
    const Id beta = db().save_counterparty("Бета", 2);
    database.exec("DELETE FROM categories");
    db().save_category("Наем", ITEM_PURCHASE);
    const Id fees = db().save_category("Такси", ITEM_EXPENSE);
    page().refresh();

    struct Case {
        std::string tree;
        Id id;
        std::string title;
        std::string name;
    };
    // Each row chosen is the second in its table, so an action that took the first row regardless
    // of the selection would fail.
    const Case cases[] = {
        {page().accounts_tree(), till, "Сметка или каса", "Каса"},
        {page().counterparties_tree(), beta, "Контрагент", "Бета"},
        {page().categories_tree(), fees, "Категория", "Такси"},
    };
    // Enter in the table opens what a double click opens.
    for (const char* event : {"<Double-Button-1>", "<Return>", "<KP_Enter>"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(event) + " " + c.title);
            select(c.tree, id_text(c.id));
            std::string title;
            std::string name;
            // Fills the two locals while the call below is still waiting for the editor to close,
            // so they can be compared as soon as it returns.
            when_editor_opens([&](const std::string& editor) {
                title = interp.text({"wm", "title", editor});
                name = interp.text({editor + ".body.name", "get"});
                interp.call({editor + ".body.buttons.cancel", "invoke"});
            });
            interp.call({interp.text({"bind", c.tree, event})});
            EXPECT_EQ(title, c.title);
            EXPECT_EQ(name, c.name);
            // Counted over all events and cases together, so it stays 0 only if no cancelled
            // editor asked for a reload.
            EXPECT_EQ(host.refreshes, 0);
            // Nothing reloaded: the row is still selected.
            EXPECT_EQ(interp.text({c.tree, "selection"}), id_text(c.id));
        }
    }
}

TEST_F(MasterDataPageTest, ASavedEditorUpdatesTheSelectedRecordInPlace) {
    const Id alpha = db().save_counterparty("Алфа", 5);
    const Id beta = db().save_counterparty("Бета", 1);
    page().refresh();
    select(page().counterparties_tree(), id_text(alpha));
    // Scheduled before the double click, which returns only after the editor has been saved and
    // closed.
    when_editor_opens([&](const std::string& editor) {
        type_into(editor + ".body.name", "Алфа Нова");
        interp.call({editor + ".body.buttons.save", "invoke"});
    });
    double_click(page().counterparties_tree());

    // The one reload goes through the host, which calls refresh() on the page; the rows below are
    // read without the test refreshing anything itself.
    EXPECT_EQ(host.refreshes, 1);
    // The roles the editor was handed are saved back unchanged.
    const std::vector<Row> expected = {
        {id_text(alpha), {"Алфа Нова", "Доставчик, Друг получател"}},
        {id_text(beta), {"Бета", "Доставчик"}},
    };
    EXPECT_EQ(rows(page().counterparties_tree()), expected);
    // The reload leaves no row selected, unlike a cancelled editor, which keeps the selection.
    EXPECT_EQ(interp.text({page().counterparties_tree(), "selection"}), "");
}

TEST_F(MasterDataPageTest, AddOpensAnEmptyEditorAndTheNewAccountIsListed) {
    page().refresh();
    std::string name;
    when_editor_opens([&](const std::string& editor) {
        // Read before anything is typed, to show that the editor starts empty.
        name = interp.text({editor + ".body.name", "get"});
        type_into(editor + ".body.name", "Каса София");
        interp.call({editor + ".body.type", "set", "Каса"});
        interp.call({editor + ".body.buttons.save", "invoke"});
    });
    interp.call({tabs().at(0) + ".toolbar.add", "invoke"});

    EXPECT_EQ(name, "");
    EXPECT_EQ(host.refreshes, 1);
    const std::vector<Row> listed = rows(page().accounts_tree());
    // The table was empty before, so the new account is its only row. Its id is not known here,
    // and only the cells are compared.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].values,
              (std::vector<std::string>{"Каса София", "Каса", "EUR", "0,00 EUR", "—", "—"}));
}

}  // namespace
}  // namespace krestal
