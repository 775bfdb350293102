/*
 * Follows a settlement from the form to the database and checks what is asked, stored and shown
 * afterwards. page(true) builds the page for receipts and page() the one for payments; later
 * page() calls return the same page until page_ is reset. confirm_settlement() carries the given
 * yes or no to the confirmation, and the dialogs are then compared with the stored transactions
 * and the redrawn rows. A stored settlement reloads the page and drops its ticks, while a refused
 * or declined one must leave the ticks, the amounts and the database as they were.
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
using testing::DATE_REFUSED;
using testing::HOSTILE;
using testing::SettlementsMouseTest;
using testing::SettlementsPageTest;
using testing::ShownRow;
using tk::Obj;

// ---- the road of a payment ----

TEST_F(SettlementsPageTest, PaysTwoItemsOnePartlyWithOnePaymentOfTwoAllocations) {
    const Id bank = account("Банка", ACCOUNT_BANK, 100000);
    const Id supplier = item(ITEM_PURCHASE, "Доставчик", 10000, -3, "Ф-1");
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    item(ITEM_SALE, "Клиент", 7000, 1);
    const std::string yesterday = add_days(today, -1);
    // The spaces test trimming: the payment must be stored under the plain date, while the field
    // itself still holds the text as typed at the end.
    page().date_variable().set("  " + yesterday + " ");

    click(supplier, "#1");
    click(rent, "#1");
    // The open sale does not belong on the payments page, so these two ticks already count as all
    // rows and the button offers to clear.
    EXPECT_EQ(page().ticked(), (std::set<Id>{supplier, rent}));
    EXPECT_EQ(page().toggle_text(), "Изчисти избора");

    enter_amount(rent, "12,5");
    EXPECT_EQ(page().amounts().at(rent), 1250);
    EXPECT_EQ(cell(rent, "amount"), "12,50 EUR");
    // One hundredth over the remainder: refused, and asked again with what was
    // typed (the test then cancels).
    enter_amount(supplier, "100,01");
    EXPECT_EQ(page().amounts().at(supplier), 10000);
    enter_amount(rent, std::nullopt);  // cancelled: shows the amount held, changes nothing
    EXPECT_EQ(page().amounts().at(rent), 1250);
    // Each prompt starts from the amount held, except after a refusal, when it starts from the
    // rejected text: hence "100,00" followed by "100,01", and "12,50" for the rent on its second
    // visit.
    EXPECT_EQ(prompts.initial_texts,
              (std::vector<std::string>{"50,00", "100,00", "100,01", "12,50"}));

    confirm_settlement(true);

    const std::string shown = page().path();
    // The limit in the prompt is the item's remainder, not the amount held, so the rent is asked
    // "до 50,00 EUR" again after 12,50 was accepted. The confirmation adds 10000 + 1250 = 11250.
    const std::vector<Asked> expected = {
        {"ask_string", shown, "Частична сума", "Въведете сума до 50,00 EUR:"},
        {"ask_string", shown, "Частична сума", "Въведете сума до 100,00 EUR:"},
        {"error", shown, "Невалидна сума", AMOUNT_REFUSED},
        {"ask_string", shown, "Частична сума", "Въведете сума до 100,00 EUR:"},
        {"ask_string", shown, "Частична сума", "Въведете сума до 50,00 EUR:"},
        {"yes_no", shown, "Потвърждение", "Да се запише плащане за 112,50 EUR по 2 позиции?"},
        {"information", shown, "Готово", "Операцията е записана успешно."},
    };
    std::vector<std::string> expected_lines;
    for (const Asked& asked : expected) expected_lines.push_back(testing::line_of(asked));
    EXPECT_EQ(asked_lines(), expected_lines);

    const std::vector<TransactionView> booked = payments();
    ASSERT_EQ(booked.size(), 1u);
    const TransactionView& payment = booked.front();
    EXPECT_EQ(payment.transaction_type, TX_PAYMENT);
    EXPECT_EQ(payment.amount_minor, 11250);
    EXPECT_EQ(payment.account_id, bank);
    EXPECT_EQ(payment.transaction_date, yesterday);
    EXPECT_EQ(payment.payment_method_id, method_id("Банков път"));
    EXPECT_EQ(payment.description, "Масово плащане");
    EXPECT_EQ(database.scalar("SELECT COUNT(*) FROM allocations WHERE cash_transaction_id = ?",
                              payment.id),
              2);
    EXPECT_EQ(database.scalar("SELECT amount_minor FROM allocations WHERE cash_item_id = ?", rent),
              1250);

    // The page on top was reloaded once: the paid purchase left, the rent
    // stays partly paid with its new remainder as the amount now.
    EXPECT_EQ(host.refreshes, 1);
    // 5000 - 1250 leaves 3750, which fills both the remaining and the amount column. The sale is
    // absent here too.
    const std::vector<ShownRow> expected_rows = {
        {{"☐", add_days(today, 5), "Наем", "—", "Друг разход", "37,50 EUR", "37,50 EUR",
          "Частично платена"},
         "partial"},
    };
    EXPECT_EQ(rows(), expected_rows);
    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().toggle_text(), "Избери всички");
    EXPECT_EQ(page().date_variable().get(), "  " + yesterday + " ");
}

// ---- what the page refuses ----

struct Refusal {
    // Becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits
    // and underscores.
    std::string name;
    std::string date;  // empty: today's date as the page starts
    bool with_account;
    bool tick;
    std::string message;
};

// GoogleTest finds this overload through the namespace of Refusal and uses it to print the
// parameter; without it the struct would appear as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

// SettlementsPageTest already brings the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring that base a second time.
class SettlementRefusalTest : public SettlementsPageTest,
                              public ::testing::WithParamInterface<Refusal> {};

TEST_P(SettlementRefusalTest, IsShownUnderCheckTheDataAndStoresNothing) {
    const Refusal& refusal = GetParam();
    if (refusal.with_account) account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    page();
    if (!refusal.date.empty()) page().date_variable().set(refusal.date);
    if (refusal.tick) click(rent, "#1");
    // Compared with the count afterwards, so anything the setup itself stores does not disturb the
    // check.
    const long long transactions = database.row_count("cash_transactions");

    // A yes is supplied, so it is the refusal alone that keeps a transaction from being stored.
    confirm_settlement(true);

    const Asked expected{"error", page().path(), "Проверете данните", refusal.message};
    EXPECT_EQ(asked_lines(), std::vector<std::string>{testing::line_of(expected)})
        << "refused before the confirmation";
    EXPECT_EQ(database.row_count("cash_transactions"), transactions);
    EXPECT_EQ(page().ticked().contains(rent), refusal.tick);
}

// The first case breaks all three rules at once and expects the date message, which fixes the date
// as the first check. The others break one rule each. "NoDate" uses a single space because an
// empty string here means that the date is left at today.
INSTANTIATE_TEST_SUITE_P(
    Form, SettlementRefusalTest,
    ::testing::Values(
        Refusal{"MonthThirteenBeforeEverythingElse", "2025-13-01", false, false, DATE_REFUSED},
        Refusal{"NoDate", " ", true, true, DATE_REFUSED},
        Refusal{"NoAccount", "", false, true, "Първо създайте и изберете сметка или каса."},
        Refusal{"NothingTicked", "", true, false, "Изберете поне един ред."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(SettlementsPageTest, ASumIsSpreadOverTheChosenCounterpartysItemsOldestFirst) {
    const Id bank = account("Банка", ACCOUNT_BANK, 0);
    // The item due later is stored first, so spreading by id would give the wrong order. The other
    // client's item is the oldest of the three and must still get nothing.
    const Id later = item(ITEM_SALE, "Клиент АД", 30000, 10, "С-2");
    const Id older = item(ITEM_SALE, "Клиент АД", 20000, -5, "С-1");
    const Id other = item(ITEM_SALE, "Друг клиент", 5000, -9, "Д-1");
    page(true);
    std::vector<std::string> targets;
    // The list starts with the choice for ticked items, and a counterparty with two open items
    // appears once.
    for (const Obj& value :
         interp.call({page().spread_counterparty_combo(), "cget", "-values"}).elements()) {
        targets.push_back(value.str());
    }
    EXPECT_EQ(targets,
              (std::vector<std::string>{"Отметнатите позиции", "Друг клиент", "Клиент АД"}));

    // 35000 fills the older item with 20000 and leaves 15000 for the later one, half of its 30000.
    page().spread_sum_variable().set("350");
    page().spread_counterparty_variable().set("Клиент АД");
    page()._distribute();
    EXPECT_EQ(page().ticked(), (std::set<Id>{older, later}));
    EXPECT_EQ(cell(older, "amount"), "200,00 EUR");
    EXPECT_EQ(cell(later, "amount"), "150,00 EUR");
    EXPECT_EQ(cell(other, "selected"), "☐");
    EXPECT_EQ(page().selection_text(), "Избрани: 2, 350,00 EUR");

    // More than the items hold: all of them taken, the rest said.
    page().spread_sum_variable().set("600");
    // The spread starts afresh and does not add to the 350 already placed: the items take 20000 +
    // 30000 = 50000 and 10000 stays over. The single recorded message also shows that the first
    // spread, which fitted, said nothing.
    page()._distribute();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].message,
              "Позициите поемат 500,00 EUR; остават неразпределени 100,00 EUR.");

    confirm_settlement(true);
    EXPECT_EQ(database.db().account_balance(bank), 50000);
}

TEST_F(SettlementsPageTest, DecliningTheConfirmationStoresNothingAndKeepsTheChoices) {
    account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    enter_amount(rent, "20");
    const long long transactions = database.row_count("cash_transactions");

    confirm_settlement(false);

    EXPECT_EQ(asked_of("yes_no").size(), 1u);
    EXPECT_TRUE(asked_of("information").empty());
    EXPECT_EQ(database.row_count("cash_transactions"), transactions);
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});
    EXPECT_EQ(page().amounts().at(rent), 2000);
    // The host is asked to reload only after something was stored.
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(SettlementsPageTest, AHeldAmountAboveALoweredRemainderIsRefusedByTheStore) {
    account("Банка", ACCOUNT_BANK, 0);
    // Filled in by hand because the same input is sent again below with a lower amount.
    CashItemInput rent;
    rent.item_type = ITEM_EXPENSE;
    rent.description = "Наем";
    rent.document_date = today;
    rent.net_amount_minor = 5000;
    rent.due_date = add_days(today, 5);
    const Id id = database.db().add_cash_item(rent);
    click(id, "#1");

    rent.net_amount_minor = 3000;  // lowered in the item editor meanwhile
    database.db().update_cash_item(id, rent);
    // The reload keeps the held 5000 although only 3000 remains; it is not cut down to fit. Saving
    // is where the excess is refused.
    page().refresh();
    EXPECT_EQ(cell(id, "remaining"), "30,00 EUR");
    EXPECT_EQ(cell(id, "amount"), "50,00 EUR");

    confirm_settlement(true);

    const std::vector<Asked> errors = asked_of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Проверете данните");
    EXPECT_EQ(errors[0].message, "Платената сума не може да надвишава остатъка.");
    EXPECT_TRUE(asked_of("information").empty());
    EXPECT_TRUE(payments().empty());
    // The choices stay after the refusal, so the amount can be corrected without ticking again.
    EXPECT_EQ(page().ticked(), std::set<Id>{id});
    EXPECT_EQ(page().amounts().at(id), 5000);
}

// ---- what is stored ----

TEST_F(SettlementsPageTest, TheConfirmationAndTheDescriptionFollowThePageAndTheCount) {
    const Id bank = account("Банка", ACCOUNT_BANK, 0);
    struct Case {
        bool incoming;
        std::vector<std::pair<ItemType, Minor>> items;
        std::string question;
        // Absent for a single item; the collective description is written when one transaction
        // covers several.
        std::optional<std::string> description;
        TxType type;
    };
    const Case cases[] = {
        {false,
         {{ITEM_EXPENSE, 5000}},
         "Да се запише плащане за 50,00 EUR по 1 позиции?",
         std::nullopt,
         TX_PAYMENT},
        {true,
         {{ITEM_SALE, 30000}},
         "Да се запише постъпление за 300,00 EUR по 1 позиции?",
         std::nullopt,
         TX_RECEIPT},
        {true,
         {{ITEM_SALE, 30000}, {ITEM_SALE, 2050}},
         "Да се запише постъпление за 320,50 EUR по 2 позиции?",
         "Масово постъпление",
         TX_RECEIPT},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.question);
        // Dropping the page lets page(tried.incoming) build the other kind. The database is kept,
        // so _toggle_all() picks exactly this case's items only because the earlier cases settled
        // theirs in full.
        page_.reset();
        prompts.asked.clear();
        for (const auto& [type, amount] : tried.items) item(type, "Контрагент", amount, 3);
        page(tried.incoming)._toggle_all();

        confirm_settlement(true);

        const std::vector<Asked> questions = asked_of("yes_no");
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].message, tried.question);
        const TransactionView newest = database.db().list_transactions().front();
        EXPECT_EQ(newest.transaction_type, tried.type);
        EXPECT_EQ(newest.account_id, bank);
        EXPECT_EQ(newest.description, tried.description);
        EXPECT_TRUE(rows().empty());
    }
}

TEST_F(SettlementsPageTest, AfterAPaymentFromTheSecondAccountTheFirstIsChosenWithTheFirstMethod) {
    account("Банка", ACCOUNT_BANK, 100000);
    const Id desk = account("Каса", ACCOUNT_CASH, 20000);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 4);
    const std::string bank_label = account_label("Банка", "1 000,00 EUR");
    const std::string desk_label = account_label("Каса", "200,00 EUR");
    // The labels contain spaces, so the expected text is built as a Tcl list to get the same
    // quoting as Tk's answer.
    EXPECT_EQ(interp.text({page().account_combo(), "cget", "-values"}),
              Obj::list({bank_label, desk_label}).str());
    EXPECT_EQ(page().account_variable().get(), bank_label);
    EXPECT_EQ(page().method_variable().get(), "Банков път");

    page().account_variable().set(desk_label);
    page().method_variable().set("В брой");
    // No balance has changed, so the chosen label still exists after the reload and is kept
    // together with the method.
    page().refresh();  // unchanged labels stay chosen
    EXPECT_EQ(page().account_variable().get(), desk_label);
    EXPECT_EQ(page().method_variable().get(), "В брой");

    click(rent, "#1");
    // Paying 50,00 from the desk turns its label from 200,00 into 150,00 EUR. The chosen text no
    // longer matches an entry, so the page falls back to the first account and its method.
    confirm_settlement(true);

    const TransactionView payment = database.db().list_transactions().front();
    EXPECT_EQ(payment.account_id, desk);
    EXPECT_EQ(payment.payment_method_id, method_id("В брой"));
    EXPECT_EQ(page().account_variable().get(), bank_label) << "the desk's label now shows 150,00";
    EXPECT_EQ(page().method_variable().get(), "Банков път") << "the method goes with the account";
}

// ---- what is listed ----

TEST_F(SettlementsPageTest, EachPageListsItsOwnOpenItems) {
    const Id bank = account("Банка", ACCOUNT_BANK, 0);
    // A file left by an earlier run would make the last check of this test fail.
    std::filesystem::remove("/tmp/krestal-settlements-pwned");
    const Id partly_sale = item(ITEM_SALE, "Клиент", 20000, 3);
    // Leaves 20000 - 5000 = 15000 open, so the sale stays listed as partly paid; the one paid in
    // full below must vanish.
    pay_elsewhere(true, bank, partly_sale, 5000);
    item(ITEM_SALE, HOSTILE, 12345, -2, "Ф-7");
    const Id paid_sale = item(ITEM_SALE, "Платил", 100, 1);
    pay_elsewhere(true, bank, paid_sale, 100);
    // Shares its due date with the purchase stored next; the expected rows keep the two in the
    // order they were created.
    item(ITEM_EXPENSE, "Наем", 5000, 2);
    item(ITEM_PURCHASE, "Доставчик", 3000, 2, "Д-1");
    item(ITEM_PURCHASE, "Стар", 700, -4);

    struct Case {
        bool incoming;
        std::vector<ShownRow> rows;
    };
    // Rows come by due date, earliest first, whatever the order of storing. A passed due date
    // gives "overdue", a part payment "partial", and an unpaid item not yet due an empty second
    // member. A missing number is drawn as a dash.
    const Case cases[] = {
        {true,
         {
             {{"☐", add_days(today, -2), HOSTILE, "Ф-7", "Продажба", "123,45 EUR", "123,45 EUR",
               "Просрочена"},
              "overdue"},
             {{"☐", add_days(today, 3), "Клиент", "—", "Продажба", "150,00 EUR", "150,00 EUR",
               "Частично платена"},
              "partial"},
         }},
        {false,
         {
             {{"☐", add_days(today, -4), "Стар", "—", "Покупка", "7,00 EUR", "7,00 EUR",
               "Просрочена"},
              "overdue"},
             {{"☐", add_days(today, 2), "Наем", "—", "Друг разход", "50,00 EUR", "50,00 EUR",
               "Неплатена"},
              ""},
             {{"☐", add_days(today, 2), "Доставчик", "Д-1", "Покупка", "30,00 EUR", "30,00 EUR",
               "Неплатена"},
              ""},
         }},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.incoming ? "receipts" : "payments");
        page_.reset();
        page(tried.incoming);
        interp.update();
        EXPECT_EQ(rows(), tried.rows);
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/krestal-settlements-pwned"));
}

TEST_F(SettlementsPageTest, FormAndTableOfEachPage) {
    struct Case {
        bool incoming;
        std::string action;
    };
    for (const Case& tried :
         {Case{true, "Запиши постъплението"}, Case{false, "Запиши плащането"}}) {
        SCOPED_TRACE(tried.action);
        page_.reset();
        // The reference holds only until the next round resets page_.
        SettlementsPage& shown = page(tried.incoming);
        EXPECT_EQ(shown.incoming(), tried.incoming);
        EXPECT_EQ(interp.text({shown.action_button(), "cget", "-text"}), tried.action);
        EXPECT_EQ(interp.text({shown.action_button(), "cget", "-style"}), "Accent.TButton");
        EXPECT_EQ(interp.text({shown.toggle_button(), "cget", "-style"}), "Secondary.TButton");
        EXPECT_EQ(shown.date_variable().get(), today);
        EXPECT_EQ(shown.account_variable().get(), "") << "no account exists";
        for (const auto& [combo, width] :
             {std::pair{shown.account_combo(), "28"}, std::pair{shown.method_combo(), "20"}}) {
            // In a readonly combobox the user can pick from the list but not type; the tests go
            // round this by setting the variable.
            EXPECT_EQ(interp.text({combo, "cget", "-state"}), "readonly");
            EXPECT_EQ(interp.text({combo, "cget", "-width"}), width);
        }
    }

    // This is still the payments page, the last one built by the loop.
    const std::string tree = page().tree();
    struct Column {
        const char* key;
        const char* heading;
        const char* width;
        const char* anchor;
    };
    // The order matters beyond this test: the clicks address columns by position, so "#1" is the
    // tick and "#7" the amount now.
    const Column columns[] = {
        {"selected", "Избор", "60", "center"},
        {"due", "Падеж", "92", "center"},
        {"name", "Контрагент/описание", "220", "w"},
        {"number", "№/референция", "120", "w"},
        {"type", "Вид", "95", "w"},
        {"remaining", "Остатък", "125", "e"},
        {"amount", "Сума сега", "125", "e"},
        {"status", "Статус", "125", "center"},
    };
    std::vector<std::string> keys;
    for (const Obj& key : interp.call({tree, "cget", "-columns"}).elements()) {
        keys.push_back(key.str());
    }
    // Stops here on a mismatch, because the loop runs over the keys and would read past the end of
    // columns if the table had more.
    ASSERT_EQ(keys.size(), std::size(columns));
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const Column& column = columns[index];
        SCOPED_TRACE(column.key);
        EXPECT_EQ(keys[index], column.key);
        EXPECT_EQ(interp.text({tree, "heading", column.key, "-text"}), column.heading);
        // As designed, or wider where the heading or the texts need it.
        EXPECT_GE(interp.call({tree, "column", column.key, "-width"}).as_int(),
                  std::stoi(column.width));
        EXPECT_EQ(interp.text({tree, "column", column.key, "-anchor"}), column.anchor);
    }
    // Counted in rows, not pixels.
    EXPECT_EQ(interp.text({tree, "cget", "-height"}), "12");
}

}  // namespace
}  // namespace krestal
