#include "pages/settlements_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::Asked;
using testing::TestDatabase;
using tk::Obj;

constexpr const char* HOSTILE = "[exec touch /tmp/krestal-settlements-pwned] $env(HOME) {";
constexpr const char* AMOUNT_REFUSED = "Сумата трябва да е положителна и да не надвишава остатъка.";
constexpr const char* DATE_REFUSED = "Датата трябва да бъде във формат ГГГГ-ММ-ДД.";

// Reloads the page like the main window reloads the page on top.
struct RefreshingHost : PageHost {
    BasePage* page = nullptr;
    int refreshes = 0;
    void refresh_all() override {
        ++refreshes;
        if (page != nullptr) page->refresh();
    }
    void handle_database_reset() override {}
    void handle_database_restore() override {}
};

// Scripted prompts that also keep the initial text of each one-line prompt.
class RecordingPrompts : public testing::ScriptedPrompts {
  public:
    std::vector<std::string> initial_texts;
    // What happens while the prompt is open (F5 works in every window).
    std::function<void()> while_asking;

    std::optional<std::string> ask_string(const std::string& parent, const std::string& title,
                                          const std::string& prompt,
                                          const std::string& initial) override {
        initial_texts.push_back(initial);
        if (while_asking) while_asking();
        return ScriptedPrompts::ask_string(parent, title, prompt, initial);
    }
};

struct Row {
    std::vector<std::string> values;
    std::string tags;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    out << "{";
    for (const std::string& value : row.values) out << value << " | ";
    return out << "tags: " << row.tags << "}";
}

// One question as a line, so a list of them compares and prints whole.
std::string line_of(const Asked& asked) {
    return asked.kind + " | " + asked.parent + " | " + asked.title + " | " + asked.message;
}

// A business of today built through the data store's own operations; the page
// under test is made on demand.
class SettlementsPageTest : public ::testing::Test {
  protected:
    SettlementsPageTest()
        : today(today_iso()),
          prompts_owner(std::make_unique<RecordingPrompts>()),
          prompts(*prompts_owner),
          prompts_scope(std::move(prompts_owner)) {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1400x860"});
    }

    SettlementsPage& page(bool incoming = false) {
        if (!page_) {
            page_ = std::make_unique<SettlementsPage>(interp, ".", database.db(), host, incoming);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
            host.page = page_.get();
            page_->refresh();
        }
        return *page_;
    }

    Id account(const std::string& name, AccountType type, Minor opening) {
        const Id id = database.db().save_account(name, type);
        if (opening > 0) {
            database.db().create_adjustment({.transaction_date = today,
                                             .account_id = id,
                                             .amount_minor = opening,
                                             .incoming = true,
                                             .description = "",
                                             .opening = true});
        }
        return id;
    }

    Id item(ItemType type, const std::string& name, Minor amount, int due_in_days,
            const std::string& number = "") {
        CashItemInput input;
        input.item_type = type;
        input.document_date = add_days(today, -20);
        input.document_number = number;
        input.net_amount_minor = amount;
        input.due_date = add_days(today, due_in_days);
        if (type == ITEM_EXPENSE) {
            input.description = name;
        } else {
            input.counterparty_name = name;
            input.vat_rate_id = zero_rate();
        }
        return database.db().add_cash_item(input);
    }

    // A settlement made elsewhere (another page, another copy of the program).
    void pay_elsewhere(bool incoming, Id account_id, Id item_id, Minor amount) {
        database.db().create_settlement({.incoming = incoming,
                                         .transaction_date = today,
                                         .account_id = account_id,
                                         .payment_method_id = std::nullopt,
                                         .allocations = {{item_id, amount}},
                                         .description = ""});
    }

    Id zero_rate() {
        for (const VatRate& rate : database.db().list_vat_rates()) {
            if (rate.rate_basis_points == 0) return rate.id;
        }
        throw std::runtime_error("no zero VAT rate");
    }

    Id method_id(const std::string& name) {
        for (const PaymentMethod& method : database.db().list_payment_methods()) {
            if (method.name == name) return method.id;
        }
        throw std::runtime_error("no payment method " + name);
    }

