/*
 * Drives the account, category and counterparty dialogs through their real widgets against a test
 * database, with message boxes answered by scripted prompts. A typical test opens a dialog, fills
 * or ticks its fields, presses save, and then checks three things: the boxes asked, the dialog's
 * result and whether its window still exists, and the rows stored. The prompts are shared by all
 * dialogs of a test, so loops that count errors clear them before each case. Refusals must leave
 * both the typed text and the tables as they were.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/account_dialog.h"
#include "dialogs/category_dialog.h"
#include "dialogs/counterparty_dialog.h"
#include "support/dialog_fixture.h"
#include "support/form_reading.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "utils/text.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::ScriptedPromptsScope;
using testing::TestDatabase;

const std::string CHECK_THE_DATA = "Проверете данните";
const std::string NAME_TAKEN = "Това име вече съществува.";
const std::string CATEGORY_TAKEN = "Тази категория вече съществува.";

// A euro database with one bank account, one counterparty with Latin letters
// in its name, and the seeded categories (among them the purchase category "Стоки").
class MasterDataDialogsTest : public testing::DialogTest {
  protected:
    // These two rows are the baseline of 1 that later checks of the accounts and counterparties
    // tables count from; one more row here would break those checks.
    MasterDataDialogsTest() {
        bank_id = db().save_account("Main Bank", ACCOUNT_BANK, "Разплащателна");
        supplier_id = db().save_counterparty("Alfa Ltd", 1);
    }

    // Ticked as the user sees it, read from the check button itself.
    bool is_ticked(const std::string& check_button) {
        // "instate selected" asks the widget for its state flag, so a tick that is stored in a
        // variable but not drawn would not pass.
        return interp.call({check_button, "instate", "selected"}).as_bool();
    }

    // Position i stands for the role bit 1 << i: the first box is 1, the second 2, the third 4.
    std::array<bool, 3> ticks(const CounterpartyDialog& dialog) {
        return {is_ticked(dialog.role_button(0)), is_ticked(dialog.role_button(1)),
                is_ticked(dialog.role_button(2))};
    }

    // Compares the name exactly, case and blanks included, so callers pass it as it should be
    // stored. Returns a copy that outlives the list, or nothing when the name is absent.
    std::optional<Counterparty> counterparty_named(const std::string& name) {
        for (const Counterparty& counterparty : db().list_counterparties()) {
            if (counterparty.name == name) return counterparty;
        }
        return std::nullopt;
    }

    std::optional<AccountView> account_named(const std::string& name) {
        for (const AccountView& account : db().list_accounts()) {
            if (account.name == name) return account;
        }
        return std::nullopt;
    }

    Id bank_id = 0;
    Id supplier_id = 0;
};

TEST_F(MasterDataDialogsTest, NewDialogsShowTheirTitlesRowsAndPresets) {
    // The three dialogs of this test stay open side by side under the root window, so each check
    // goes through its own dialog's path.
    AccountDialog account(interp, ".", db());
    EXPECT_EQ(interp.text({"wm", "title", account.path()}), "Сметка или каса");
    EXPECT_EQ(interp.text({"wm", "minsize", account.path()}), "500 400");
    EXPECT_EQ(text_of(account.body() + ".title"), "Сметка или каса");
    EXPECT_EQ(field_labels(account.body()),
              (std::vector<std::string>{"Наименование *", "Тип *", "IBAN", "Бележки"}));
    EXPECT_EQ(values_of(account.type_combo()),
              (std::vector<std::string>{"Банкова сметка", "Каса"}));
    EXPECT_EQ(account.account_type().get(), "Банкова сметка");
    EXPECT_EQ(account.name().get(), "");
    EXPECT_EQ(text_of(account.save_button()), "Запази");
    EXPECT_EQ(interp.text({account.save_button(), "cget", "-style"}), "Accent.TButton");
    EXPECT_EQ(text_of(account.cancel_button()), "Отказ");

    CategoryDialog category(interp, ".", db());
    EXPECT_EQ(interp.text({"wm", "title", category.path()}), "Категория");
    EXPECT_EQ(interp.text({"wm", "minsize", category.path()}), "470 270");
    EXPECT_EQ(field_labels(category.body()), (std::vector<std::string>{"Наименование *", "Вид *"}));
    EXPECT_EQ(values_of(category.type_combo()),
              (std::vector<std::string>{"Покупка", "Продажба", "Друг разход"}));
    EXPECT_EQ(category.item_type().get(), "Покупка");

    CounterpartyDialog counterparty(interp, ".", db());
    EXPECT_EQ(interp.text({"wm", "title", counterparty.path()}), "Контрагент");
    EXPECT_EQ(interp.text({"wm", "minsize", counterparty.path()}), "500 330");
    EXPECT_EQ(field_labels(counterparty.body()), (std::vector<std::string>{"Име *", "Роли"}));
    EXPECT_EQ(text_of(counterparty.role_button(0)), "Доставчик");
    EXPECT_EQ(text_of(counterparty.role_button(1)), "Клиент");
    EXPECT_EQ(text_of(counterparty.role_button(2)), "Друг получател");
}

TEST_F(MasterDataDialogsTest, ANewCounterpartySavedWithTheTicksAsOpenedGetsRolesThree) {
    CounterpartyDialog dialog(interp, ".", db());
    // The first two boxes are ticked in a new dialog, 1 + 2, which gives the stored 3 below.
    EXPECT_EQ(ticks(dialog), (std::array<bool, 3>{true, true, false}));
    dialog.name().set("  Бета ЕООД ");
    press(dialog.save_button());

    EXPECT_TRUE(prompts->asked.empty());
    // The C++ object outlives its window, so the result can still be read after saving has closed
    // the dialog.
    EXPECT_TRUE(dialog.result);
    EXPECT_FALSE(dialog.exists());
    const std::optional<Counterparty> stored = counterparty_named("Бета ЕООД");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->roles, 3);
}

TEST_F(MasterDataDialogsTest, EditingShowsTheStoredRoleBitsAndStoresTheTicksAsGiven) {
    struct Case {
        std::int64_t stored;
        std::array<bool, 3> shown;  // Доставчик, Клиент, Друг получател
        int toggled;                // the check button the user clicks
        std::int64_t saved;
    };
    // Each click flips one bit and must leave the others alone: 4 with the first box ticked
    // becomes 4 + 1 = 5, 3 without the second becomes 3 - 2 = 1, 6 without the third becomes 6 - 4
    // = 2, and 7 without the first becomes 7 - 1 = 6.
    const std::vector<Case> cases = {
        {4, {false, false, true}, 0, 5},
        {3, {true, true, false}, 1, 1},
        {6, {false, true, true}, 2, 2},
        {7, {true, true, true}, 0, 6},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.stored);
        // Passing the id rewrites the fixture's row instead of adding one, which keeps the count
        // at 1 through all cases.
        db().save_counterparty("Alfa Ltd", item.stored, supplier_id);
        // Looked up after the save above, so the dialog is handed the roles of this case and not
        // those left by the previous one.
        CounterpartyDialog dialog(interp, ".", db(), counterparty_named("Alfa Ltd"));
        EXPECT_EQ(dialog.name().get(), "Alfa Ltd");
        EXPECT_EQ(ticks(dialog), item.shown);

        press(dialog.role_button(item.toggled));
        press(dialog.save_button());
        EXPECT_TRUE(dialog.result);
        EXPECT_EQ(database.row_count("counterparties"), 1);
        EXPECT_EQ(counterparty_named("Alfa Ltd")->roles, item.saved);
    }
}

TEST_F(MasterDataDialogsTest, ACounterpartyWithoutAnyRoleIsRefusedBeforeItsName) {
    struct Case {
        std::string name;
        std::optional<Counterparty> existing;
    };
    // The last case hands over a copy read before the loop. It stays current because every save in
    // the loop is refused.
    const std::vector<Case> cases = {
        {"Гама АД", std::nullopt},
        {"   ", std::nullopt},  // the store's own empty-name message would come second
        {"Alfa Ltd", counterparty_named("Alfa Ltd")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The single error expected below is counted from here; without clearing, the second case
        // would find two.
        prompts->asked.clear();
        CounterpartyDialog dialog(interp, ".", db(), item.existing);
        dialog.name().set(item.name);
        // Unticks whatever is ticked, as the user would click it away.
        for (int index = 0; index < 3; ++index) {
            // A press toggles, so the state is read first; pressing an empty box would add the
            // role instead of removing it.
            if (is_ticked(dialog.role_button(index))) press(dialog.role_button(index));
        }
        press(dialog.save_button());

        expect_one_error(dialog, "Изберете поне една роля.");
        // The refused name stays in the field as typed, blanks included, so the user can go on
        // from it.
        EXPECT_EQ(dialog.name().get(), item.name);
        EXPECT_EQ(database.row_count("counterparties"), 1);
        EXPECT_EQ(counterparty_named("Alfa Ltd")->roles, 1);
    }
}

TEST_F(MasterDataDialogsTest, RefusedNamesAreShownWithTheDialogsOwnTextsAndNothingChanges) {
    // Gives the table an account to rename and a category in Latin letters, whose case can differ
    // from what is typed.
    const Id cash_id = db().save_account("Каса 1", ACCOUNT_CASH);
    db().save_category("IT", ITEM_PURCHASE);
    struct Case {
        std::string name;
        // A factory and not a ready dialog: each one is created only when its case runs, so the
        // dialogs are not all open at once.
        std::function<std::unique_ptr<ModalDialog>()> open;
        std::string typed;
        std::string message;
    };
    // The inner function copies `existing`, because the parameter is gone by the time the loop
    // calls it. The fixture is reached through the captured `this`, which lives as long as the
    // test.
    auto account = [&](std::optional<AccountView> existing) {
        return
            [&, existing] { return std::make_unique<AccountDialog>(interp, ".", db(), existing); };
    };
    auto category = [&] { return std::make_unique<CategoryDialog>(interp, ".", db()); };
    auto counterparty = [&] { return std::make_unique<CounterpartyDialog>(interp, ".", db()); };
    // Blank names have a message of their own per dialog, while taken names are found after
    // trimming and without regard to Latin case: " it " collides with the stored "IT".
    const std::vector<Case> cases = {
        {"new account, other Latin case", account(std::nullopt), "MAIN BANK", NAME_TAKEN},
        {"renamed account, other Latin case", account(account_named("Каса 1")), "main bank",
         NAME_TAKEN},
        {"account of blanks", account(std::nullopt), "   ", "Въведете име на сметката или касата."},
        {"purchase category of the same name", category, "Стоки", CATEGORY_TAKEN},
        {"purchase category, other Latin case", category, " it ", CATEGORY_TAKEN},
        {"category of blanks", category, " ", "Въведете категория."},
        {"counterparty, other Latin case", counterparty, "ALFA LTD", NAME_TAKEN},
        {"counterparty of blanks", counterparty, "  ", "Въведете име."},
    };
    // Counted after the two saves above, so those rows belong to the baseline.
    const long long accounts = database.row_count("accounts");
    const long long categories = database.row_count("categories");
    const long long counterparties = database.row_count("counterparties");
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        prompts->asked.clear();
        std::unique_ptr<ModalDialog> dialog = item.open();
        // The cases hold the dialogs by their base type, so the fields are reached by the widget
        // paths that the three dialogs have in common.
        const std::string name_entry = dialog->path() + ".body.name";
        // A renaming dialog opens with the old name filled in; without the delete the typed text
        // would be appended to it.
        interp.call({name_entry, "delete", 0, "end"});
        interp.call({name_entry, "insert", "end", item.typed});
        press(dialog->path() + ".body.buttons.save");

        expect_one_error(*dialog, item.message);
        EXPECT_EQ(interp.text({name_entry, "get"}), item.typed);
        EXPECT_EQ(database.row_count("accounts"), accounts);
        EXPECT_EQ(database.row_count("categories"), categories);
        EXPECT_EQ(database.row_count("counterparties"), counterparties);
        // After the refused rename the old name must still belong to the same row, which the row
        // counts alone would not show.
        EXPECT_EQ(account_named("Каса 1")->id, cash_id);
    }
}

TEST_F(MasterDataDialogsTest, ACategoryNameMayRepeatUnderAnotherKind) {
    CategoryDialog dialog(interp, ".", db());
    dialog.name().set("Стоки");
    // Changes the kind from the preset "Покупка", under which the seeded "Стоки" would make this
    // name a duplicate.
    interp.call({dialog.type_combo(), "set", "Продажба"});
    press(dialog.save_button());

    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_TRUE(dialog.result);
    std::vector<ItemType> kinds;
    for (const Category& category : db().list_categories()) {
        if (category.name == "Стоки") kinds.push_back(category.item_type);
    }
    // One kind is the seeded row's, the other the new one's; the comparison also fixes their
    // order, purchase before sale.
    EXPECT_EQ(kinds, (std::vector<ItemType>{ITEM_PURCHASE, ITEM_SALE}));
}

TEST_F(MasterDataDialogsTest, EditingACategoryShowsItsKindAndUpdatesTheSameRow) {
    const Id id = db().save_category("Наем", ITEM_EXPENSE);
    // The id in the handed record is what makes saving an update; the row count below would grow
    // by one if it were ignored.
    CategoryDialog dialog(interp, ".", db(),
                          Category{.id = id, .name = "Наем", .item_type = ITEM_EXPENSE});
    EXPECT_EQ(dialog.name().get(), "Наем");
    EXPECT_EQ(dialog.item_type().get(), "Друг разход");
    const long long before = database.row_count("categories");

    dialog.name().set("Наем на склад");
    interp.call({dialog.type_combo(), "set", "Покупка"});
    press(dialog.save_button());
    EXPECT_TRUE(dialog.result);
    EXPECT_EQ(database.row_count("categories"), before);
    // The query asks for the old id and the new name together, so it finds a kind only if that
    // very row was renamed.
    EXPECT_EQ(database.scalar("SELECT item_type FROM categories WHERE id = ? AND name = ?", id,
                              std::string("Наем на склад")),
              stored(ITEM_PURCHASE));
}

TEST_F(MasterDataDialogsTest, AccountNotesAreStoredTrimmedAndBlankNotesAsNone) {
    struct Case {
        std::string name;
        std::string type;
        std::string notes;
        AccountType stored_type;
        std::optional<std::string> stored_notes;
    };
    // Blanks and line breaks around a note are cut off. A note of nothing else and an untouched
    // field both end up as no value, not as an empty string.
    const std::vector<Case> cases = {
        {" Основна каса ", "Каса", "\n  Ключът е при счетоводителя. \n\n", ACCOUNT_CASH,
         "Ключът е при счетоводителя."},
        {"Спестовна", "Банкова сметка", " \n\t ", ACCOUNT_BANK, std::nullopt},
        {"Валутна", "Банкова сметка", "", ACCOUNT_BANK, std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        AccountDialog dialog(interp, ".", db());
        dialog.name().set(item.name);
        interp.call({dialog.type_combo(), "set", item.type});
        interp.call({dialog.notes(), "insert", "1.0", item.notes});
        press(dialog.save_button());

        EXPECT_TRUE(prompts->asked.empty());
        EXPECT_TRUE(dialog.result);
        // The name was typed with blanks around it in the first case, so the lookup uses its
        // trimmed form.
        const std::optional<AccountView> stored = account_named(trimmed(item.name));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->account_type, item.stored_type);
        EXPECT_EQ(stored->notes, item.stored_notes);
        // The dialog has no currency field; the account gets this one without the user choosing
        // it.
        EXPECT_EQ(stored->currency_code, "EUR");
    }
}

TEST_F(MasterDataDialogsTest, EditingAnAccountShowsItAndUpdatesTheSameRow) {
    db().save_account("Каса 1", ACCOUNT_CASH, "Първа бележка");
    AccountDialog dialog(interp, ".", db(), account_named("Каса 1"));
    EXPECT_EQ(dialog.name().get(), "Каса 1");
    EXPECT_EQ(dialog.account_type().get(), "Каса");
    // A Tk text widget ends its content with a newline of its own; "end-1c" leaves that one out.
    EXPECT_EQ(interp.text({dialog.notes(), "get", "1.0", "end-1c"}), "Първа бележка");

    dialog.name().set("Централна каса");
    // Added behind the existing note: the line break inside must survive while the two trailing
    // blanks are trimmed.
    interp.call({dialog.notes(), "insert", "end", "\nВтори ред  "});
    press(dialog.save_button());
    EXPECT_TRUE(dialog.result);
    // The fixture's bank account and the edited one; a third row would mean the edit had been
    // saved as a new account.
    EXPECT_EQ(database.row_count("accounts"), 2);
    const std::optional<AccountView> stored = account_named("Централна каса");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account_type, ACCOUNT_CASH);
    EXPECT_EQ(stored->notes, "Първа бележка\nВтори ред");
}

TEST_F(MasterDataDialogsTest, AnAccountsIbanIsCheckedAndKeptWithoutSpaces) {
    AccountDialog refused(interp, ".", db());
    refused.name().set("Разплащателна");
    // The right length and form, but the last digit is 9 where the valid number below has 8, so
    // only the check digits give it away.
    refused.iban().set("BG80 BNBG 9661 1020 3456 79");
    press(refused.save_button());
    expect_one_error(refused, "Невалиден IBAN.");
    EXPECT_EQ(database.row_count("accounts"), 1);

    prompts->asked.clear();
    // Typed into the same dialog, which stayed open after the refusal. Lower case, groups of four
    // and outer blanks must all come down to the one stored form.
    refused.iban().set(" bg80 bnbg 9661 1020 3456 78 ");
    press(refused.save_button());
    EXPECT_TRUE(refused.result);
    const std::optional<AccountView> stored = account_named("Разплащателна");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->iban, "BG80BNBG96611020345678");

    // Opened from the stored record, so the field shows the compact form and not the groups the
    // user typed.
    AccountDialog edited(interp, ".", db(), stored);
    EXPECT_EQ(edited.iban().get(), "BG80BNBG96611020345678");
}

TEST_F(MasterDataDialogsTest, AnAccountWithoutABaseCurrencyIsRefusedWithTheStoresMessage) {
    // A new account takes its currency from this setting, so removing it makes an otherwise valid
    // save fail.
    database.exec("DELETE FROM settings WHERE key = 'base_currency_id'");
    AccountDialog dialog(interp, ".", db());
    dialog.name().set("Нова сметка");
    press(dialog.save_button());
    expect_one_error(dialog, "Основната валута не е настроена.");
    EXPECT_EQ(database.row_count("accounts"), 1);
}

TEST_F(MasterDataDialogsTest, CancelClosesEveryEditorWithoutSaving) {
    struct Case {
        std::string name;
        std::function<std::unique_ptr<ModalDialog>()> open;
    };
    const std::vector<Case> cases = {
        {"account", [&] { return std::make_unique<AccountDialog>(interp, ".", db()); }},
        {"category", [&] { return std::make_unique<CategoryDialog>(interp, ".", db()); }},
        {"counterparty", [&] { return std::make_unique<CounterpartyDialog>(interp, ".", db()); }},
    };
    const long long accounts = database.row_count("accounts");
    const long long categories = database.row_count("categories");
    const long long counterparties = database.row_count("counterparties");
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<ModalDialog> dialog = item.open();
        // Leaves a valid name in the field, so a cancel button that saved by mistake would add a
        // row and change the counts below.
        interp.call({dialog->path() + ".body.name", "insert", "end", "Незапазено"});
        press(dialog->path() + ".body.buttons.cancel");
        EXPECT_FALSE(dialog->exists());
        // A closed window alone does not tell cancel from save; the result does.
        EXPECT_FALSE(dialog->result);
    }
    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_EQ(database.row_count("accounts"), accounts);
    EXPECT_EQ(database.row_count("categories"), categories);
    EXPECT_EQ(database.row_count("counterparties"), counterparties);
}

}  // namespace
}  // namespace krestal
