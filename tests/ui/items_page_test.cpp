/*
 * Runs the cash items page against a real test database and a live Tk interpreter, with scripted
 * answers in place of message boxes. The fixture builds the page on first use and gives the host a
 * reload that refreshes that page, so a change made through the page shows up in the rows the
 * tests read back. Items and payments go straight into the database, so a test calls refresh
 * before it looks at the table. An action that opens the editor blocks until it closes, so the
 * code that works the editor is queued beforehand.
 */
#include "pages/items_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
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

using testing::VAT_20;
using testing::VAT_NONE;

using Row = testing::TreeRow;

class ItemsPageTest : public ::testing::Test {
  protected:
    // The styles are set before a page exists, and the window gets a fixed size so that its
    // content does not decide it. The account is saved here because pay() settles from it.
    ItemsPageTest() : today(testing::TEST_TODAY) {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1190x880"});
        account = database.db().save_account("Банка", ACCOUNT_BANK);
    }

    // The first call builds the page and fixes its type; later calls return that same page and
    // ignore the argument. The helpers below call it without one, so a test for another type has
    // to name it before using them.
    ItemsPage& page(ItemType item_type = ITEM_PURCHASE) {
        if (!page_) {
            page_ = std::make_unique<ItemsPage>(interp, ".", database.db(), host, item_type);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
            host.reload = [this] { page_->refresh(); };
        }
        return *page_;
    }

    // Dates are relative to the fixed today: the document is 30 days old, and a negative
    // due_in_days gives an item already past due. The net is in minor units, so 100000 is 1 000,00
    // before VAT.
    Id item(ItemType type, const std::string& name, Minor net, int due_in_days,
            std::optional<std::string> number = std::nullopt, Id vat = VAT_NONE) {
        return testing::add_item(database.db(), {.type = type,
                                                 .name = name,
                                                 .net = net,
                                                 .document_date = add_days(today, -30),
                                                 .due = add_days(today, due_in_days),
                                                 .number = std::move(number),
                                                 .vat = vat});
    }

    // The payment is dated today and given in minor units. An amount below the gross leaves the
    // item partly paid, an equal one pays it off.
    void pay(Id item_id, Minor amount) {
        testing::settle(database.db(), false, today, account, std::nullopt, item_id, amount);
    }

    std::vector<Row> rows() { return testing::tree_rows(interp, page().tree()); }

    // Column 2 of a row holds the counterparty's name. The names come in the order shown, so a
    // comparison checks the sorting as well as the filter.
    std::vector<std::string> listed_names() {
        std::vector<std::string> names;
        for (const Row& row : rows()) names.push_back(row.values.at(2));
        return names;
    }

    // The table uses the item's id as the row's id, so the id from the database selects the row
    // directly.
    void select(Id item_id) { interp.call({page().tree(), "selection", "set", item_id}); }

    // What typing into the search field does: the text changes, then the key is
    // released. The release's binding runs as the display would run it.
    void type_search(const std::string& text) {
        page().search().set(text);
        interp.call({interp.text({"bind", page().search_entry(), "<KeyRelease>"})});
    }

    // Runs `action` on the item editor once it is open, which is while the page
    // waits for it to close.
    void when_editor_opens(std::function<void(const std::string&)> action) {
        // Looks every 20 ms and arms itself again until the editor is among the page's children.
        // The timer fires inside the event loop that runs while the page waits, so this must be
        // called before the action that opens the editor. The action is copied because this call
        // returns long before it runs; whatever it captures by reference has to outlive the
        // editor.
        interp.after(20, [this, action] {
            for (const Obj& child : interp.call({"winfo", "children", page().path()}).elements()) {
                if (interp.text({"winfo", "class", child}) == tk::PROGRAM_WINDOW_CLASS) {
                    action(child.str());
                    return;
                }
            }
            when_editor_opens(action);
        });
    }

    const std::string today;
    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
    OnePageHost host;
    Id account = 0;
    // Declared last, so it is destroyed first, while the interpreter, database and host it was
    // built with still exist.
    std::unique_ptr<ItemsPage> page_;
};

