/*
 * Checks a modal first-start dialog against a real Tk interpreter and a fresh test database. A
 * test builds the dialog, drives it through its Tk paths or its C++ members, then reads the
 * outcome from three places: the widgets, the scripted prompts and the database. The choice
 * travels as text: the combobox variable holds a label, saving looks the label up in the currency
 * map, and the matching code becomes the base currency. Widget paths such as
 * .body.buttons.continue are part of what is checked, so renaming a widget breaks tests here.
 */
#include "dialogs/currency_setup_dialog.h"

#include <gtest/gtest.h>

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

// Label texts exactly as the combobox offers them. The dialog is driven by these strings, so a
// change in the dash or the name has to be made here too.
const std::string EURO = "EUR — Евро";
const std::string POUND = "GBP — Британска лира";
const std::string DOLLAR = "USD — Щатски долар";

// A new database without a base currency and the hidden main window of a first start.
class CurrencySetupDialogTest : public testing::DialogTest {
  protected:
    CurrencySetupDialogTest() : DialogTest("") { interp.call({"wm", "withdraw", "."}); }

    // Pack lists its children in packing order, so index 0 is the first widget stacked in the
    // container.
    std::vector<std::string> slaves(const std::string& container) {
        std::vector<std::string> paths;
        for (const tk::Obj& path : interp.call({"pack", "slaves", container}).elements()) {
            paths.push_back(path.str());
        }
        return paths;
    }

    // Asks the database again on each call, so a check after saving sees what was stored and not
    // what the dialog holds. No base currency gives nullopt.
    std::optional<std::string> base_code() {
        std::optional<Currency> base = database.db().base_currency();
        return base ? std::optional(base->code) : std::nullopt;
    }
};

TEST_F(CurrencySetupDialogTest, OffersTheActiveCurrenciesInCodeOrderWithTheEuroPreselected) {
    CurrencySetupDialog dialog(interp, ".", database.db());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {EURO, "EUR"}, {POUND, "GBP"}, {DOLLAR, "USD"}};
    EXPECT_EQ(dialog.currency_map(), expected);
    std::vector<std::string> offered;
    for (const tk::Obj& label : interp.call({dialog.combo(), "cget", "-values"}).elements()) {
        offered.push_back(label.str());
    }
    EXPECT_EQ(offered, (std::vector<std::string>{EURO, POUND, DOLLAR}));
    EXPECT_EQ(dialog.currency().get(), EURO);
    EXPECT_EQ(interp.text({dialog.combo(), "cget", "-state"}), "readonly");
    EXPECT_EQ(interp.text({"wm", "title", dialog.path()}), "Първоначална настройка");
    EXPECT_EQ(interp.text({"wm", "minsize", dialog.path()}), "570 430");
}

TEST_F(CurrencySetupDialogTest, WithoutTheEuroTheFirstCurrencyIsPreselected) {
    // This has to run before the dialog is built, because the map and the preselection are checked
    // straight after construction.
    database.exec("UPDATE currencies SET is_active = 0 WHERE code = 'EUR'");
    CurrencySetupDialog dialog(interp, ".", database.db());
    ASSERT_EQ(dialog.currency_map().size(), 2u);
    EXPECT_EQ(dialog.currency().get(), POUND);
}

TEST_F(CurrencySetupDialogTest, CloseRequestOnlyTellsTheUserToChoose) {
    CurrencySetupDialog dialog(interp, ".", database.db());
    // The inner call fetches the handler registered for the close button and the outer one runs
    // it, as a click on that button would.
    interp.call({interp.call({"wm", "protocol", dialog.path(), "WM_DELETE_WINDOW"})});
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].kind, "information");
    EXPECT_EQ(prompts->asked[0].parent, dialog.path());
    EXPECT_EQ(prompts->asked[0].title, "Необходима настройка");
    EXPECT_EQ(prompts->asked[0].message, "Изберете основна валута, за да продължите.");
    EXPECT_TRUE(dialog.exists());
    EXPECT_FALSE(dialog.result);
    EXPECT_EQ(base_code(), std::nullopt);
}

