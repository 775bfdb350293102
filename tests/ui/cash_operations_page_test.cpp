/*
 * Tests the cash operations page in a real Tk window over a test database: its table of movements,
 * and the toolbar buttons for an opening balance, a correction and a transfer. Making a page also
 * makes it the one the host reloads, so a saved dialog shows up as new rows without the test
 * refreshing the page. A press does not return while a dialog is open, so a test first schedules
 * with when_dialog_opens what is to be done in the dialog and then presses the button.
 */
#include "pages/cash_operations_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/page_support.h"
#include "support/sample_items.h"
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

using testing::BANK_TRANSFER;

using Row = testing::TreeRow;

// Tree items are named by the movement's id as text, while the database gives numbers.
std::string id_text(long long id) {
    return std::to_string(id);
}

class CashOperationsPageTest : public ::testing::Test {
  protected:
    // A fixed day, so the dates in the expected rows do not depend on when the tests run.
    CashOperationsPageTest() : today(testing::TEST_TODAY) {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1190x880"});
    }

    CashOperationsPage& page() {
        // Made on first use, so a test that builds its own pages with make_page never has this one
        // beside them.
        if (!page_) page_ = make_page(database);
        return *page_;
    }

    std::unique_ptr<CashOperationsPage> make_page(TestDatabase& on) {
        auto made = std::make_unique<CashOperationsPage>(interp, ".", on.db(), host);
        interp.call({"pack", made->path(), "-fill", "both", "-expand", 1});
        // Keeps a plain pointer to the page, so a reload is valid just as long as that page lives;
        // the next page made takes its place.
        host.reload = [page = made.get()] { page->refresh(); };
        return made;
    }

    Database& db() { return database.db(); }

    Id purchase(const std::string& counterparty, Minor net) {
        // Document date and due date are both today; the id returned is what a settlement's
        // allocation refers to.
        return testing::add_item(
            db(), {.name = counterparty, .net = net, .document_date = today, .due = today});
    }

    std::vector<Row> rows() { return testing::tree_rows(interp, page().tree()); }

    void press(const CashOperationsPage& on, const std::string& button) {
        // Buttons are reached by their widget path, the toolbar's path followed by the button's
        // name, such as "opening".
        interp.call({on.toolbar() + "." + button, "invoke"});
    }

    // Runs `action` on the dialog once it is open, which is while the page
    // waits for it to close.
    void when_dialog_opens(const std::string& owner,
                           std::function<void(const std::string&)> action) {
        // Looks for a program window among the owner's children every 20 ms and asks again until
        // there is one; the action then runs once and the polling ends. Owner and action are
        // copied because this call returns before the timer fires, but whatever the action itself
        // captures by reference must still be alive then.
        interp.after(20, [this, owner, action] {
            for (const Obj& child : interp.call({"winfo", "children", owner}).elements()) {
                if (interp.text({"winfo", "class", child}) == tk::PROGRAM_WINDOW_CLASS) {
                    action(child.str());
                    return;
                }
            }
            when_dialog_opens(owner, action);
        });
    }

    const std::string today;
    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
    OnePageHost host;
    // Declared last and so destroyed first, while the database, the interpreter and the host it
    // was built with still exist.
    std::unique_ptr<CashOperationsPage> page_;
};