    std::vector<std::string> row_ids() {
        std::vector<std::string> ids;
        for (const Obj& id : interp.call({page().tree(), "children", ""}).elements()) {
            ids.push_back(id.str());
        }
        return ids;
    }

    std::vector<Row> rows() {
        std::vector<Row> result;
        for (const std::string& id : row_ids()) {
            Row row;
            for (const Obj& value :
                 interp.call({page().tree(), "item", id, "-values"}).elements()) {
                row.values.push_back(value.str());
            }
            row.tags = interp.text({page().tree(), "item", id, "-tags"});
            result.push_back(row);
        }
        return result;
    }

    // The shown text of one cell, by the row's item id and the column's key.
    std::string cell(Id id, const std::string& column) {
        return interp.text({page().tree(), "set", std::to_string(id), column});
    }

    void click(Id id, const std::string& column) { page()._click(std::to_string(id), column); }

    // A double click on the amount now, answering the prompt with `answer`.
    void enter_amount(Id id, std::optional<std::string> answer) {
        prompts.text_answers.push_back(std::move(answer));
        page()._double_click(std::to_string(id), "#7");
    }

    void settle(bool confirm) {
        prompts.yes_no_answers.push_back(confirm);
        page()._settle();
    }

    std::vector<std::string> asked_lines() {
        std::vector<std::string> lines;
        for (const Asked& asked : prompts.asked) lines.push_back(line_of(asked));
        return lines;
    }

    std::vector<TransactionView> payments() {
        TransactionFilter filter;
        filter.direction = DIRECTION_OUT;
        return database.db().list_transactions(filter);
    }

    std::vector<Asked> asked_of(const std::string& kind) {
        std::vector<Asked> found;
        for (const Asked& asked : prompts.asked) {
            if (asked.kind == kind) found.push_back(asked);
        }
        return found;
    }

    std::string account_label(const std::string& name, const std::string& balance) {
        return name + " — " + balance;
    }

    const std::string today;
    TestDatabase database;
    tk::Interp interp;
    std::unique_ptr<RecordingPrompts> prompts_owner;
    RecordingPrompts& prompts;
    tk::PromptsScope prompts_scope;
    RefreshingHost host;
    std::unique_ptr<SettlementsPage> page_;
};

// ---- the road of a payment ----

TEST_F(SettlementsPageTest, PaysTwoItemsOnePartlyWithOnePaymentOfTwoAllocations) {
    const Id bank = account("Банка", ACCOUNT_BANK, 100000);
    const Id supplier = item(ITEM_PURCHASE, "Доставчик", 10000, -3, "Ф-1");
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    item(ITEM_SALE, "Клиент", 7000, 1);
    const std::string yesterday = add_days(today, -1);
    page().date_variable().set("  " + yesterday + " ");

    click(supplier, "#1");
    click(rent, "#1");
    EXPECT_EQ(page().ticked(), (std::set<Id>{supplier, rent}));
    EXPECT_EQ(page().toggle_text(), "Изчисти избора");

    enter_amount(rent, "12,5");
    EXPECT_EQ(page().amounts().at(rent), 1250);
    EXPECT_EQ(cell(rent, "amount"), "12,50 EUR");
    enter_amount(supplier, "100,01");  // one hundredth over the remainder
    EXPECT_EQ(page().amounts().at(supplier), 10000);
    enter_amount(rent, std::nullopt);  // cancelled: shows the amount held, changes nothing
    EXPECT_EQ(page().amounts().at(rent), 1250);
    EXPECT_EQ(prompts.initial_texts, (std::vector<std::string>{"50.00", "100.00", "12.50"}));

    settle(true);

    const std::string shown = page().path();
    const std::vector<Asked> expected = {
        {"ask_string", shown, "Частична сума", "Въведете сума до 50,00 EUR:"},
        {"ask_string", shown, "Частична сума", "Въведете сума до 100,00 EUR:"},
        {"error", shown, "Невалидна сума", AMOUNT_REFUSED},
        {"ask_string", shown, "Частична сума", "Въведете сума до 50,00 EUR:"},
        {"yes_no", shown, "Потвърждение", "Да се запише плащане за 112,50 EUR по 2 позиции?"},
        {"information", shown, "Готово", "Операцията е записана успешно."},
    };
    std::vector<std::string> expected_lines;
    for (const Asked& asked : expected) expected_lines.push_back(line_of(asked));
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
    const std::vector<Row> expected_rows = {
        {{"☐", add_days(today, 5), "Наем", "—", "Друг разход", "37,50 EUR", "37,50 EUR",
          "Частично платена"},
         "partial"},
    };
    EXPECT_EQ(rows(), expected_rows);
    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().toggle_text(), "Избери всички");
    EXPECT_EQ(page().date_variable().get(), "  " + yesterday + " ");
}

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
    prompts.while_asking = [&] {
        pay_elsewhere(false, bank, rent, 5000);
        host.refresh_all();
    };

    enter_amount(rent, "10");

    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().amounts(), (std::map<Id, Minor>{{power, 2000}}));
    EXPECT_TRUE(asked_of("error").empty());
}