TEST_F(CurrencySetupDialogTest, ContinueStoresTheChosenCurrencyAndCloses) {
    // Both passes share one database. The second starts with EUR already stored, so it also proves
    // that a later choice replaces an earlier base currency.
    for (const auto& [label, code] : {std::pair{EURO, "EUR"}, std::pair{DOLLAR, "USD"}}) {
        SCOPED_TRACE(label);
        CurrencySetupDialog dialog(interp, ".", database.db());
        dialog.currency().set(label);
        interp.call({dialog.path() + ".body.buttons.continue", "invoke"});
        EXPECT_EQ(base_code(), code);
        EXPECT_TRUE(dialog.result);
        EXPECT_FALSE(dialog.exists());
    }
    EXPECT_TRUE(prompts->asked.empty());
}

TEST_F(CurrencySetupDialogTest, ShowReturnsTrueAfterContinue) {
    CurrencySetupDialog dialog(interp, ".", database.db());
    // Queued before show(), which holds the test until the dialog closes. The callback then runs
    // from the event loop and saves the untouched preselection, hence EUR below.
    interp.after(0, [&] { dialog._save(); });
    EXPECT_TRUE(dialog.show());
    EXPECT_EQ(base_code(), "EUR");
}

TEST_F(CurrencySetupDialogTest, AnUnknownLabelStoresNothing) {
    CurrencySetupDialog dialog(interp, ".", database.db());
    // This text matches no label in the map, so the save finds no code and must leave both the
    // window and the database as they were.
    dialog.currency().set("");
    dialog._save();
    EXPECT_TRUE(dialog.exists());
    EXPECT_FALSE(dialog.result);
    EXPECT_EQ(base_code(), std::nullopt);
}

TEST_F(CurrencySetupDialogTest, ShowsTheLogoOnlyWhenTheImageExists) {
    // Registers one image name with the interpreter. Of the three cases below, the first names
    // this image, the second names one that was not created, and the third names none.
    interp.call({"image", "create", "photo", "krestal_logo", "-width", 40, "-height", 20});
    struct Case {
        std::optional<std::string> logo;
        bool shown;
    };
    for (const Case& item :
         {Case{"krestal_logo", true}, Case{"missing_logo", false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(item.logo.value_or("(none)"));
        CurrencySetupDialog dialog(interp, ".", database.db(), item.logo);
        const std::string body = dialog.path() + ".body";
        const std::vector<std::string> stacked = slaves(body);
        // The checks below index the list, so an empty one has to stop the test here.
        ASSERT_FALSE(stacked.empty());
        if (item.shown) {
            EXPECT_EQ(stacked[0], body + ".logo");
            EXPECT_EQ(interp.text({stacked[0], "cget", "-image"}), "krestal_logo");
            ASSERT_GE(stacked.size(), 2u);
            EXPECT_EQ(stacked[1], body + ".title");
        } else {
            EXPECT_EQ(stacked[0], body + ".title");
        }
        EXPECT_EQ(interp.text({body + ".title", "cget", "-text"}), "Добре дошли в Veltrano");
    }
}

TEST_F(CurrencySetupDialogTest, IntroductionWrapsAt420) {
    CurrencySetupDialog dialog(interp, ".", database.db());
    const std::string intro = dialog.path() + ".body.intro";
    EXPECT_EQ(interp.text({intro, "cget", "-text"}),
              "Изберете основната валута. Версия 1.0 работи с една валута, но данните са "
              "подготвени за бъдеща многовалутна работа.");
    EXPECT_EQ(interp.text({intro, "cget", "-style"}), "Subtitle.TLabel");
    EXPECT_EQ(interp.text({intro, "cget", "-wraplength"}), "420");
}

}  // namespace
}  // namespace krestal
