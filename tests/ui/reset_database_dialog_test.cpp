/*
 * Opens the dialog that asks for a new database and checks how it starts, when its reset button is
 * enabled and what it returns. Typing the phrase enables the button; pressing it makes `show`
 * return the currency and the two boxes, while cancelling or closing returns nothing. `show` does
 * not return before the dialog is gone, so a test has to schedule its clicks with `while_shown`
 * first. The dialog only reads the database: its result is a choice for the caller to act on.
 */
#include "dialogs/reset_database_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/dialog_fixture.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::ScriptedPromptsScope;
using testing::TestDatabase;

// A label is the currency code, a dash and the name. The tests compare it whole, so it must match
// the dialog's text exactly.
const std::string EURO = "EUR — Евро";
const std::string POUND = "GBP — Британска лира";
const std::string DOLLAR = "USD — Щатски долар";

class ResetDatabaseDialogTest : public testing::DialogTest {
  protected:
    bool reset_enabled(ResetDatabaseDialog& dialog) {
        // Asks for the ttk state flag itself, and negates it because the flag says disabled.
        return !interp.call({dialog.reset_button(), "instate", "disabled"}).as_bool();
    }

    // Types into the entry as a person would, replacing what is there.
    void type(ResetDatabaseDialog& dialog, const std::string& text) {
        // Editing goes through the entry widget, so the dialog reacts as it does to keystrokes.
        // After the delete the field is briefly empty, which counts as a wrong phrase.
        interp.call({dialog.confirmation_entry(), "delete", 0, "end"});
        interp.call({dialog.confirmation_entry(), "insert", 0, text});
    }

    // Runs `action` once `show` waits for the dialog.
    void while_shown(const std::function<void()>& action) { interp.after(0, action); }
};

TEST_F(ResetDatabaseDialogTest, OpensWithTheBaseCurrencyBothBoxesTickedAndTheButtonDisabled) {
    struct Case {
        std::string base;  // empty: no base currency stored
        std::string preselected;
    };
    for (const Case& item :
         {Case{"EUR", EURO}, Case{"GBP", POUND}, Case{"USD", DOLLAR}, Case{"", EURO}}) {
        SCOPED_TRACE(item.base);
        // A database of its own for each case, since the preselected currency depends on the base
        // currency stored there. With none stored, the euro is preselected.
        TestDatabase data(item.base);
        ResetDatabaseDialog dialog(interp, ".", data.db());
        EXPECT_EQ(dialog.currency().get(), item.preselected);
        EXPECT_EQ(interp.text({dialog.combo(), "get"}), item.preselected);
        // Read-only for typing: the user can only pick one of the offered currencies.
        EXPECT_EQ(interp.text({dialog.combo(), "cget", "-state"}), "readonly");
        EXPECT_EQ(dialog.keep_categories().get(), "1");
        EXPECT_EQ(dialog.keep_counterparties().get(), "1");
        EXPECT_TRUE(interp.call({dialog.categories_button(), "instate", "selected"}).as_bool());
        EXPECT_TRUE(interp.call({dialog.counterparties_button(), "instate", "selected"}).as_bool());
        EXPECT_EQ(interp.text({dialog.confirmation_entry(), "get"}), "");
        // The focus arrives once the dialog is on screen.
        interp.update();
        // `-lastfor` tells which widget of this window has or would get the focus, so the check
        // does not depend on the desktop giving the window the focus.
        EXPECT_EQ(interp.text({"focus", "-lastfor", dialog.path()}), dialog.confirmation_entry());
        EXPECT_FALSE(reset_enabled(dialog));
        EXPECT_EQ(interp.text({"wm", "title", dialog.path()}), "Нова база");
        EXPECT_EQ(interp.text({"wm", "minsize", dialog.path()}), "610 540");
    }
}

TEST_F(ResetDatabaseDialogTest, OffersTheActiveCurrenciesInCodeOrder) {
    // Must come before the dialog is built for the list to leave the pound out.
    database.exec("UPDATE currencies SET is_active = 0 WHERE code = 'GBP'");
    ResetDatabaseDialog dialog(interp, ".", database.db());
    const std::vector<std::pair<std::string, std::string>> expected = {{EURO, "EUR"},
                                                                       {DOLLAR, "USD"}};
    EXPECT_EQ(dialog.currency_map(), expected);
    std::vector<std::string> offered;
    // Read as list elements and not split at spaces, since the labels contain spaces themselves.
    for (const tk::Obj& label : interp.call({dialog.combo(), "cget", "-values"}).elements()) {
        offered.push_back(label.str());
    }
    EXPECT_EQ(offered, (std::vector<std::string>{EURO, DOLLAR}));
}