// ---- the mouse, through the table's own bindings ----

// Presses and double clicks sent to the table as the display sends them.
class SettlementsMouseTest : public SettlementsPageTest {
  protected:
    using Point = std::pair<std::int64_t, std::int64_t>;

    Point centre(Id id, const std::string& column) {
        const std::string tree = page().tree();
        interp.update();
        const std::vector<Obj> box =
            interp.call({tree, "bbox", std::to_string(id), column}).elements();
        if (box.size() != 4) throw std::runtime_error("the cell is not in view");
        return {box[0].as_int() + box[2].as_int() / 2, box[1].as_int() + box[3].as_int() / 2};
    }

    void press(Point at) {
        for (const char* event : {"<ButtonPress-1>", "<ButtonRelease-1>"}) {
            interp.call(
                {"event", "generate", page().tree(), event, "-x", at.first, "-y", at.second});
        }
    }

    void double_click(Point at) {
        press(at);
        press(at);
    }
};

TEST_F(SettlementsMouseTest, PressesAndDoubleClicksActOnlyOnTheirColumns) {
    account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);

    press(centre(rent, "#1"));
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});
    press(centre(rent, "#7"));
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});

    double_click(centre(rent, "#1"));  // its first press unticks, nothing more
    EXPECT_TRUE(page().ticked().empty());
    double_click(centre(rent, "#6"));  // the remaining amount
    EXPECT_TRUE(prompts.asked.empty());

    prompts.text_answers.push_back("7");
    double_click(centre(rent, "#7"));
    ASSERT_EQ(asked_of("ask_string").size(), 1u);
    EXPECT_EQ(page().amounts().at(rent), 700);
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});
}

TEST_F(SettlementsMouseTest, ALongListKeepsItsViewAndItsHeadingsTickNothing) {
    account("Банка", ACCOUNT_BANK, 0);
    std::vector<Id> ids;
    for (int day = 0; day < 40; ++day) ids.push_back(item(ITEM_EXPENSE, "Разход", 100, day));
    const std::string tree = page().tree();
    interp.update();
    interp.call({tree, "yview", "moveto", 1.0});
    interp.update();
    const std::string view = interp.text({tree, "yview"});

    // A row in view but not the last, so showing it would not scroll back down.
    const Id far = ids[30];
    press(centre(far, "#1"));
    EXPECT_EQ(page().ticked(), std::set<Id>{far});
    EXPECT_EQ(interp.text({tree, "yview"}), view) << "the table stays scrolled down";

    press({centre(far, "#1").first, 5});  // on the heading of the tick column
    EXPECT_EQ(page().ticked(), std::set<Id>{far});
}

// ---- ticking all ----

