/*
 * Drives the item editing dialog through its own widgets and checks what it shows, what it asks
 * and what reaches the database. A test prepares rows in the store, builds a dialog with open(),
 * fills in the form, presses a button and then reads the recorded prompts, the dialog's result and
 * the stored items. The dialogs are built without calling show(), so the test keeps control
 * between the steps. The fixture's database and prompt list last for a whole test, so loops clear
 * the prompts each round and cases may depend on rows left by earlier ones.
 */
#include "dialogs/item_edit_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/dialog_fixture.h"
#include "support/form_reading.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::ScriptedPromptsScope;
using testing::TestDatabase;

// The fixture saves this name and the forms type it again, so a test that uses it expects no
// question about a new counterparty.
const std::string SUPPLIER = "Алфа ООД";
const std::string CHECK_THE_DATA = "Проверете данните";
// This text and the next differ only in the field they name, so comparing the whole message shows
// which of the two dates was refused.
const std::string BAD_DOCUMENT_DATE =
    "Полето „Дата“ не съдържа валидна дата. Въведете я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.";
const std::string BAD_DUE_DATE =
    "Полето „Падеж“ не съдържа валидна дата. Въведете я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.";
const std::string DUPLICATE_TEXT = "Вече има документ със същия номер за този контрагент.";

// Takes the name as it is expected in the question, without the spaces typed around it.
std::string new_counterparty_question(const std::string& name) {
    return "„" + name + "“ не съществува. Да бъде ли добавен автоматично?";
}

// Finds the rate by its label, so no test depends on row ids. A missing label throws and fails the
// test there, instead of storing an item with a wrong rate.
Id vat_id_in(const Database& database, const std::string& label) {
    for (const VatRate& rate : database.list_vat_rates()) {
        if (rate.label == label) return rate.id;
    }
    throw std::runtime_error("no VAT rate " + label);
}

// Returns a copy, because the list it comes from is a temporary. The item type must have at least
// one category, since front() on an empty list is undefined.
Category first_category_in(const Database& database, ItemType item_type) {
    return database.list_categories(item_type).front();
}

// An item of the supplier, dated 2025-03-01 and due 2025-03-31, in the first
// category of its kind; purchases at 20 %.
CashItemInput stored_input(const Database& database, ItemType item_type, Minor amount) {
    CashItemInput input;
    input.item_type = item_type;
    input.counterparty_name = SUPPLIER;
    input.document_date = "2025-03-01";
    input.net_amount_minor = amount;
    // The gross is simply set to the net, even for items with VAT. The editing test stores 123450
    // this way at 9 % and still expects 1 345,61 EUR, so the figure on screen cannot be an echo of
    // this one.
    input.gross_amount_minor = amount;
    // Other expenses carry no VAT, so their rate stays absent.
    if (item_type != ITEM_EXPENSE) input.vat_rate_id = vat_id_in(database, "20%");
    input.due_date = "2025-03-31";
    input.category_id = first_category_in(database, item_type).id;
    return input;
}

// A euro database with one supplier, and the program's styles.
class ItemEditDialogTest : public testing::DialogTest {
  protected:
    // The supplier is saved before any dialog is opened, so every dialog on this database finds it
    // already there.
    ItemEditDialogTest() { supplier_id = database.db().save_counterparty(SUPPLIER, 1); }

    // Without item_id the dialog is for a new item, with it for editing that one. A null `on`
    // means the fixture's database; a caller passing its own must keep it alive longer than the
    // dialog, which still works with it when saving.
    std::unique_ptr<ItemEditDialog> open(ItemType item_type,
                                         std::optional<Id> item_id = std::nullopt,
                                         Database* on = nullptr) {
        return std::make_unique<ItemEditDialog>(interp, ".", on ? *on : database.db(), item_type,
                                                item_id);
    }

    Id vat_id(const std::string& label) { return vat_id_in(database.db(), label); }
    Category first_category(ItemType item_type) {
        return first_category_in(database.db(), item_type);
    }

    // No item type is passed, so a saved sale raises the count just as a purchase does; the
    // duplicate number test relies on this.
    std::size_t item_count() { return database.db().list_cash_items().size(); }