TEST_F(CashOperationsPageTest, ListsEveryMovementNewestFirstWithSignedAmountsAndWhatItPaid) {
    const Id bank = db().save_account("Банка", ACCOUNT_BANK);
    const Id till = db().save_account("Каса", ACCOUNT_CASH);
    const std::string opened_on = add_days(today, -10);
    const std::string moved_on = add_days(today, -5);
    const std::string paid_on = add_days(today, -1);
    // Amounts are in hundredths: 100000 is shown as 1 000,00 EUR. The first flag makes the
    // movement incoming and the last one an opening balance; the correction below has both false
    // and shows as -5,50 EUR.
    const Id opening = db().create_adjustment({opened_on, bank, 100000, true, "", true});
    db().create_transfer({moved_on, bank, till, 30000, ""});
    // One transfer is stored as two movements, and their ids are needed for the expected rows.
    // They are told apart by direction: 1 comes in, 2 goes out.
    const long long out_leg = database.scalar(
        "SELECT id FROM cash_transactions WHERE transaction_type = 3 AND direction = 2");
    const long long in_leg = database.scalar(
        "SELECT id FROM cash_transactions WHERE transaction_type = 3 AND direction = 1");
    SettlementRequest settlement;
    settlement.transaction_date = paid_on;
    settlement.account_id = bank;
    settlement.payment_method_id = BANK_TRANSFER;
    // One payment covers two purchases: 6000 and 5000 make a single row of -110,00 EUR, with both
    // counterparties named in the last column.
    settlement.allocations = {{purchase("Доставчик А", 6000), 6000},
                              {purchase("Доставчик Б", 5000), 5000}};
    const Id payment = db().create_settlement(settlement);
    // Has the same date as the payment but is booked after it, so the date alone cannot decide
    // which of the two stands first.
    const Id correction = db().create_adjustment({paid_on, till, 550, false, "Липса", false});

    page().refresh();

    const std::vector<Row> expected = {
        // The same date: the later booking first.
        {id_text(correction),
         {paid_on, "Каса", "Корекция", "Липса", "—", "-5,50 EUR", "—"},
         "outgoing"},
        {id_text(payment),
         {paid_on, "Банка", "Плащане", "—", "Банков път", "-110,00 EUR",
          "Доставчик А, Доставчик Б"},
         "outgoing"},
        // A transfer's incoming leg above its outgoing one.
        {id_text(in_leg),
         {moved_on, "Каса", "Вътрешен трансфер", "Вътрешен трансфер", "—", "300,00 EUR", "—"},
         "incoming"},
        {id_text(out_leg),
         {moved_on, "Банка", "Вътрешен трансфер", "Вътрешен трансфер", "—", "-300,00 EUR", "—"},
         "outgoing"},
        {id_text(opening),
         {opened_on, "Банка", "Начално салдо", "Начално салдо", "—", "1 000,00 EUR", "—"},
         "incoming"},
    };
    EXPECT_EQ(rows(), expected);

    std::vector<std::string> headings;
    // The columns are taken from the tree in its own order, so the test checks the order of the
    // headings as well as their words.
    for (const Obj& column : interp.call({page().tree(), "cget", "-columns"}).elements()) {
        headings.push_back(interp.text({page().tree(), "heading", column, "-text"}));
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Дата", "Сметка/каса", "Операция", "Описание",
                                                  "Начин", "Движение", "Свързано с"}));
}

TEST_F(CashOperationsPageTest, TooFewActiveAccountsAreReportedInsteadOfOpeningADialog) {
    const std::string no_account_title = "Липсва сметка";
    const std::string no_account = "Първо добавете банкова сметка или каса в Номенклатури.";
    const std::string too_few_title = "Недостатъчно сметки";
    const std::string too_few = "За трансфер са необходими поне две сметки или каси.";
    struct Case {
        int active;
        int inactive;
        std::string button;
        std::string title;
        std::string message;
    };
    // Inactive accounts do not count: two of them are as good as none for an opening balance, and
    // one active beside one inactive is still too few for a transfer.
    const Case cases[] = {
        {0, 0, "opening", no_account_title, no_account},
        {0, 0, "adjustment", no_account_title, no_account},
        {0, 2, "opening", no_account_title, no_account},
        {0, 2, "adjustment", no_account_title, no_account},
        {0, 0, "transfer", too_few_title, too_few},
        {1, 0, "transfer", too_few_title, too_few},
        {1, 1, "transfer", too_few_title, too_few},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + " with " + std::to_string(c.active) + " active and " +
                     std::to_string(c.inactive) + " inactive accounts");
        // A database for each case, so the accounts are exactly those the case names; the page
        // made below is destroyed before it.
        TestDatabase business;
        for (int index = 0; index < c.active + c.inactive; ++index) {
            const Id account =
                business.db().save_account("Сметка " + std::to_string(index), ACCOUNT_BANK);
            // The first accounts stay active and the rest are switched off: with 1 active and 1
            // inactive, index 0 is kept and index 1 is changed.
            if (index >= c.active) {
                business.exec("UPDATE accounts SET is_active = 0 WHERE id = ?", account);
            }
        }
        std::unique_ptr<CashOperationsPage> shown = make_page(business);
        // A dialog opened by mistake is closed and counted rather than left waiting.
        std::vector<std::string> opened;
        when_dialog_opens(shown->path(), [&](const std::string& dialog) {
            opened.push_back(dialog);
            interp.call({"destroy", dialog});
        });
        // The prompts are shared by all the cases, so the growth is counted and not the total.
        const std::size_t asked_before = prompts->asked.size();
        press(*shown, c.button);

        ASSERT_EQ(prompts->asked.size(), asked_before + 1);
        EXPECT_EQ(prompts->asked.back().kind, "information");
        EXPECT_EQ(prompts->asked.back().title, c.title);
        EXPECT_EQ(prompts->asked.back().message, c.message);
        EXPECT_EQ(prompts->asked.back().parent, shown->path());
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(host.refreshes, 0);
        // No dialog came, so the polling is still scheduled. It has to be cancelled here, because
        // its action refers to this round's list of opened dialogs, which is about to go.
        for (const Obj& timer : interp.call({"after", "info"}).elements()) {
            interp.call({"after", "cancel", timer});
        }
    }
}

