/*
 * Drives a settlements page through a Tk interpreter and checks which open items are ticked, with
 * what amounts, and what the table shows for them. The tests store items in a database, act by
 * click, key, pointer press or amount prompt, then compare ticked() and amounts() with the drawn
 * cells. Prompts are answered by the test itself, and prompts.asked records the questions for
 * later checks. Money is held in hundredths, so 5000 reads as 50,00 EUR. A page that already
 * exists takes up database changes when it is reloaded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/settlements_fixture.h"

namespace krestal {
namespace {

using testing::AMOUNT_REFUSED;
using testing::Asked;
using testing::SettlementsMouseTest;
using testing::SettlementsPageTest;
using testing::ShownRow;
using tk::Obj;

// ---- the amount prompt ----

TEST_F(SettlementsPageTest, AnAmountIsTakenOnlyWhenPositiveAndWithinTheRemainder) {
    account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    struct Case {
        std::optional<std::string> typed;
        std::optional<Minor> taken;  // absent: refused or cancelled
        std::string shown;
        std::string refusal;  // empty: no error box
    };
    // The remainder itself is an allowed amount: "50" gives 5000, while "50,01" is one hundredth
    // over. Comma and dot both mark decimals, and spaces are dropped even inside the number, so "
    // 1 2,34 " gives 1234. An empty answer is refused with its own text; a cancelled prompt stays
    // silent.
    const Case cases[] = {
        {"50", 5000, "50,00 EUR", ""},
        {"12.5", 1250, "12,50 EUR", ""},
        {" 1 2,34 ", 1234, "12,34 EUR", ""},
        {"50,01", std::nullopt, "50,00 EUR", AMOUNT_REFUSED},
        {"0", std::nullopt, "50,00 EUR", AMOUNT_REFUSED},
        {"-5", std::nullopt, "50,00 EUR", AMOUNT_REFUSED},
        {"", std::nullopt, "50,00 EUR", "Въведете сума."},
        {"двайсет", std::nullopt, "50,00 EUR", "Сумата трябва да бъде валидно число."},
        {std::nullopt, std::nullopt, "50,00 EUR", ""},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.typed.value_or("(cancelled)"));
        // All cases share one stored item, so the page is dropped to lose the previous tick and
        // amount. Clearing the record keeps the count of error boxes per case.
        page_.reset();
        prompts.asked.clear();
        enter_amount(rent, tried.typed);

        EXPECT_EQ(page().ticked().contains(rent), tried.taken.has_value())
            << "an accepted amount ticks the row";
        EXPECT_EQ(page().amounts().at(rent), tried.taken.value_or(5000));
        EXPECT_EQ(cell(rent, "amount"), tried.shown);
        EXPECT_EQ(cell(rent, "selected"), tried.taken ? "☑" : "☐");
        const std::vector<Asked> errors = asked_of("error");
        if (tried.refusal.empty()) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].title, "Невалидна сума");
            EXPECT_EQ(errors[0].message, tried.refusal);
        }
    }
}

TEST_F(SettlementsPageTest, AnAmountForAnItemThatLeftWhileThePromptWasOpenIsDropped) {
    const Id bank = account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    const Id power = item(ITEM_EXPENSE, "Ток", 2000, 6);
    page();
    // Runs while the prompt is still open: rent is paid in full and the page reloaded before the
    // answer "10" arrives. Storing that answer unchecked would put rent back into amounts()
    // although its row is gone.
    prompts.while_asking = [&] {
        pay_elsewhere(false, bank, rent, 5000);
        host.refresh_all();
    };

    enter_amount(rent, "10");

    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().amounts(), (std::map<Id, Minor>{{power, 2000}}));
    EXPECT_TRUE(asked_of("error").empty());
}

// Tk numbers displayed columns from "#1": here "#1" is the tick, "#6" the remaining amount and
// "#7" the amount to settle now.
TEST_F(SettlementsMouseTest, PressesAndDoubleClicksActOnlyOnTheirColumns) {
    account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);

    press(centre(rent, "#1"));
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});
    press(centre(rent, "#7"));
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});

    // Rent is ticked at this point. If the second press of the pair toggled too, the tick would
    // come back.
    double_click(centre(rent, "#1"));  // its first press unticks, nothing more
    EXPECT_TRUE(page().ticked().empty());
    double_click(centre(rent, "#6"));  // the remaining amount
    EXPECT_TRUE(prompts.asked.empty());

    // The answer has to be queued before the double click, because the prompt opens and is
    // answered while that event is handled.
    prompts.text_answers.push_back("7");
    double_click(centre(rent, "#7"));
    ASSERT_EQ(asked_of("ask_string").size(), 1u);
    EXPECT_EQ(page().amounts().at(rent), 700);
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});
}

TEST_F(SettlementsMouseTest, TheKeyboardMovesTicksAndAsksTheAmount) {
    account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    const Id power = item(ITEM_EXPENSE, "Ток", 2000, 6);
    const std::string tree = page().tree();
    interp.update();
    // Tk delivers generated key events properly only to a window with the focus, so the focus is
    // forced before each key and its handlers run first.
    auto key = [&](const char* sequence) {
        interp.call({"focus", "-force", tree});
        interp.update();  // the table's own answer to gaining the focus
        interp.call({"event", "generate", tree, sequence});
        interp.update();
    };

    key("<space>");  // a table entered from the keyboard starts on its first row
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});
    key("<Down>");
    key("<space>");
    EXPECT_EQ(page().ticked(), (std::set<Id>{rent, power}));
    key("<space>");
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});

    prompts.text_answers.push_back("7");
    // The prompt opens for power, the row <Down> moved to, and the accepted amount ticks that row
    // again.
    key("<Return>");
    ASSERT_EQ(asked_of("ask_string").size(), 1u);
    EXPECT_EQ(page().amounts().at(power), 700);
    EXPECT_EQ(page().ticked(), (std::set<Id>{rent, power}));
}

TEST_F(SettlementsMouseTest, ALongListKeepsItsViewAndItsHeadingsTickNothing) {
    account("Банка", ACCOUNT_BANK, 0);
    std::vector<Id> ids;
    for (int day = 0; day < 40; ++day) ids.push_back(item(ITEM_EXPENSE, "Разход", 100, day));
    const std::string tree = page().tree();
    interp.update();
    // Scrolls to the end and notes the view as Tk's pair of fractions; a press that redrew the
    // list from the top would change them.
    interp.call({tree, "yview", "moveto", 1.0});
    interp.update();
    const std::string view = interp.text({tree, "yview"});

    // A row in view but not the last, so showing it would not scroll back down.
    const Id far = ids[30];
    press(centre(far, "#1"));
    EXPECT_EQ(page().ticked(), std::set<Id>{far});
    EXPECT_EQ(interp.text({tree, "yview"}), view) << "the table stays scrolled down";

    // Five pixels below the table's upper edge lies the heading, so this press has the tick
    // column's x but no row under it.
    press({centre(far, "#1").first, 5});  // on the heading of the tick column
    EXPECT_EQ(page().ticked(), std::set<Id>{far});
}

// Far more items than the table holds: its rows are made as they come into
// view, and a tick given far down is still shown when the row comes back.
TEST_F(SettlementsMouseTest, TicksReachTheEndOfAListLongerThanTheTableHolds) {
    account("Банка", ACCOUNT_BANK, 0);
    std::vector<Id> ids;
    // Amounts grow with the index, so a total names its row: the last one holds 100 + 149 = 249,
    // shown as 2,49 EUR.
    for (int index = 0; index < 150; ++index) {
        ids.push_back(item(ITEM_EXPENSE, "Разход " + std::to_string(index), 100 + index, index));
    }
    page().refresh();
    const std::string tree = page().tree();
    interp.update();
    auto key = [&](const char* sequence) {
        interp.call({"focus", "-force", tree});
        interp.update();
        interp.call({"event", "generate", tree, sequence});
        interp.update();
    };
    // Rows directly under the root are the ones the widget holds. If it held all 150, the checks
    // below would prove nothing about rows made on demand.
    const auto held = interp.call({tree, "children", ""}).elements(interp.raw()).size();
    ASSERT_LT(held, ids.size());

    key("<End>");
    key("<space>");
    EXPECT_EQ(page().ticked(), std::set<Id>{ids.back()});
    EXPECT_EQ(cell(ids.back(), "selected"), "☑");
    EXPECT_EQ(page().selection_text(), "Избрани: 1, 2,49 EUR");

    key("<Home>");
    key("<space>");
    EXPECT_EQ(page().ticked(), (std::set<Id>{ids.front(), ids.back()}));
    // Table rows are named by the item id as text. The tick on the last item outlives its row, so
    // it must be kept by the page and drawn again when <End> brings the row back.
    EXPECT_FALSE(interp.call({tree, "exists", std::to_string(ids.back())}).as_bool())
        << "the last row is no longer held";
    key("<End>");
    EXPECT_EQ(cell(ids.back(), "selected"), "☑");
    EXPECT_EQ(cell(ids[148], "selected"), "☐");
}

// ---- ticking all ----

TEST_F(SettlementsPageTest, ToggleTextAndTheTickedTotalFollowEveryTick) {
    account("Банка", ACCOUNT_BANK, 0);
    // With no rows, "all are ticked" would hold trivially; the button must still offer to select,
    // not to clear.
    page()._toggle_all();  // nothing open: nothing to tick
    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().toggle_text(), "Избери всички");
    EXPECT_EQ(page().selection_text(), "Избрани: 0, 0,00 EUR");
    const std::string toggle_width = interp.text({"winfo", "reqwidth", page().toggle_button()});

    const std::vector<Id> ids = {item(ITEM_EXPENSE, "Наем", 5000, 1),
                                 item(ITEM_PURCHASE, "Доставчик", 3000, 2),
                                 item(ITEM_EXPENSE, "Ток", 2000, 3)};
    page().refresh();
    enter_amount(ids[2], "5");
    EXPECT_EQ(page().selection_text(), "Избрани: 1, 5,00 EUR");
    // The clicks toggle, they do not set: the first two items become ticked and the third loses
    // its tick, leaving 5000 + 3000 = 80,00 EUR.
    for (Id id : ids) click(id, "#1");
    EXPECT_EQ(page().toggle_text(), "Избери всички") << "the third was ticked by its amount";
    EXPECT_EQ(page().selection_text(), "Избрани: 2, 80,00 EUR");
    // Unticking did not forget the typed amount, so the third item adds 500 again, not its full
    // 2000: 80,00 + 5,00 = 85,00 EUR.
    click(ids[2], "#1");
    EXPECT_EQ(page().toggle_text(), "Изчисти избора");
    EXPECT_EQ(page().selection_text(), "Избрани: 3, 85,00 EUR");
    EXPECT_EQ(interp.text({"winfo", "reqwidth", page().toggle_button()}), toggle_width)
        << "the button keeps its width with the other text";
    click(ids[1], "#1");
    EXPECT_EQ(page().toggle_text(), "Избери всички");
    EXPECT_EQ(page().selection_text(), "Избрани: 2, 55,00 EUR");

    interp.call({page().tree(), "selection", "set", std::to_string(ids[1])});
    // With only some rows ticked the toggle ticks the rest; it clears when all are ticked, as the
    // second call below shows.
    page()._toggle_all();
    EXPECT_EQ(page().ticked(), (std::set<Id>(ids.begin(), ids.end())));
    EXPECT_EQ(interp.text({page().tree(), "selection"}), std::to_string(ids[1]))
        << "the highlighted row stays highlighted";
    EXPECT_EQ(page().toggle_text(), "Изчисти избора");
    for (Id id : ids) EXPECT_EQ(cell(id, "selected"), "☑");
    page()._toggle_all();
    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().amounts().at(ids[2]), 500) << "the amounts are not touched";
}

// ---- state across reloads ----

TEST_F(SettlementsPageTest, TicksAndAmountsSurviveAReloadOnlyForItemsStillOpen) {
    const Id bank = account("Банка", ACCOUNT_BANK, 100000);
    const Id partly = item(ITEM_PURCHASE, "Доставчик", 10000, 1);
    const Id paid = item(ITEM_EXPENSE, "Ток", 2000, 2);
    const Id cancelled = item(ITEM_EXPENSE, "Вода", 1000, 3);
    const Id untouched = item(ITEM_EXPENSE, "Наем", 5000, 4);
    enter_amount(partly, "30");
    enter_amount(paid, "15");
    click(cancelled, "#1");
    click(untouched, "#1");

    // Changes made while the page was not on top, then the page is shown.
    pay_elsewhere(false, bank, partly, 1000);
    // Pays the whole 2000, not the 1500 typed on the page, so the item closes and both its tick
    // and its amount must go. The partly paid one keeps its 3000, which still fits the new
    // remainder of 9000.
    pay_elsewhere(false, bank, paid, 2000);
    database.db().cancel_cash_item(cancelled);
    const Id added = item(ITEM_EXPENSE, "Наем 2", 4000, 5);
    page().refresh();

    EXPECT_EQ(page().ticked(), (std::set<Id>{partly, untouched}));
    const std::map<Id, Minor> expected_amounts = {{partly, 3000}, {untouched, 5000}, {added, 4000}};
    EXPECT_EQ(page().amounts(), expected_amounts);
    EXPECT_EQ(row_ids(),
              (std::vector<std::string>{std::to_string(partly), std::to_string(untouched),
                                        std::to_string(added)}));
    EXPECT_EQ(cell(partly, "remaining"), "90,00 EUR");
    EXPECT_EQ(cell(partly, "amount"), "30,00 EUR");
    EXPECT_EQ(cell(added, "selected"), "☐");
}

TEST_F(SettlementsPageTest, AnIdThatNowNamesAnotherItemStartsUnticked) {
    const Id old_item = item(ITEM_EXPENSE, "Наем", 5000, 4);
    // Gives the first item an old creation time. Two items made within the same second would
    // otherwise share both id and time, with nothing there to tell them apart.
    database.exec("UPDATE cash_items SET created_at = '2020-01-01 08:00:00' WHERE id = ?",
                  old_item);
    enter_amount(old_item, "20");

    // A reset while the page was hidden: ids start again.
    database.db().reset_database({.base_currency_code = "EUR"});
    const Id new_item = item(ITEM_EXPENSE, "Заплати", 9000, 6);
    // The rest means something only if the id really was reused.
    ASSERT_EQ(new_item, old_item);
    page().refresh();

    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().amounts().at(new_item), 9000);
}

}  // namespace
}  // namespace krestal