    // A Tk text widget always ends its content with a newline of its own. Reading to end-1c leaves
    // it out, so empty notes read as an empty string.
    std::string notes_of(const ItemEditDialog& dialog) {
        return interp.text({dialog.notes(), "get", "1.0", "end-1c"});
    }

    Id supplier_id = 0;
};

// Labels are compared as whole lists, so a missing, extra or reordered row fails. An expense
// differs from the trading types by its description row, its optional recipient, the absence of
// both VAT rows and a lower minimum height.
TEST_F(ItemEditDialogTest, NewDialogsTakeTheShapeOfTheirItemType) {
    struct Shape {
        ItemType item_type;
        std::string title;
        std::string min_size;
        std::vector<std::string> labels;
    };
    const std::vector<std::string> trading_rows = {
        "Дата *",     "Номер на документ", "Сума без ДДС *", "ДДС *",
        "Сума с ДДС", "Падеж *",           "Категория *",    "Бележки"};
    // Purchases and sales share all their rows but the first, so only the counterparty label is
    // put in front of the common list.
    auto with_counterparty = [&](const std::string& label) {
        std::vector<std::string> labels = {label};
        labels.insert(labels.end(), trading_rows.begin(), trading_rows.end());
        return labels;
    };
    const std::vector<Shape> shapes = {
        {ITEM_PURCHASE, "Нов запис: Покупка", "660 660", with_counterparty("Доставчик *")},
        {ITEM_SALE, "Нов запис: Продажба", "660 660", with_counterparty("Клиент *")},
        {ITEM_EXPENSE,
         "Нов запис: Друг разход",
         "660 610",
         {"Наименование/описание *", "Получател (незадължително)", "Дата *", "Референтен номер",
          "Сума *", "Падеж *", "Категория *", "Бележки"}},
    };
    // A counterparty known only as a customer is offered on every item type.
    database.db().save_counterparty("Вега ЕООД", 2);

    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.title);
        auto dialog = open(shape.item_type);
        EXPECT_EQ(interp.text({"wm", "title", dialog->path()}), shape.title);
        EXPECT_EQ(interp.text({"wm", "minsize", dialog->path()}), shape.min_size);
        EXPECT_EQ(field_labels(dialog->body()), shape.labels);
        EXPECT_EQ(values_of(dialog->counterparty_combo()),
                  (std::vector<std::string>{"Алфа ООД", "Вега ЕООД"}));
        // Both dates are compared with the database's own idea of today and not with a literal, so
        // the expectation holds on any day.
        EXPECT_EQ(dialog->document_date().get(), db().today());
        EXPECT_EQ(dialog->due_date().get(), db().today());

        std::vector<std::string> categories;
        for (const Category& category : database.db().list_categories(shape.item_type)) {
            categories.push_back(category.name);
        }
        EXPECT_EQ(values_of(dialog->category_combo()), categories);
        // The first category is preselected. Most tests below never touch the category and depend
        // on this to have a form that can be saved.
        EXPECT_EQ(dialog->category().get(), categories.front());

        const bool trading = shape.item_type != ITEM_EXPENSE;
        // An expense has no VAT box at all, so its value and choices can be read only for the
        // trading types.
        EXPECT_EQ(interp.exists(dialog->vat_combo()), trading);
        if (trading) {
            EXPECT_EQ(dialog->vat().get(), "20%");
            EXPECT_EQ(values_of(dialog->vat_combo()),
                      (std::vector<std::string>{"Без ДДС", "0%", "9%", "20%"}));
            // A form nobody has typed in shows a zero gross, whereas an amount that was cleared
            // shows a dash, as the keystroke test expects.
            EXPECT_EQ(dialog->gross_text(), "0,00 EUR");
        }
        EXPECT_EQ(interp.text({dialog->save_button(), "cget", "-text"}), "Запази");
        EXPECT_EQ(interp.text({dialog->save_button(), "cget", "-style"}), "Accent.TButton");
        EXPECT_EQ(interp.text({dialog->cancel_button(), "cget", "-text"}), "Отказ");
        EXPECT_EQ(interp.text({dialog->cancel_button(), "cget", "-style"}), "Secondary.TButton");
    }
}