TEST_F(CashOperationsPageTest, OneAccountOpensTheAdjustmentInItsModeAndACancelReloadsNothing) {
    db().save_account("Банка", ACCOUNT_BANK);
    page().refresh();
    struct Case {
        std::string button;
        std::string title;
    };
    const Case cases[] = {
        {"opening", "Начално салдо"},
        {"adjustment", "Корекция на наличност"},
    };
    for (const Case& c : cases) {
        std::string title;
        // The action runs inside the press below, so the title is filled in by the time press()
        // returns.
        when_dialog_opens(page().path(), [&](const std::string& dialog) {
            title = interp.text({"wm", "title", dialog});
            interp.call({dialog + ".body.buttons.cancel", "invoke"});
        });
        press(page(), c.button);
        EXPECT_EQ(title, c.title) << c.button;
    }
    // Both dialogs were opened and cancelled; a reload here would mean that the page took a cancel
    // for a save.
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_TRUE(prompts->asked.empty());
}

TEST_F(CashOperationsPageTest, ASavedOpeningBalanceIsListedAsIncoming) {
    db().save_account("Банка", ACCOUNT_BANK);
    page().refresh();
    when_dialog_opens(page().path(), [&](const std::string& dialog) {
        // Just the amount is typed; the date, the account and the description in the expected row
        // come from the dialog as it opens.
        interp.call({dialog + ".body.amount", "insert", 0, "2 500,00"});
        interp.call({dialog + ".body.buttons.save", "invoke"});
    });
    press(page(), "opening");

    // The rows read next come from this one reload through the host; the test itself does not
    // refresh the page again.
    EXPECT_EQ(host.refreshes, 1);
    const std::vector<Row> listed = rows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].values,
              (std::vector<std::string>{today, "Банка", "Начално салдо", "Начално салдо", "—",
                                        "2 500,00 EUR", "—"}));
    EXPECT_EQ(listed[0].tags, "incoming");
}

TEST_F(CashOperationsPageTest, ASavedTransferIsListedAsTwoRowsTheIncomingLegAbove) {
    // Saved before the bank although the dialog offers the bank first, so the direction expected
    // below does not simply follow the order of saving.
    db().save_account("Каса", ACCOUNT_CASH);
    db().save_account("Банка", ACCOUNT_BANK);
    page().refresh();
    std::string title;
    when_dialog_opens(page().path(), [&](const std::string& dialog) {
        title = interp.text({"wm", "title", dialog});
        // A whole number is enough: "100" is booked as 100,00 EUR.
        interp.call({dialog + ".body.amount", "insert", 0, "100"});
        interp.call({dialog + ".body.buttons.save", "invoke"});
    });
    press(page(), "transfer");

    EXPECT_EQ(title, "Трансфер между сметки");
    EXPECT_EQ(host.refreshes, 1);
    std::vector<std::vector<std::string>> shown;
    for (const Row& row : rows()) {
        // Account, operation, movement and tag are what tell the two legs apart; the ids are left
        // out because the test does not know them beforehand.
        shown.push_back({row.values.at(1), row.values.at(2), row.values.at(5), row.tags});
    }
    // The bank account comes first in the choices, so the money goes from it to the till.
    const std::vector<std::vector<std::string>> expected = {
        {"Каса", "Вътрешен трансфер", "100,00 EUR", "incoming"},
        {"Банка", "Вътрешен трансфер", "-100,00 EUR", "outgoing"},
    };
    EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace krestal