// Letter case and white space around the phrase do not count, be it a space, a tab or a no-break
// space. Inside, there must be exactly one plain space: none or two are refused, and so are an
// added mark, Latin letters and the phrase typed twice.
TEST_F(ResetDatabaseDialogTest, OnlyThePhraseEnablesTheResetButton) {
    struct Case {
        std::string typed;
        bool enabled;
    };
    // One entry typed into in turn, so each case also undoes the one before.
    const Case cases[] = {
        {"НОВА БАЗА", true},
        {"нова баз", false},
        {"нова база", true},
        {" нова база ", true},
        {"Нова База\t", true},
        {"\u00A0нова база", true},
        {"нова", false},
        {"", false},
        {"новабаза", false},
        {"нова  база", false},
        {"НОВА БАЗА!", false},
        {"NOVA BAZA", false},
        {"нова база нова база", false},
    };
    ResetDatabaseDialog dialog(interp, ".", database.db());
    for (const Case& item : cases) {
        SCOPED_TRACE("typed: [" + item.typed + "]");
        type(dialog, item.typed);
        EXPECT_EQ(reset_enabled(dialog), item.enabled);
    }
}

TEST_F(ResetDatabaseDialogTest, ConfirmingReturnsTheChosenCurrencyAndBoxes) {
    struct Case {
        std::string label;
        bool untick_categories;
        bool untick_counterparties;
        ResetOptions expected;
    };
    // Both boxes start ticked, so a flag here means one click that clears the box. A different box
    // is cleared in the second and third case, which would reveal the two being swapped.
    const Case cases[] = {
        {EURO, false, false, {"EUR", true, true}},
        {POUND, true, false, {"GBP", false, true}},
        {DOLLAR, false, true, {"USD", true, false}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        ResetDatabaseDialog dialog(interp, ".", database.db());
        // Scheduled before `show`, whose event loop runs it; placed after `show` it would come too
        // late.
        while_shown([&] {
            interp.call({dialog.combo(), "set", item.label});
            if (item.untick_categories) interp.call({dialog.categories_button(), "invoke"});
            if (item.untick_counterparties) interp.call({dialog.counterparties_button(), "invoke"});
            type(dialog, "нова база");
            interp.call({dialog.reset_button(), "invoke"});
            // A button that did not close the dialog fails the test instead of hanging it.
            if (dialog.exists()) interp.call({"destroy", dialog.path()});
        });
        const std::optional<ResetOptions> chosen = dialog.show();
        // An empty result stops the test here, before the fields below are read from it.
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->base_currency_code, item.expected.base_currency_code);
        EXPECT_EQ(chosen->keep_categories, item.expected.keep_categories);
        EXPECT_EQ(chosen->keep_counterparties, item.expected.keep_counterparties);
        EXPECT_FALSE(dialog.exists());
    }
    // The dialog only hands the choice back.
    EXPECT_EQ(database.db().base_currency()->code, "EUR");
}

TEST_F(ResetDatabaseDialogTest, CancelOrTheCloseBoxReturnsNothing) {
    struct Case {
        const char* name;
        std::function<void(ResetDatabaseDialog&)> close;
    };
    const Case cases[] = {
        {"cancel",
         [&](ResetDatabaseDialog& d) {
             interp.call({d.cancel_button(), "invoke"});
         }},
        {"close box",
         [&](ResetDatabaseDialog& d) {
             // Without a command, `wm protocol` returns the handler registered for the close box,
             // and the outer call runs it. It is passed as a single word, so the handler must be a
             // plain command name without arguments.
             interp.call({interp.call({"wm", "protocol", d.path(), "WM_DELETE_WINDOW"})});
         }},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ResetDatabaseDialog dialog(interp, ".", database.db());
        while_shown([&] {
            // With the phrase typed, the dialog could be confirmed, so an empty result can only
            // come from the way it was closed.
            type(dialog, "НОВА БАЗА");
            item.close(dialog);
        });
        EXPECT_EQ(dialog.show(), std::nullopt);
        EXPECT_FALSE(dialog.exists());
    }
}

TEST_F(ResetDatabaseDialogTest, AcceptNeedsThePhraseAndAnOfferedCurrency) {
    ResetDatabaseDialog dialog(interp, ".", database.db());
    // Called directly, past the disabled button, so the method has to check the phrase itself.
    dialog._accept();
    EXPECT_TRUE(dialog.exists()) << "no phrase typed";
    type(dialog, "нова база");
    // The phrase is right by now, which leaves the currency as the only reason to refuse.
    dialog.currency().set("");
    dialog._accept();
    EXPECT_TRUE(dialog.exists()) << "no currency chosen";
    // Neither refused attempt left a choice behind.
    EXPECT_EQ(dialog.chosen(), std::nullopt);
}

}  // namespace
}  // namespace krestal