// The steps form one sequence, each starting from the text and rate the previous one left. Typing
// 1, 0, 0 gives 1, 10 and 100, hence 1,20, 12,00 and 120,00 at 20 %. A lone minus is not yet a
// number and shows the dash; with the 5 it is -5 × 1.2 = -6,00, shown here although saving refuses
// a negative amount.
TEST_F(ItemEditDialogTest, GrossFollowsEveryKeystrokeAndEveryVatChoice) {
    auto dialog = open(ITEM_PURCHASE);
    struct Step {
        std::string action;  // "type" a character, "choose" a VAT label, or "clear"
        std::string value;
        std::string gross;
    };
    const std::vector<Step> steps = {
        {"type", "1", "1,20 EUR"},
        {"type", "0", "12,00 EUR"},
        {"type", "0", "120,00 EUR"},
        {"choose", "9%", "109,00 EUR"},
        {"choose", "Без ДДС", "100,00 EUR"},
        {"choose", "20%", "120,00 EUR"},
        {"clear", "", "—"},
        {"type", "-", "—"},
        {"type", "5", "-6,00 EUR"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action + " " + step.value);
        if (step.action == "type") {
            // The character goes in through the entry widget and not through amount().set(), which
            // is closer to what typing does.
            interp.call({dialog->amount_entry(), "insert", "end", step.value});
        } else if (step.action == "choose") {
            // The set command of a ttk combobox raises no <<ComboboxSelected>> event, so the gross
            // has to follow the value itself and not only that event.
            interp.call({dialog->vat_combo(), "set", step.value});
        } else {
            interp.call({dialog->amount_entry(), "delete", 0, "end"});
        }
        EXPECT_EQ(dialog->gross_text(), step.gross);
    }
}

// The input is deliberately untidy: spaces around the document number, a grouped amount with a
// decimal comma, and blank lines after the notes. The stored item must have the trimmed texts and
// 123456 minor units.
TEST_F(ItemEditDialogTest, SavingANewPurchaseStoresItWithItsGross) {
    auto dialog = open(ITEM_PURCHASE);
    dialog->counterparty().set(SUPPLIER);
    dialog->document_number().set("  F-100 ");
    dialog->amount().set("1 234,56");
    dialog->due_date().set(add_days(db().today(), 30));
    interp.call({dialog->notes(), "insert", "end", "  Доставка по договор\n\n"});
    press(dialog->save_button());

    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_TRUE(dialog->result);
    // Closing destroys the window but not the C++ object, so the result can still be read.
    EXPECT_FALSE(dialog->exists());
    const std::vector<CashItemView> items = database.db().list_cash_items(ITEM_PURCHASE);
    // This has to stop the test on failure, because items[0] is read next.
    ASSERT_EQ(items.size(), 1u);
    const CashItemView& item = items[0];
    EXPECT_EQ(item.counterparty_id, supplier_id);
    EXPECT_EQ(item.net_amount_minor, 123456);
    EXPECT_EQ(item.gross_amount_minor, 148147);  // 1234.56 × 1.2 = 1481.472
    EXPECT_EQ(item.vat_label, "20%");
    EXPECT_EQ(item.document_number, "F-100");
    EXPECT_EQ(item.document_date, db().today());
    EXPECT_EQ(item.due_date, add_days(db().today(), 30));
    EXPECT_EQ(item.category_id, first_category(ITEM_PURCHASE).id);
    EXPECT_EQ(item.notes, "Доставка по договор");
    // A purchase stores no description at all, which is different from storing an empty one.
    EXPECT_EQ(item.description, std::nullopt);
}

