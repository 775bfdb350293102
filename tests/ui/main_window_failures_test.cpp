/*
 * Runs the whole main window against a database whose bank balance no longer fits in 64 bits, and
 * checks how a failed page load is reported. The fixture books the sums before the window opens,
 * so the dashboard already fails in open(). Each test then reads the scripted prompts, the status
 * line and the navigation buttons to see that the other pages and the booking dialogs still work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/base_page.h"
#include "support/main_window_fixture.h"
#include "support/sample_items.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::cget;
using testing::find_widget;
using testing::MainWindow;
using testing::PAGE_SHOWN;
using testing::when_dialog_opens;

constexpr const char* NOT_LOADED = "Данните не са заредени · F5 опитва отново";

// A file written by other means whose balances no longer fit in 64 bits: the
// pages that sum them cannot load, every other page goes on working.
class OversizedSums : public MainWindow {
  protected:
    OversizedSums() {
        const Id bank = data.db().save_account("Банка", ACCOUNT_BANK);
        testing::book_beyond_sixty_four_bits(data, bank);
    }

    std::string status() { return app->status_text(); }

    // The navigation buttons drawn as the page shown.
    int lit_buttons() {
        // Compares the colour each button is drawn with, so two lit buttons or none show up as a
        // count other than 1.
        int lit = 0;
        for (const std::string& key : testing::PAGE_KEYS) {
            if (cget(interp, app->nav_button(key), "-background") == color("aqua_light")) ++lit;
        }
        return lit;
    }
};

TEST_F(OversizedSums, APageThatCannotLoadSaysSoAndTheOthersGoOn) {
    open();  // the dashboard sums the balances
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].kind, "error");
    EXPECT_EQ(prompts->asked[0].title, "Данните не могат да бъдат заредени");
    EXPECT_TRUE(prompts->asked[0].message.starts_with("Сумите в базата са твърде големи"))
        << prompts->asked[0].message;
    EXPECT_EQ(status(), NOT_LOADED);
    EXPECT_EQ(lit_buttons(), 1);

    app->show_page("purchases");
    EXPECT_EQ(status(), PAGE_SHOWN) << "the items need no balance";
    EXPECT_EQ(lit_buttons(), 1);

    // The purchases page is the one shown, so this reload succeeds although the dashboard could
    // not load.
    app->refresh_all();
    EXPECT_EQ(status(), "Данните са актуални");
    app->show_page("cash");  // the movements list sums nothing
    EXPECT_EQ(status(), PAGE_SHOWN);

    app->show_page("master");  // the accounts with their balances
    EXPECT_EQ(status(), NOT_LOADED);
    app->refresh_all();
    EXPECT_EQ(status(), NOT_LOADED) << "never up to date after a failed reload";
    EXPECT_EQ(lit_buttons(), 1);
    // One error box each for open(), showing the master page and the refresh on it; the successful
    // steps in between add none.
    EXPECT_EQ(prompts->asked.size(), 3u);
}

TEST_F(OversizedSums, AFailureNoHandlerCaughtIsShownInBulgarian) {
    open();
    // Drops the box that open() raised for the dashboard, so the count of 1 below belongs to the
    // handler alone.
    prompts->asked.clear();
    // A handler's failure, reached from the event loop as a user's click is.
    const std::string failing = interp.command([] { throw StateError(SUM_TOO_LARGE); });
    // "after 0" only queues the command; update() then runs it from the event loop, with no C++
    // caller of the test's own around it to catch the exception.
    interp.call({"after", 0, failing});
    interp.update();
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].kind, "error");
    EXPECT_EQ(prompts->asked[0].title, "Операцията не е изпълнена");
    EXPECT_TRUE(prompts->asked[0].message.starts_with("Сумите в базата са твърде големи"))
        << prompts->asked[0].message;
}

TEST_F(OversizedSums, TheBookingDialogsOpenForTheAccountsWhoseBalancesFit) {
    data.db().save_account("Каса", ACCOUNT_CASH);
    open();
    prompts->asked.clear();
    app->show_page("cash");
    std::vector<std::string> offered;
    // Set up before the button is invoked; the action destroys the dialog itself, so none is left
    // open when the list is compared.
    when_dialog_opens(interp, [&](const std::string& dialog) {
        const std::string combo = find_widget(interp, dialog, "TCombobox");
        for (const tk::Obj& value :
             interp.call({combo, "cget", "-values"}).elements(interp.raw())) {
            offered.push_back(value.str());
        }
        interp.call({"destroy", dialog});
    });
    interp.call({app->page("cash")->path() + ".toolbar.opening", "invoke"});
    EXPECT_TRUE(prompts->asked.empty());
    // "Банка" exists too, but its balance does not fit, so it is left out without an error box.
    EXPECT_EQ(offered, std::vector<std::string>{"Каса (EUR)"});
}

}  // namespace
}  // namespace krestal