// The order expected is by due date: 3 days ago, then the two due in 5 days, then the one due in
// 10. The sale and the cancelled purchase must be missing both from the rows and from the count.
TEST_F(ItemsPageTest, ListsTheItemsOfItsTypeWithTheirAmountsAndStatusColours) {
    // The one item with VAT: 100000 net plus 20 % is 120000, shown as 1 200,00 EUR. The others
    // have none, so their gross equals their net.
    const Id unpaid = item(ITEM_PURCHASE, "Доставчик А", 100000, 10, "0001", VAT_20);
    const Id overdue = item(ITEM_PURCHASE, "Доставчик Б", 250000, -3);
    // The digits are grouped as the amount is shown, 1 234 567,89. After the payment of 1 000,00
    // below, 1 233 567,89 remains.
    const Id partly = item(ITEM_PURCHASE, "Доставчик В", 1'234'567'89, 5, "0003");
    pay(partly, 100000);
    const Id paid = item(ITEM_PURCHASE, "Доставчик Г", 5000, 5);
    pay(paid, 5000);
    item(ITEM_SALE, "Клиент", 7000, 5);  // another type
    // Of the right type and due tomorrow, so nothing but its cancellation keeps it out of the
    // list.
    database.db().cancel_cash_item(item(ITEM_PURCHASE, "Анулиран", 100, 1));

    page().refresh();

    const std::string date = add_days(today, -30);
    const std::vector<Row> expected = {
        {std::to_string(overdue),
         {date, "—", "Доставчик Б", "—", add_days(today, -3), "2 500,00 EUR", "0,00 EUR",
          "2 500,00 EUR", "Просрочена"},
         "overdue"},
        // Due the same day: the newest first.
        {std::to_string(paid),
         {date, "—", "Доставчик Г", "—", add_days(today, 5), "50,00 EUR", "50,00 EUR", "0,00 EUR",
          "Платена"},
         "paid"},
        {std::to_string(partly),
         {date, "0003", "Доставчик В", "—", add_days(today, 5), "1 234 567,89 EUR", "1 000,00 EUR",
          "1 233 567,89 EUR", "Частично платена"},
         "partial"},
        {std::to_string(unpaid),
         {date, "0001", "Доставчик А", "—", add_days(today, 10), "1 200,00 EUR", "0,00 EUR",
          "1 200,00 EUR", "Неплатена"},
         ""},
    };
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(page().count_text(), "4 записа");
}

TEST_F(ItemsPageTest, ANewItemSavedInTheEditorIsListedWithItsGross) {
    page().refresh();
    std::string title;
    when_editor_opens([&](const std::string& editor) {
        title = interp.text({"wm", "title", editor});
        interp.call({editor + ".body.counterparty", "set", "Нов доставчик ООД"});
        interp.call({editor + ".body.amount", "insert", 0, "100"});
        interp.call({editor + ".body.buttons.save", "invoke"});
    });
    prompts->yes_no_answers = {true};  // "Нов контрагент"
    // Returns once the editor has closed, so title is filled in and the item saved by the next
    // line. The net of 100 typed above becomes 120,00 because the test leaves the editor's VAT
    // rate as it was preselected.
    page()._add();

    EXPECT_EQ(title, "Нов запис: Покупка");
    EXPECT_EQ(host.refreshes, 1);
    const std::vector<Row> listed = rows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].values.at(2), "Нов доставчик ООД");
    EXPECT_EQ(listed[0].values.at(5), "120,00 EUR");
    EXPECT_EQ(page().count_text(), "1 записа");
}