// With no VAT, 50 is stored as 5000 for both net and gross. The recipient left blank and the
// missing rate must be stored as absent values, and the blank recipient must not hold up saving.
TEST_F(ItemEditDialogTest, AnExpenseWithoutRecipientKeepsItsAmountAsTheGross) {
    auto dialog = open(ITEM_EXPENSE);
    dialog->description().set(" Данък сгради ");
    dialog->amount().set("50");
    press(dialog->save_button());

    EXPECT_TRUE(dialog->result);
    const std::vector<CashItemView> items = database.db().list_cash_items(ITEM_EXPENSE);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].description, "Данък сгради");
    EXPECT_EQ(items[0].counterparty_id, std::nullopt);
    EXPECT_EQ(items[0].net_amount_minor, 5000);
    EXPECT_EQ(items[0].gross_amount_minor, 5000);
    EXPECT_EQ(items[0].vat_rate_id, std::nullopt);
    EXPECT_EQ(items[0].category_id, first_category(ITEM_EXPENSE).id);
}

// The form is complete, with a known supplier, an amount and the preselected category, so only the
// choice of button keeps the item from being stored.
TEST_F(ItemEditDialogTest, CancelClosesWithoutSaving) {
    auto dialog = open(ITEM_PURCHASE);
    dialog->counterparty().set(SUPPLIER);
    dialog->amount().set("100");
    press(dialog->cancel_button());
    EXPECT_FALSE(dialog->exists());
    EXPECT_FALSE(dialog->result);
    EXPECT_EQ(item_count(), 0u);
}

// Rows with two mistakes fix the order of the checks: either date comes before the amount, and the
// counterparty before the category. The rows do not settle which date is checked first, nor
// whether the amount comes before the counterparty. The bad dates are well formed in both accepted
// notations but name days that do not exist.
TEST_F(ItemEditDialogTest, TheFirstFailingCheckIsShownAndTheFormStaysAsTyped) {
    struct Case {
        std::string name;
        std::string document_date;
        std::string due_date;
        std::string amount;
        std::string counterparty;
        std::optional<std::string> category;  // absent: the preselected one
        std::string message;
    };
    const std::string today = db().today();
    const std::vector<Case> cases = {
        {"document date and amount wrong",
         "2025-02-30",
         today,
         "abc",
         SUPPLIER,
         {},
         BAD_DOCUMENT_DATE},
        {"due date and amount wrong", today, "31.02.2025", "", SUPPLIER, {}, BAD_DUE_DATE},
        {"empty amount", today, today, "  ", SUPPLIER, {}, "Въведете сума."},
        {"amount not a number",
         today,
         today,
         "12,3,4",
         SUPPLIER,
         {},
         "Сумата трябва да бъде валидно число."},
        {"zero amount",
         today,
         today,
         "0",
         SUPPLIER,
         {},
         "Сумата трябва да бъде по-голяма от нула."},
        {"negative amount",
         today,
         today,
         "-5",
         SUPPLIER,
         {},
         "Сумата трябва да бъде по-голяма от нула."},
        {"no supplier and no category", today, today, "100", "   ", "",
         "Контрагентът е задължителен."},
        {"category not offered", today, today, "100", SUPPLIER, "Несъществуваща",
         "Изберете категория."},
        {"no category", today, today, "100", SUPPLIER, "", "Изберете категория."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The prompt list belongs to the fixture, so without clearing it the second round would
        // find two entries.
        prompts->asked.clear();
        auto dialog = open(ITEM_PURCHASE);
        dialog->document_date().set(item.document_date);
        dialog->due_date().set(item.due_date);
        dialog->amount().set(item.amount);
        dialog->counterparty().set(item.counterparty);
        // An absent category keeps the preselected one, while an empty string really empties the
        // box, which is a case of its own.
        if (item.category) dialog->category().set(*item.category);
        press(dialog->save_button());

        ASSERT_EQ(prompts->asked.size(), 1u);
        EXPECT_EQ(prompts->asked[0].kind, "error");
        EXPECT_EQ(prompts->asked[0].parent, dialog->path());
        EXPECT_EQ(prompts->asked[0].title, CHECK_THE_DATA);
        EXPECT_EQ(prompts->asked[0].message, item.message);
        EXPECT_TRUE(dialog->exists());
        EXPECT_FALSE(dialog->result);
        EXPECT_EQ(dialog->amount().get(), item.amount);
        // The date is compared as the raw text in its variable, so an impossible one such as
        // 2025-02-30 must still stand there as typed.
        EXPECT_EQ(dialog->document_date().variable().get(), item.document_date);
        EXPECT_EQ(item_count(), 0u);
    }
}

// The cases share one database and must run in this order. Two counterparties exist at the start,
// the refusal leaves 2 and the agreement makes 3. Run the other way round, the name would already
// be known and the question would not come.
TEST_F(ItemEditDialogTest, AnUnknownCounterpartyIsAddedOnlyWhenTheUserAgrees) {
    database.db().save_counterparty("Delta Ltd", 1);
    struct Case {
        std::string typed;
        std::string asked_name;
        bool answer;
        std::optional<Id> linked_to;  // absent: a new counterparty; unused when declined
        long long counterparties_after;
    };
    const std::vector<Case> cases = {
        {"  Бета ЕООД ", "Бета ЕООД", false, std::nullopt, 2},
        {"  Бета ЕООД ", "Бета ЕООД", true, std::nullopt, 3},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.typed + (item.answer ? " yes" : " no"));
        prompts->asked.clear();
        // The answer has to be in place before Save is pressed, because the question comes up
        // during that press.
        prompts->yes_no_answers = {item.answer};
        const std::size_t items_before = item_count();
        auto dialog = open(ITEM_PURCHASE);
        dialog->counterparty().set(item.typed);
        dialog->amount().set("100");
        press(dialog->save_button());

        ASSERT_EQ(prompts->asked.size(), 1u);
        EXPECT_EQ(prompts->asked[0].kind, "yes_no");
        EXPECT_EQ(prompts->asked[0].parent, dialog->path());
        EXPECT_EQ(prompts->asked[0].title, "Нов контрагент");
        EXPECT_EQ(prompts->asked[0].message, new_counterparty_question(item.asked_name));
        EXPECT_EQ(database.row_count("counterparties"), item.counterparties_after);
        if (!item.answer) {
            EXPECT_TRUE(dialog->exists());
            EXPECT_FALSE(dialog->result);
            // The question shows the trimmed name, but after a refusal the field still holds the
            // text with its spaces.
            EXPECT_EQ(dialog->counterparty().get(), item.typed);
            EXPECT_EQ(item_count(), items_before);
            continue;
        }
        EXPECT_TRUE(dialog->result);
        ASSERT_EQ(item_count(), items_before + 1);
        // The refused case stored nothing, so this is the only item in the list.
        const CashItemView stored = database.db().list_cash_items().front();
        if (item.linked_to) {
            EXPECT_EQ(stored.counterparty_id, *item.linked_to);
        } else {
            EXPECT_EQ(stored.counterparty_name, item.asked_name);
        }
    }
}