TEST_F(SettlementsPageTest, ToggleTextFollowsWhetherEveryRowIsTicked) {
    account("Банка", ACCOUNT_BANK, 0);
    page()._toggle_all();  // nothing open: nothing to tick
    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().toggle_text(), "Избери всички");

    const std::vector<Id> ids = {item(ITEM_EXPENSE, "Наем", 5000, 1),
                                 item(ITEM_PURCHASE, "Доставчик", 3000, 2),
                                 item(ITEM_EXPENSE, "Ток", 2000, 3)};
    page().refresh();
    enter_amount(ids[2], "5");
    for (Id id : ids) click(id, "#1");
    EXPECT_EQ(page().toggle_text(), "Избери всички") << "the third was ticked by its amount";
    click(ids[2], "#1");
    EXPECT_EQ(page().toggle_text(), "Изчисти избора");
    click(ids[1], "#1");
    EXPECT_EQ(page().toggle_text(), "Избери всички");

    interp.call({page().tree(), "selection", "set", std::to_string(ids[1])});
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

// ---- what the page refuses ----

struct Refusal {
    std::string name;
    std::string date;  // empty: today's date as the page starts
    bool with_account;
    bool tick;
    std::string message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class SettlementRefusalTest : public SettlementsPageTest,
                              public ::testing::WithParamInterface<Refusal> {};

TEST_P(SettlementRefusalTest, IsShownUnderCheckTheDataAndStoresNothing) {
    const Refusal& refusal = GetParam();
    if (refusal.with_account) account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    page();
    if (!refusal.date.empty()) page().date_variable().set(refusal.date);
    if (refusal.tick) click(rent, "#1");
    const long long transactions = database.row_count("cash_transactions");

    settle(true);

    const Asked expected{"error", page().path(), "Проверете данните", refusal.message};
    EXPECT_EQ(asked_lines(), std::vector<std::string>{line_of(expected)})
        << "refused before the confirmation";
    EXPECT_EQ(database.row_count("cash_transactions"), transactions);
    EXPECT_EQ(page().ticked().contains(rent), refusal.tick);
}

INSTANTIATE_TEST_SUITE_P(
    Form, SettlementRefusalTest,
    ::testing::Values(
        Refusal{"MonthThirteenBeforeEverythingElse", "2025-13-01", false, false, DATE_REFUSED},
        Refusal{"NoDate", " ", true, true, DATE_REFUSED},
        Refusal{"NoAccount", "", false, true, "Първо създайте и изберете сметка или каса."},
        Refusal{"NothingTicked", "", true, false, "Изберете поне един ред."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(SettlementsPageTest, DecliningTheConfirmationStoresNothingAndKeepsTheChoices) {
    account("Банка", ACCOUNT_BANK, 0);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 5);
    enter_amount(rent, "20");
    const long long transactions = database.row_count("cash_transactions");

    settle(false);

    EXPECT_EQ(asked_of("yes_no").size(), 1u);
    EXPECT_TRUE(asked_of("information").empty());
    EXPECT_EQ(database.row_count("cash_transactions"), transactions);
    EXPECT_EQ(page().ticked(), std::set<Id>{rent});
    EXPECT_EQ(page().amounts().at(rent), 2000);
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(SettlementsPageTest, AHeldAmountAboveALoweredRemainderIsRefusedByTheStore) {
    account("Банка", ACCOUNT_BANK, 0);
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
    page().refresh();
    EXPECT_EQ(cell(id, "remaining"), "30,00 EUR");
    EXPECT_EQ(cell(id, "amount"), "50,00 EUR");

    settle(true);

    const std::vector<Asked> errors = asked_of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Проверете данните");
    EXPECT_EQ(errors[0].message, "Платената сума не може да надвишава остатъка.");
    EXPECT_TRUE(asked_of("information").empty());
    EXPECT_TRUE(payments().empty());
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
        page_.reset();
        prompts.asked.clear();
        for (const auto& [type, amount] : tried.items) item(type, "Контрагент", amount, 3);
        page(tried.incoming)._toggle_all();

        settle(true);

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
    database.exec("UPDATE cash_items SET created_at = '2020-01-01 08:00:00' WHERE id = ?",
                  old_item);
    enter_amount(old_item, "20");

    // A reset while the page was hidden: ids start again.
    database.db().reset_database({.base_currency_code = "EUR"});
    const Id new_item = item(ITEM_EXPENSE, "Заплати", 9000, 6);
    ASSERT_EQ(new_item, old_item);
    page().refresh();

    EXPECT_TRUE(page().ticked().empty());
    EXPECT_EQ(page().amounts().at(new_item), 9000);
}

TEST_F(SettlementsPageTest, AfterAPaymentFromTheSecondAccountTheFirstIsChosen) {
    account("Банка", ACCOUNT_BANK, 100000);
    const Id desk = account("Каса", ACCOUNT_CASH, 20000);
    const Id rent = item(ITEM_EXPENSE, "Наем", 5000, 4);
    const std::string bank_label = account_label("Банка", "1 000,00 EUR");
    const std::string desk_label = account_label("Каса", "200,00 EUR");
    EXPECT_EQ(interp.text({page().account_combo(), "cget", "-values"}),
              Obj::list({bank_label, desk_label}).str());
    EXPECT_EQ(page().account_variable().get(), bank_label);
    EXPECT_EQ(page().method_variable().get(), "Банков път");

    page().account_variable().set(desk_label);
    page().method_variable().set("В брой");
    page().refresh();  // unchanged labels stay chosen
    EXPECT_EQ(page().account_variable().get(), desk_label);
    EXPECT_EQ(page().method_variable().get(), "В брой");

    click(rent, "#1");
    settle(true);

    const TransactionView payment = database.db().list_transactions().front();
    EXPECT_EQ(payment.account_id, desk);
    EXPECT_EQ(payment.payment_method_id, method_id("В брой"));
    EXPECT_EQ(page().account_variable().get(), bank_label) << "the desk's label now shows 150,00";
    EXPECT_EQ(page().method_variable().get(), "В брой");
}

// ---- what is listed ----

TEST_F(SettlementsPageTest, EachPageListsItsOwnOpenItems) {
    const Id bank = account("Банка", ACCOUNT_BANK, 0);
    std::filesystem::remove("/tmp/krestal-settlements-pwned");
    const Id partly_sale = item(ITEM_SALE, "Клиент", 20000, 3);
    pay_elsewhere(true, bank, partly_sale, 5000);
    item(ITEM_SALE, HOSTILE, 12345, -2, "Ф-7");
    const Id paid_sale = item(ITEM_SALE, "Платил", 100, 1);
    pay_elsewhere(true, bank, paid_sale, 100);
    item(ITEM_EXPENSE, "Наем", 5000, 2);
    item(ITEM_PURCHASE, "Доставчик", 3000, 2, "Д-1");
    item(ITEM_PURCHASE, "Стар", 700, -4);

    struct Case {
        bool incoming;
        std::vector<Row> rows;
    };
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
        SettlementsPage& shown = page(tried.incoming);
        EXPECT_EQ(shown.incoming(), tried.incoming);
        EXPECT_EQ(interp.text({shown.action_button(), "cget", "-text"}), tried.action);
        EXPECT_EQ(interp.text({shown.action_button(), "cget", "-style"}), "Accent.TButton");
        EXPECT_EQ(interp.text({shown.toggle_button(), "cget", "-style"}), "Secondary.TButton");
        EXPECT_EQ(shown.date_variable().get(), today);
        EXPECT_EQ(shown.account_variable().get(), "") << "no account exists";
        for (const auto& [combo, width] :
             {std::pair{shown.account_combo(), "28"}, std::pair{shown.method_combo(), "20"}}) {
            EXPECT_EQ(interp.text({combo, "cget", "-state"}), "readonly");
            EXPECT_EQ(interp.text({combo, "cget", "-width"}), width);
        }
    }

    const std::string tree = page().tree();
    struct Column {
        const char* key;
        const char* heading;
        const char* width;
        const char* anchor;
    };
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
    ASSERT_EQ(keys.size(), std::size(columns));
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const Column& column = columns[index];
        SCOPED_TRACE(column.key);
        EXPECT_EQ(keys[index], column.key);
        EXPECT_EQ(interp.text({tree, "heading", column.key, "-text"}), column.heading);
        EXPECT_EQ(interp.text({tree, "column", column.key, "-width"}), column.width);
        EXPECT_EQ(interp.text({tree, "column", column.key, "-anchor"}), column.anchor);
    }
    EXPECT_EQ(interp.text({tree, "cget", "-height"}), "12");
}

}  // namespace
}  // namespace krestal