TEST_F(ItemsPageTest, AClosedEditorReloadsNothing) {
    const Id listed = item(ITEM_PURCHASE, "Доставчик", 100, 1);
    page().refresh();
    select(listed);
    std::string title;
    when_editor_opens([&](const std::string& editor) {
        title = interp.text({"wm", "title", editor});
        interp.call({editor + ".body.buttons.cancel", "invoke"});
    });
    // A double click anywhere in the table edits the selected row.
    interp.call({interp.text({"bind", page().tree(), "<Double-Button-1>"})});
    // Proves that the editor did open; without this the zero below would also hold if the double
    // click had done nothing.
    EXPECT_EQ(title, "Редактиране: Покупка");
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(ItemsPageTest, EveryKeyReleaseSearches) {
    item(ITEM_PURCHASE, "Фирма Изток", 100, 1, "INV-2019");
    item(ITEM_PURCHASE, "Acme Ltd", 100, 2, "A-77");
    item(ITEM_PURCHASE, "Такса 20 лв", 100, 3);
    page().refresh();
    struct Case {
        const char* typed;
        std::vector<std::string> names;
        const char* count;
    };
    // The items fall due in 1, 2 and 3 days, which gives the order of the names. "20%" finds the
    // first through its number INV-2019 and the third through its name, so both columns are
    // searched. Blanks alone count as no search.
    const std::vector<Case> cases = {
        {"Фирма", {"Фирма Изток"}, "1 записа"},
        {"фирма", {"Фирма Изток"}, "1 записа"},  // in any letter case
        {"acme", {"Acme Ltd"}, "1 записа"},
        {"изток", {"Фирма Изток"}, "1 записа"},
        {"ИЗТОК ЛТД", {}, "0 записа"},
        {"20%", {"Фирма Изток", "Такса 20 лв"}, "2 записа"},  // % stands for any run of text
        {"   ", {"Фирма Изток", "Acme Ltd", "Такса 20 лв"}, "3 записа"},
    };
    // One page serves all the cases, so each text also has to replace the filter left by the one
    // before.
    for (const Case& c : cases) {
        type_search(c.typed);
        EXPECT_EQ(listed_names(), c.names) << '"' << c.typed << '"';
        EXPECT_EQ(page().count_text(), c.count) << '"' << c.typed << '"';
    }
    // The search text stays and applies to every reload.
    type_search("Acme");
    page().refresh();
    EXPECT_EQ(listed_names(), std::vector<std::string>{"Acme Ltd"});
}

TEST_F(ItemsPageTest, EditAndCancelNeedASelectedRow) {
    item(ITEM_PURCHASE, "Доставчик", 100, 1);
    page().refresh();
    // The row exists but is not selected. Both calls must stop at an information box, with no
    // question asked, which is why no yes or no answer is scripted.
    page()._edit();
    page()._cancel();
    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[0].kind, "information");
    EXPECT_EQ(prompts->asked[0].title, "Избор");
    EXPECT_EQ(prompts->asked[0].message, "Изберете ред за редактиране.");
    EXPECT_EQ(prompts->asked[1].title, "Избор");
    EXPECT_EQ(prompts->asked[1].message, "Изберете ред за анулиране.");
    EXPECT_EQ(prompts->asked[1].parent, page().path());
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(ItemsPageTest, CancellingAsksFirstAndRefusesAnItemWithPayments) {
    const Id kept = item(ITEM_PURCHASE, "Запазен", 100, 1);
    const Id with_payment = item(ITEM_PURCHASE, "Платен", 1000, 2);
    pay(with_payment, 100);
    const Id cancelled = item(ITEM_PURCHASE, "Анулиран", 100, 3);
    page().refresh();

    select(kept);
    prompts->yes_no_answers = {false};
    page()._cancel();
    // The last prompt is the question itself: after a no, nothing follows it and the row stays.
    EXPECT_EQ(prompts->asked.back().title, "Анулиране");
    EXPECT_EQ(prompts->asked.back().message, "Да бъде ли анулиран избраният запис?");
    EXPECT_EQ(rows().size(), 3u);

    select(with_payment);
    prompts->yes_no_answers = {true};
    page()._cancel();
    // Here the question was answered yes, so the last prompt is the refusal that came after it.
    // The refresh count is still 0, which covers the declined attempt above as well.
    EXPECT_EQ(prompts->asked.back().kind, "error");
    EXPECT_EQ(prompts->asked.back().title, "Записът не може да бъде анулиран");
    EXPECT_EQ(prompts->asked.back().message, "Запис с плащания не може да бъде анулиран.");
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_EQ(rows().size(), 3u);

    select(cancelled);
    prompts->yes_no_answers = {true};
    page()._cancel();
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"Запазен", "Платен"}));
    // The selected row went with the reload, so a second cancel has nothing to act on.
    EXPECT_FALSE(page().selected_id().has_value());
}