// The Cyrillic spellings matter here: a comparison that folds only ASCII letters would match DELTA
// LTD but miss АЛФА ООД. The count stays at 2 in every round, so no second spelling was saved.
TEST_F(ItemEditDialogTest, ACounterpartyKnownInAnotherLetterCaseIsUsedWithoutAQuestion) {
    const Id latin_id = database.db().save_counterparty("Delta Ltd", 1);
    for (const auto& [typed, known] : std::vector<std::pair<std::string, Id>>{
             {"DELTA LTD", latin_id}, {"алфа ООД", supplier_id}, {"АЛФА ООД", supplier_id}}) {
        SCOPED_TRACE(typed);
        prompts->asked.clear();
        auto dialog = open(ITEM_PURCHASE);
        dialog->counterparty().set(typed);
        dialog->amount().set("100");
        press(dialog->save_button());
        EXPECT_TRUE(prompts->asked.empty());
        ASSERT_TRUE(dialog->result);
        // Items pile up over the rounds. In the second one the list also holds the first round's
        // item for Delta Ltd, so this check depends on the item just saved being listed first.
        EXPECT_EQ(database.db().list_cash_items().front().counterparty_id, known);
        EXPECT_EQ(database.row_count("counterparties"), 2);
    }
}

// A number counts as repeated only for the same supplier and the same kind of item. Each accepted
// row differs from the refused one in a single respect, the counterparty or the item type.
TEST_F(ItemEditDialogTest, ADocumentNumberRepeatedOnALivePurchaseOfTheSupplierIsRefused) {
    CashItemInput live = stored_input(database.db(), ITEM_PURCHASE, 10000);
    live.document_number = "F-1";
    database.db().add_cash_item(live);
    database.db().save_counterparty("Гама АД", 1);
    struct Case {
        ItemType item_type;
        std::string counterparty;
        bool duplicate;
    };
    const std::vector<Case> cases = {
        {ITEM_PURCHASE, SUPPLIER, true},
        {ITEM_PURCHASE, "Гама АД", false},
        {ITEM_SALE, SUPPLIER, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.counterparty + " " + std::to_string(stored(item.item_type)));
        prompts->asked.clear();
        // Read anew in each round, because every accepted row leaves another item behind.
        const std::size_t items_before = item_count();
        auto dialog = open(item.item_type);
        dialog->counterparty().set(item.counterparty);
        dialog->document_number().set("F-1");
        dialog->amount().set("100");
        press(dialog->save_button());

        if (item.duplicate) {
            ASSERT_EQ(prompts->asked.size(), 1u);
            EXPECT_EQ(prompts->asked[0].kind, "error");
            EXPECT_EQ(prompts->asked[0].parent, dialog->path());
            EXPECT_EQ(prompts->asked[0].title, "Дублиран документ");
            EXPECT_EQ(prompts->asked[0].message, DUPLICATE_TEXT);
            EXPECT_TRUE(dialog->exists());
            EXPECT_EQ(dialog->document_number().get(), "F-1");
            EXPECT_EQ(item_count(), items_before);
        } else {
            EXPECT_TRUE(prompts->asked.empty());
            EXPECT_TRUE(dialog->result);
            EXPECT_EQ(item_count(), items_before + 1);
        }
    }
}