// A long list is held in part: the page counts and reaches every item, and
// the item chosen far down is the one acted on after scrolling away from it.
TEST_F(ItemsPageTest, ALongListReachesEveryItemAndActsOnTheOneChosen) {
    // Item number index falls due index days from today, so the list order is the order of
    // creation: ids.front() comes first and ids.back() last.
    constexpr int LISTED = 150;
    std::vector<Id> ids;
    for (int index = 0; index < LISTED; ++index) {
        ids.push_back(item(ITEM_PURCHASE, "Доставчик " + std::to_string(index), 100 + index, index,
                           "N-" + std::to_string(index)));
    }
    page().refresh();
    interp.update();
    EXPECT_EQ(page().count_text(), "150 записа");
    // The table itself holds fewer rows than the 150 counted, so rows() sees a part of the list
    // here.
    EXPECT_LT(rows().size(), 100u);

    // End brings the last due item into view and selects it.
    interp.call({"focus", "-force", page().tree()});
    // Tk hands generated key events to the window that has the focus, so the focus change must be
    // processed before the key is sent.
    interp.update();
    interp.call({"event", "generate", page().tree(), "<End>"});
    interp.update();
    EXPECT_EQ(page().selected_id(), ids.back());
    EXPECT_EQ(rows().back().values.at(2), "Доставчик 149");

    interp.call({"event", "generate", page().tree(), "<Home>"});
    interp.update();
    interp.call({"event", "generate", page().tree(), "<Next>"});
    interp.update();
    // Home selected the first item and Page Down moved the view on. The selection must still name
    // the first item, because the cancel below acts on it.
    EXPECT_EQ(page().selected_id(), ids.front());
    prompts->yes_no_answers = {true};
    page()._cancel();
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(page().count_text(), "149 записа");

    // A search finds an item that was not held.
    type_search("N-120");
    // The text matches anywhere in the number, so the test needs one that no other number
    // contains: N-12 would also find N-120 to N-129.
    EXPECT_EQ(listed_names(), std::vector<std::string>{"Доставчик 120"});
}

TEST_F(ItemsPageTest, CancellingAnItemOfARecurringPaymentSaysItsMonthComesBack) {
    RecurringInput rent;
    rent.item_type = ITEM_PURCHASE;
    rent.counterparty_name = "Наемодател ООД";
    rent.description = "Наем";
    rent.net_amount_minor = 100000;
    rent.vat_rate_id = 1;
    // The first payment lies 3 days ahead, and the same date bounds the pending list below, so
    // exactly that one occurrence is in reach.
    rent.first_date = add_days(database.db().today(), 3);
    const Id obligation = database.db().save_recurring(rent);
    const PendingOccurrence due = database.db().pending_occurrences(rent.first_date).front();
    CashItemInput booked;
    booked.item_type = ITEM_PURCHASE;
    booked.counterparty_name = rent.counterparty_name;
    booked.document_date = due.occurrence_date;
    booked.due_date = due.due_date;
    booked.net_amount_minor = due.gross_amount_minor;
    booked.vat_rate_id = 1;
    // Booking ties the item to its occurrence. That tie is what makes the question below longer
    // than the one for an ordinary item.
    const Id item_id = database.db().book_occurrence(obligation, due.occurrence_date, booked);
    page().refresh();

    select(item_id);
    prompts->yes_no_answers = {true};
    page()._cancel();
    EXPECT_EQ(prompts->asked.back().message,
              "Да бъде ли анулиран избраният запис?\n\nЗаписът е създаден от регулярното "
              "плащане „Наем“ за " +
                  due.occurrence_date +
                  ". След анулирането плащането отново ще се очаква: в „Предстоящи и "
                  "пропуснати“ и в прогнозата.");
    // With its item cancelled, the occurrence is pending again and can be booked anew.
    EXPECT_EQ(database.db().pending_occurrences(rent.first_date).size(), 1u);
}

}  // namespace
}  // namespace krestal