// The forms are filled in properly, and `meanwhile` then spoils one thing just before Save is
// pressed. The dialog must report the failure, stay open and keep the amount typed.
TEST_F(ItemEditDialogTest, RefusalsOfTheStoreAreShownAndTheDialogStaysOpen) {
    struct Case {
        std::string name;
        bool edit;
        // Changes the world after the dialog has opened.
        std::function<void(TestDatabase&, ItemEditDialog&)> meanwhile;
        std::string title;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"VAT label matching no rate", false,
         [](TestDatabase&, ItemEditDialog& dialog) { dialog.vat().set("15%"); }, CHECK_THE_DATA,
         "Изберете валидна ставка за ДДС."},
        {"edited item gone", true,
         [](TestDatabase& db, ItemEditDialog& dialog) {
             // The id is present because this row sets `edit`, so the dialog was opened on a
             // stored item.
             db.exec("DELETE FROM cash_items WHERE id = ?", *dialog.item_id());
         },
         CHECK_THE_DATA, "Записът не е намерен."},
        {"base currency gone", false,
         [](TestDatabase& db, ItemEditDialog&) {
             db.exec("DELETE FROM settings WHERE key = 'base_currency_id'");
         },
         CHECK_THE_DATA, "Основната валута не е настроена."},
        {"category gone", false,
         [](TestDatabase& db, ItemEditDialog& dialog) {
             // Removes the category the new dialog has preselected. The dialog still offers it
             // from the list it read on opening, so the refusal comes from the database's foreign
             // key, under a different title. The delete itself goes through because this database
             // has no item using the category.
             db.exec("DELETE FROM categories WHERE id = ?", dialog.category_map().front().second);
         },
         "Грешка", "FOREIGN KEY constraint failed"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        prompts->asked.clear();
        // Each case spoils its own database.
        TestDatabase own;
        own.db().save_counterparty(SUPPLIER, 1);
        std::optional<Id> item_id;
        // The amount is in minor units, so the stored item is worth 1.00 and the 100 typed below
        // is a change.
        if (item.edit) item_id = own.db().add_cash_item(stored_input(own.db(), ITEM_PURCHASE, 100));
        // The dialog is declared after the database it works on, so it is destroyed first.
        auto dialog = open(ITEM_PURCHASE, item_id, &own.db());
        dialog->counterparty().set(SUPPLIER);
        dialog->amount().set("100");
        item.meanwhile(own, *dialog);
        press(dialog->save_button());

        ASSERT_EQ(prompts->asked.size(), 1u);
        EXPECT_EQ(prompts->asked[0].kind, "error");
        EXPECT_EQ(prompts->asked[0].parent, dialog->path());
        EXPECT_EQ(prompts->asked[0].title, item.title);
        EXPECT_EQ(prompts->asked[0].message, item.message);
        EXPECT_TRUE(dialog->exists());
        EXPECT_FALSE(dialog->result);
        EXPECT_EQ(dialog->amount().get(), "100");
    }
}

// Checks both directions: the stored values appear in the form, and a changed amount is written
// back to the same row. At 9 % the new 2000 gives 2180.00, stored as 218000; the expense has no
// VAT and stays at 200000. The amount field shows a plain 1234.50 for editing, while the gross is
// grouped and has a decimal comma.
TEST_F(ItemEditDialogTest, EditingShowsTheStoredItemAndSavesTheChange) {
    struct Case {
        ItemType item_type;
        Minor stored_amount;
        std::string stored_vat;  // empty for other expenses
        std::string title;
        std::string amount;
        std::string gross;  // empty for other expenses
        Minor gross_after;  // once the amount is changed to 2000
    };
    const std::vector<Case> cases = {
        // 1234.50 × 1.09 = 1345.605, rounded half away from zero.
        {ITEM_PURCHASE, 123450, "9%", "Редактиране: Покупка", "1234.50", "1 345,61 EUR", 218000},
        {ITEM_EXPENSE, 5000, "", "Редактиране: Друг разход", "50.00", "", 200000},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.title);
        CashItemInput stored = stored_input(database.db(), item.item_type, item.stored_amount);
        if (!item.stored_vat.empty()) stored.vat_rate_id = vat_id(item.stored_vat);
        // Only the expense has a description; for the purchase it stays absent and the form is
        // expected to show an empty field.
        if (item.item_type == ITEM_EXPENSE) stored.description = "Наем";
        stored.document_number = "D-7";
        stored.notes = "Първа доставка";
        const Id id = database.db().add_cash_item(stored);
        auto dialog = open(item.item_type, id);
        EXPECT_EQ(interp.text({"wm", "title", dialog->path()}), item.title);
        EXPECT_EQ(dialog->amount().get(), item.amount);
        EXPECT_EQ(dialog->vat().get(), item.stored_vat);
        EXPECT_EQ(dialog->gross_text(), item.gross);
        EXPECT_EQ(dialog->counterparty().get(), SUPPLIER);
        EXPECT_EQ(dialog->description().get(), stored.description.value_or(""));
        EXPECT_EQ(dialog->document_number().get(), "D-7");
        EXPECT_EQ(dialog->document_date().get(), "2025-03-01");
        EXPECT_EQ(dialog->due_date().get(), "2025-03-31");
        EXPECT_EQ(dialog->category().get(), first_category(item.item_type).name);
        EXPECT_EQ(notes_of(*dialog), "Първа доставка");

        // Counted after the item was added, so an unchanged count after saving means the row was
        // updated and not copied.
        const std::size_t items_before = item_count();
        dialog->amount().set("2000");
        press(dialog->save_button());
        // The purchase is saved again with its own number D-7 and supplier, so the silence also
        // shows that it is not taken for a duplicate of itself.
        EXPECT_TRUE(prompts->asked.empty());
        EXPECT_TRUE(dialog->result);
        EXPECT_EQ(item_count(), items_before);
        const std::optional<CashItemView> saved = database.db().get_cash_item(id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->gross_amount_minor, item.gross_after);
        // The notes were not touched in the form, so saving must carry them over unchanged.
        EXPECT_EQ(saved->notes, "Първа доставка");
    }
}

}  // namespace
}  // namespace krestal
