#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::message_of;
using testing::TestDatabase;

// Ids of the seeded VAT rates.
constexpr Id VAT_NONE = 1;
constexpr Id VAT_9 = 3;
constexpr Id VAT_20 = 4;
// A seeded purchase category ("Материали").
constexpr Id CATEGORY_MATERIALS = 1;

std::string due_in(int days) {
    return add_days(today_iso(), days);
}

CashItemInput purchase(const std::string& counterparty, Minor net,
                       std::optional<Id> vat_rate = VAT_20) {
    CashItemInput input;
    input.item_type = ITEM_PURCHASE;
    input.counterparty_name = counterparty;
    input.document_date = today_iso();
    input.net_amount_minor = net;
    input.vat_rate_id = vat_rate;
    input.due_date = due_in(10);
    return input;
}

CashItemInput sale(const std::string& counterparty, Minor net,
                   std::optional<Id> vat_rate = VAT_20) {
    CashItemInput input = purchase(counterparty, net, vat_rate);
    input.item_type = ITEM_SALE;
    return input;
}

CashItemInput expense(std::optional<std::string> description, Minor amount) {
    CashItemInput input;
    input.item_type = ITEM_EXPENSE;
    input.description = std::move(description);
    input.document_date = today_iso();
    input.net_amount_minor = amount;
    input.due_date = due_in(10);
    return input;
}

std::vector<Id> ids_of(const std::vector<CashItemView>& items) {
    std::vector<Id> ids;
    for (const CashItemView& item : items) ids.push_back(item.id);
    return ids;
}

class CashItems : public ::testing::Test {
  protected:
    CashItems() {
        fixture.exec(
            "INSERT INTO accounts (name, account_type, currency_id) VALUES ('Банка', 1, 1)");
    }

    Database& db() { return fixture.db(); }

    CashItemView view(Id item_id) {
        std::optional<CashItemView> item = db().get_cash_item(item_id);
        if (!item) throw std::runtime_error("no item " + std::to_string(item_id));
        return *item;
    }

    // Books a payment of `amount` on the account and allocates all of it to the item.
    void allocate(Id item_id, Minor amount) {
        fixture.exec(
            "INSERT INTO cash_transactions (transaction_date, account_id, direction, "
            "transaction_type, amount_minor, currency_id, base_amount_minor) "
            "VALUES (?1, 1, 2, 2, ?2, 1, ?2)",
            today_iso(), amount);
        fixture.exec(
            "INSERT INTO allocations (cash_transaction_id, cash_item_id, amount_minor) "
            "VALUES ((SELECT max(id) FROM cash_transactions), ?, ?)",
            item_id, amount);
    }

    long long counterparty_count() { return fixture.scalar("SELECT count(*) FROM counterparties"); }

    TestDatabase fixture;
};

// ---- Amounts and VAT ----

TEST_F(CashItems, PurchaseIsStoredWithGrossFromNetAndItsView) {
    const Id id = db().add_cash_item(purchase("Доставчик ООД", 10000));
    const CashItemView item = view(id);
    EXPECT_EQ(item.item_type, ITEM_PURCHASE);
    EXPECT_EQ(item.net_amount_minor, 10000);
    EXPECT_EQ(item.gross_amount_minor, 12000);
    EXPECT_EQ(item.original_amount_minor, 12000);
    EXPECT_EQ(item.base_amount_minor, 12000);
    EXPECT_EQ(item.vat_rate_id, VAT_20);
    EXPECT_EQ(item.vat_label, "20%");
    EXPECT_EQ(item.rate_basis_points, 2000);
    EXPECT_EQ(item.currency_id, 1);
    EXPECT_EQ(item.currency_code, "EUR");
    EXPECT_EQ(item.exchange_rate_to_base, "1");
    EXPECT_EQ(item.is_cancelled, 0);
    EXPECT_EQ(item.paid_minor, 0);
    EXPECT_EQ(item.remaining_minor, 12000);
    EXPECT_EQ(item.status, "Неплатена");
    EXPECT_EQ(item.counterparty_name, "Доставчик ООД");
    EXPECT_EQ(item.display_name, "Доставчик ООД");
    EXPECT_FALSE(item.created_at.empty());
    EXPECT_EQ(fixture.scalar("SELECT typeof(exchange_rate_to_base) = 'text' FROM cash_items"), 1);
}

TEST_F(CashItems, GrossFollowsTheChosenRateRoundingHalvesAwayFromZero) {
    struct Case {
        Minor net;
        Id vat_rate;
        Minor gross;
    };
    const std::vector<Case> cases = {
        {10000, VAT_20, 12000}, {1001, VAT_20, 1201},   {50, VAT_9, 55},
        {5, VAT_9, 5},          {7777, VAT_NONE, 7777},
    };
    for (const Case& c : cases) {
        const Id id =
            db().add_cash_item(sale("Клиент " + std::to_string(c.net), c.net, c.vat_rate));
        EXPECT_EQ(view(id).gross_amount_minor, c.gross) << c.net << " at rate id " << c.vat_rate;
        EXPECT_EQ(view(id).net_amount_minor, c.net);
    }
}

TEST_F(CashItems, OtherExpenseHasOneAmountAndNoVat) {
    struct Case {
        Minor net;
        std::optional<Minor> gross;
        Minor stored;
    };
    const std::vector<Case> cases = {
        {5000, 5000, 5000}, {5000, std::nullopt, 5000}, {100, 7000, 7000}};
    for (const Case& c : cases) {
        CashItemInput input = expense("Наем", c.net);
        input.gross_amount_minor = c.gross;
        input.vat_rate_id = VAT_20;
        const CashItemView item = view(db().add_cash_item(input));
        EXPECT_EQ(item.net_amount_minor, c.stored);
        EXPECT_EQ(item.gross_amount_minor, c.stored);
        EXPECT_EQ(item.original_amount_minor, c.stored);
        EXPECT_FALSE(item.vat_rate_id.has_value());
        EXPECT_FALSE(item.vat_label.has_value());
        EXPECT_FALSE(item.rate_basis_points.has_value());
    }
}

TEST_F(CashItems, StatusDependsOnTheDueDateAgainstToday) {
    struct Case {
        int due_offset;
        const char* status;
    };
    for (const Case& c :
         std::vector<Case>{{-1, "Просрочена"}, {0, "Неплатена"}, {1, "Неплатена"}}) {
        CashItemInput input = expense("Данък", 1000);
        input.due_date = due_in(c.due_offset);
        EXPECT_EQ(view(db().add_cash_item(input)).status, c.status) << c.due_offset;
    }
}

// ---- Texts and display name ----

TEST_F(CashItems, TextsAreTrimmedAndEmptyOnesStoredAsNull) {
    CashItemInput input = purchase("  Доставчик  ", 100);
    input.description = "  Материали за обект  ";
    input.document_number = "   ";
    input.notes = "\t";
    input.category_id = CATEGORY_MATERIALS;
    const CashItemView item = view(db().add_cash_item(input));
    EXPECT_EQ(item.counterparty_name, "Доставчик");
    EXPECT_EQ(item.description, "Материали за обект");
    EXPECT_FALSE(item.document_number.has_value());
    EXPECT_FALSE(item.notes.has_value());
    EXPECT_EQ(item.category_id, CATEGORY_MATERIALS);
    EXPECT_EQ(item.category_name, "Материали");
}

TEST_F(CashItems, DisplayNamePrefersCounterpartyThenDescriptionThenDash) {
    struct Case {
        std::optional<std::string> counterparty;
        std::optional<std::string> description;
        const char* display_name;
    };
    const std::vector<Case> cases = {
        {"НАП", "Данък печалба", "НАП"},
        {std::nullopt, "Заплати за май", "Заплати за май"},
        {"   ", "Заплати за юни", "Заплати за юни"},
        {std::nullopt, std::nullopt, "—"},
        {std::nullopt, "  ", "—"},
    };
    for (const Case& c : cases) {
        CashItemInput input = expense(c.description, 1000);
        input.counterparty_name = c.counterparty;
        EXPECT_EQ(view(db().add_cash_item(input)).display_name, c.display_name);
    }
}

// ---- Counterparties created on the fly ----

TEST_F(CashItems, CounterpartyReuseIgnoresLatinCaseOnlyAndAddsRoleBits) {
    const Id first = db().add_cash_item(purchase("Acme Ltd", 100));
    const Id counterparty = *view(first).counterparty_id;

    const Id second = db().add_cash_item(sale("ACME LTD", 100));
    EXPECT_EQ(view(second).counterparty_id, counterparty);
    EXPECT_EQ(view(second).counterparty_name, "Acme Ltd");
    EXPECT_EQ(fixture.scalar("SELECT roles FROM counterparties WHERE id = ?", counterparty), 1 | 2);

    CashItemInput named_expense = expense(std::nullopt, 100);
    named_expense.counterparty_name = "acme ltd";
    EXPECT_EQ(view(db().add_cash_item(named_expense)).counterparty_id, counterparty);
    EXPECT_EQ(fixture.scalar("SELECT roles FROM counterparties WHERE id = ?", counterparty),
              1 | 2 | 4);

    const Id cyrillic = db().add_cash_item(purchase("Фирма", 100));
    const Id cyrillic_upper = db().add_cash_item(purchase("ФИРМА", 100));
    EXPECT_NE(view(cyrillic).counterparty_id, view(cyrillic_upper).counterparty_id);
    EXPECT_EQ(counterparty_count(), 3);
}

TEST_F(CashItems, InactiveCounterpartyIsReusedNotDuplicated) {
    const Id first = db().add_cash_item(purchase("Стар доставчик", 100));
    fixture.exec("UPDATE counterparties SET is_active = 0");
    const Id second = db().add_cash_item(purchase("Стар доставчик", 200));
    EXPECT_EQ(view(second).counterparty_id, view(first).counterparty_id);
    EXPECT_EQ(counterparty_count(), 1);
}

TEST_F(CashItems, EmptyNameGivesNoCounterpartyWithoutTouchingTheDatabase) {
    auto connection = db().connect();
    for (const std::optional<std::string>& name :
         {std::optional<std::string>{}, std::optional<std::string>{""},
          std::optional<std::string>{" \t "}}) {
        EXPECT_FALSE(Database::_ensure_counterparty(connection.handle(), name, ITEM_SALE));
    }
    EXPECT_EQ(connection->execAndGet("SELECT count(*) FROM counterparties").getInt64(), 0);
}

// ---- Refusals of add ----

TEST_F(CashItems, AddRefusesInvalidInputWithItsMessage) {
    CashItemInput missing_counterparty = purchase("", 100);
    CashItemInput blank_counterparty_and_bad_vat = sale("   ", 100, 99);
    CashItemInput zero_net_and_bad_vat = purchase("Някой", 0, std::nullopt);
    CashItemInput zero_purchase = purchase("Някой", 0);
    CashItemInput zero_expense = expense("Нищо", 0);
    CashItemInput negative_expense = expense("Минус", 100);
    negative_expense.gross_amount_minor = -5;
    CashItemInput wrong_type = expense("Нищо", 100);
    wrong_type.item_type = ItemType{4};

    struct Case {
        const char* name;
        CashItemInput input;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"type", wrong_type, "Невалиден вид позиция."},
        {"no counterparty", missing_counterparty, "Контрагентът е задължителен."},
        {"counterparty before VAT", blank_counterparty_and_bad_vat, "Контрагентът е задължителен."},
        {"VAT before amount", zero_net_and_bad_vat, "Изберете валидна ставка за ДДС."},
        {"zero purchase", zero_purchase, "Сумата трябва да бъде по-голяма от нула."},
        {"zero expense", zero_expense, "Сумата трябва да бъде по-голяма от нула."},
        {"negative expense", negative_expense, "Сумата трябва да бъде по-голяма от нула."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of<ValidationError>([&] { db().add_cash_item(c.input); }), c.message)
            << c.name;
    }
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items"), 0);
    EXPECT_EQ(counterparty_count(), 0);
}

TEST_F(CashItems, RefusedVatRateLeavesNoCounterpartyBehind) {
    fixture.exec("UPDATE vat_rates SET is_active = 0 WHERE id = ?", VAT_9);
    const Id existing = db().add_cash_item(purchase("Доставчик", 100));
    for (std::optional<Id> vat_rate :
         {std::optional<Id>{}, std::optional<Id>{VAT_9}, std::optional<Id>{99}}) {
        EXPECT_EQ(message_of<ValidationError>(
                      [&] { db().add_cash_item(purchase("Нов доставчик", 100, vat_rate)); }),
                  "Изберете валидна ставка за ДДС.");
        // A refused sale must not give the existing supplier the customer role either.
        EXPECT_EQ(message_of<ValidationError>(
                      [&] { db().add_cash_item(sale("Доставчик", 100, vat_rate)); }),
                  "Изберете валидна ставка за ДДС.");
    }
    EXPECT_EQ(counterparty_count(), 1);
    EXPECT_EQ(fixture.scalar("SELECT roles FROM counterparties"), 1);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items"), 1);
    EXPECT_EQ(view(existing).gross_amount_minor, 120);
}

TEST_F(CashItems, AddWithoutBaseCurrencyIsAStateErrorAndWritesNothing) {
    TestDatabase no_currency("");
    EXPECT_EQ(
        message_of<StateError>([&] { no_currency.db().add_cash_item(purchase("Доставчик", 100)); }),
        "Основната валута не е настроена.");
    EXPECT_EQ(no_currency.scalar("SELECT count(*) FROM counterparties"), 0);
    // The item type is checked before anything is read.
    CashItemInput wrong_type = expense("Нищо", 100);
    wrong_type.item_type = ItemType{0};
    EXPECT_EQ(message_of<ValidationError>([&] { no_currency.db().add_cash_item(wrong_type); }),
              "Невалиден вид позиция.");
}

TEST_F(CashItems, DuplicateDocumentNumberIsRefusedAmongOpenItemsOnly) {
    CashItemInput invoice = purchase("Доставчик", 100);
    invoice.document_number = "INV-1";
    const Id first = db().add_cash_item(invoice);

    CashItemInput padded = invoice;
    padded.document_number = "  INV-1 ";
    const std::string message = message_of<ConstraintError>([&] { db().add_cash_item(padded); });
    EXPECT_EQ(message.rfind("UNIQUE constraint failed", 0), 0u) << message;

    CashItemInput other_type = sale("Доставчик", 100);
    other_type.document_number = "INV-1";
    EXPECT_NO_THROW(db().add_cash_item(other_type));

    CashItemInput no_counterparty = expense("Такса", 100);
    no_counterparty.document_number = "INV-1";
    EXPECT_NO_THROW(db().add_cash_item(no_counterparty));
    EXPECT_NO_THROW(db().add_cash_item(no_counterparty));

    db().cancel_cash_item(first);
    EXPECT_NO_THROW(db().add_cash_item(invoice));
}

TEST_F(CashItems, UnknownCategoryIsAConstraintError) {
    CashItemInput input = expense("Такса", 100);
    input.category_id = 999;
    EXPECT_EQ(message_of<ConstraintError>([&] { db().add_cash_item(input); }),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items"), 0);
}

// ---- Update ----

TEST_F(CashItems, UpdateAcceptsExactlyThePaidAmountButNotLess) {
    const Id id = db().add_cash_item(purchase("Доставчик", 12000, VAT_NONE));
    allocate(id, 6000);
    EXPECT_EQ(view(id).status, "Частично платена");

    EXPECT_EQ(message_of<ValidationError>(
                  [&] { db().update_cash_item(id, purchase("Доставчик", 5999, VAT_NONE)); }),
              "Новата сума не може да е по-малка от вече платената сума.");
    EXPECT_EQ(view(id).gross_amount_minor, 12000);

    db().update_cash_item(id, purchase("Доставчик", 5000, VAT_20));
    const CashItemView item = view(id);
    EXPECT_EQ(item.gross_amount_minor, 6000);
    EXPECT_EQ(item.original_amount_minor, 6000);
    EXPECT_EQ(item.base_amount_minor, 6000);
    EXPECT_EQ(item.remaining_minor, 0);
    EXPECT_EQ(item.status, "Платена");
}

TEST_F(CashItems, UpdateRewritesTheFieldsButKeepsTypeCurrencyAndCancelFlag) {
    const Id id = db().add_cash_item(expense("Наем", 1000));
    fixture.exec(
        "UPDATE cash_items SET created_at = '2000-01-01 00:00:00', "
        "updated_at = '2000-01-01 00:00:00', currency_id = 2");

    CashItemInput changed = expense("  Наем офис  ", 1500);
    changed.counterparty_name = "Наемодател";
    changed.document_number = "Д-7";
    changed.document_date = due_in(-3);
    changed.due_date = due_in(20);
    changed.category_id = 15;
    changed.notes = " тримесечно ";
    db().update_cash_item(id, changed);

    const CashItemView item = view(id);
    EXPECT_EQ(item.item_type, ITEM_EXPENSE);
    EXPECT_EQ(item.currency_id, 2);
    EXPECT_EQ(item.currency_code, "USD");
    EXPECT_EQ(item.created_at, "2000-01-01 00:00:00");
    EXPECT_NE(item.updated_at, "2000-01-01 00:00:00");
    EXPECT_EQ(item.description, "Наем офис");
    EXPECT_EQ(item.counterparty_name, "Наемодател");
    EXPECT_EQ(item.document_number, "Д-7");
    EXPECT_EQ(item.document_date, due_in(-3));
    EXPECT_EQ(item.due_date, due_in(20));
    EXPECT_EQ(item.category_name, "Други разходи");
    EXPECT_EQ(item.notes, "тримесечно");
    EXPECT_EQ(item.gross_amount_minor, 1500);
    EXPECT_EQ(fixture.scalar("SELECT roles FROM counterparties"), 4);
}

TEST_F(CashItems, UpdateRefusals) {
    const Id id = db().add_cash_item(purchase("Доставчик", 1000));
    EXPECT_EQ(message_of<ValidationError>(
                  [&] { db().update_cash_item(id + 100, purchase("Доставчик", 1000)); }),
              "Записът не е намерен.");
    EXPECT_EQ(message_of<ValidationError>([&] { db().update_cash_item(id, purchase(" ", 1000)); }),
              "Контрагентът е задължителен.");
    EXPECT_EQ(message_of<ValidationError>(
                  [&] { db().update_cash_item(id, purchase("Нов", 1000, std::nullopt)); }),
              "Изберете валидна ставка за ДДС.");
    EXPECT_EQ(counterparty_count(), 1);

    const Id other = db().add_cash_item(expense("Такса", 1000));
    // Zero is not tested by the operation itself: the table's rule refuses it.
    const std::string message =
        message_of<ConstraintError>([&] { db().update_cash_item(other, expense("Такса", 0)); });
    EXPECT_NE(message.find("CHECK constraint failed"), std::string::npos) << message;
    EXPECT_EQ(view(other).gross_amount_minor, 1000);
}

// ---- Reads ----

TEST_F(CashItems, GetReturnsCancelledItemsAndNothingForUnknownIds) {
    const Id id = db().add_cash_item(expense("Такса", 1000));
    db().cancel_cash_item(id);
    EXPECT_EQ(view(id).status, "Анулирана");
    EXPECT_FALSE(db().get_cash_item(id + 1).has_value());
}

TEST_F(CashItems, PaidAmountSumsEveryAllocationOfTheItemOnly) {
    const Id item = db().add_cash_item(sale("Клиент", 10000, VAT_NONE));
    const Id neighbour = db().add_cash_item(sale("Клиент", 10000, VAT_NONE));
    allocate(item, 1000);
    allocate(item, 2500);
    allocate(neighbour, 700);

    const CashItemView single = view(item);
    EXPECT_EQ(single.paid_minor, 3500);
    EXPECT_EQ(single.remaining_minor, 6500);
    EXPECT_EQ(single.status, "Частично платена");

    const std::vector<CashItemView> listed = db().list_cash_items();
    ASSERT_EQ(listed.size(), 2u);
    const auto in_list = std::find_if(listed.begin(), listed.end(),
                                      [&](const CashItemView& v) { return v.id == item; });
    ASSERT_NE(in_list, listed.end());
    EXPECT_EQ(in_list->paid_minor, 3500);
    EXPECT_EQ(view(neighbour).paid_minor, 700);
}

TEST_F(CashItems, OverAllocatedItemIsPaidWithNothingRemainingAndNotOpen) {
    const Id id = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    allocate(id, 800);
    allocate(id, 700);
    const CashItemView item = view(id);
    EXPECT_EQ(item.paid_minor, 1500);
    EXPECT_EQ(item.remaining_minor, 0);
    EXPECT_EQ(item.status, "Платена");
    EXPECT_TRUE(db().list_open_items(true).empty());
}

// A list of a few items looks their paid amounts up one by one, a long list sums
// every allocation at once: both ways must give the same amounts.
TEST_F(CashItems, AFewItemsFoundBySearchAreAsPaidAsInTheWholeList) {
    for (int index = 0; index < 20; ++index) {
        const Id other =
            db().add_cash_item(sale("Клиент " + std::to_string(index), 10000, VAT_NONE));
        allocate(other, 100 + index);
    }
    const Id partly = db().add_cash_item(sale("Единствен ООД", 10000, VAT_NONE));
    allocate(partly, 1000);
    allocate(partly, 2500);
    const Id unpaid = db().add_cash_item(purchase("Единствен ООД", 5000, VAT_NONE));

    const std::vector<CashItemView> whole = db().list_cash_items();
    const std::vector<CashItemView> found = db().list_cash_items(std::nullopt, "Единствен");
    ASSERT_EQ(ids_of(found), (std::vector<Id>{unpaid, partly}));
    for (const CashItemView& item : found) {
        const auto listed = std::find_if(whole.begin(), whole.end(),
                                         [&](const CashItemView& v) { return v.id == item.id; });
        ASSERT_NE(listed, whole.end());
        EXPECT_EQ(item.paid_minor, listed->paid_minor);
        EXPECT_EQ(item.remaining_minor, listed->remaining_minor);
        EXPECT_EQ(item.status, listed->status);
    }
    EXPECT_EQ(found[1].paid_minor, 3500);
    EXPECT_EQ(found[0].paid_minor, 0);
}

TEST_F(CashItems, ListFiltersByTypeAndCancelledFlag) {
    const Id bought = db().add_cash_item(purchase("Доставчик", 100));
    const Id sold = db().add_cash_item(sale("Клиент", 100));
    const Id spent = db().add_cash_item(expense("Такса", 100));
    const Id cancelled = db().add_cash_item(expense("Отказана", 100));
    db().cancel_cash_item(cancelled);

    auto sorted_ids = [](std::vector<CashItemView> items) {
        std::vector<Id> ids = ids_of(items);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted_ids(db().list_cash_items()), (std::vector<Id>{bought, sold, spent}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(std::nullopt)), (std::vector<Id>{bought, sold, spent}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(ITEM_SALE)), (std::vector<Id>{sold}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(ITEM_EXPENSE)), (std::vector<Id>{spent}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(ITEM_EXPENSE, "", true)),
              (std::vector<Id>{spent, cancelled}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(std::nullopt, "", true)),
              (std::vector<Id>{bought, sold, spent, cancelled}));
}

TEST_F(CashItems, ListsOrderByDueDateWithOppositeTieBreaks) {
    CashItemInput later = purchase("Доставчик", 100);
    later.due_date = due_in(5);
    CashItemInput sooner = expense("Такса", 100);
    sooner.due_date = due_in(1);
    CashItemInput same_day_old = purchase("Доставчик", 200);
    same_day_old.due_date = due_in(3);
    CashItemInput same_day_new = expense("Заплата", 300);
    same_day_new.due_date = due_in(3);

    const Id later_id = db().add_cash_item(later);
    const Id old_id = db().add_cash_item(same_day_old);
    const Id new_id = db().add_cash_item(same_day_new);
    const Id sooner_id = db().add_cash_item(sooner);

    EXPECT_EQ(ids_of(db().list_cash_items()),
              (std::vector<Id>{sooner_id, new_id, old_id, later_id}));
    EXPECT_EQ(ids_of(db().list_open_items(false)),
              (std::vector<Id>{sooner_id, old_id, new_id, later_id}));
}

TEST_F(CashItems, OpenItemsFollowTheDirectionAndLeaveOutSettledAndCancelled) {
    const Id open_sale = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id partly_paid_sale = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id paid_sale = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id cancelled_sale = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id open_purchase = db().add_cash_item(purchase("Доставчик", 1000, VAT_NONE));
    const Id open_expense = db().add_cash_item(expense("Такса", 1000));
    allocate(partly_paid_sale, 400);
    allocate(paid_sale, 1000);
    db().cancel_cash_item(cancelled_sale);

    const std::vector<CashItemView> incoming = db().list_open_items(true);
    EXPECT_EQ(ids_of(incoming), (std::vector<Id>{open_sale, partly_paid_sale}));
    EXPECT_EQ(incoming[1].remaining_minor, 600);
    EXPECT_EQ(ids_of(db().list_open_items(false)), (std::vector<Id>{open_purchase, open_expense}));
}

// ---- Search ----

class CashItemSearch : public CashItems {
  protected:
    CashItemSearch() {
        CashItemInput acme = purchase("Acme Ltd", 100);
        acme.document_number = "INV-2019";
        acme.category_id = CATEGORY_MATERIALS;
        acme_id = db().add_cash_item(acme);
        firm_id = db().add_cash_item(sale("Фирма Изток", 100));
        CashItemInput fee = expense("Такса 20 лв", 12000);
        fee.notes = "Acme бележка";
        fee_id = db().add_cash_item(fee);
        hidden_id = db().add_cash_item(expense("Анулирана Acme", 100));
        db().cancel_cash_item(hidden_id);
    }

    std::vector<Id> found(std::string_view search, bool include_cancelled = false) {
        std::vector<Id> ids = ids_of(db().list_cash_items(std::nullopt, search, include_cancelled));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Id acme_id = 0;
    Id firm_id = 0;
    Id fee_id = 0;
    Id hidden_id = 0;
};

TEST_F(CashItemSearch, MatchesNamesDescriptionDocumentAndCategory) {
    struct Case {
        const char* search;
        std::vector<Id> ids;
    };
    const std::vector<Case> cases = {
        {"", {acme_id, firm_id, fee_id}},
        {"   ", {acme_id, firm_id, fee_id}},
        {"  acme LTD ", {acme_id}},  // Latin letters fold
        {"Фирма", {firm_id}},
        {"фирма", {}},            // Cyrillic letters do not
        {"inv-2019", {acme_id}},  // document number
        {"материали", {}},        // category name, Cyrillic case kept
        {"Материали", {acme_id}},
        {"такса", {}},
        {"Такса", {fee_id}},         // description
        {"20%", {acme_id, fee_id}},  // % is a wildcard: INV-2019 and "20 лв"
        {"I_V", {acme_id}},          // _ is one character
        {"12000", {}},               // amounts are not searched
        {"бележка", {}},             // nor are notes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found(c.search), c.ids) << '"' << c.search << '"';
    }
}

TEST_F(CashItemSearch, CombinesWithTypeAndCancelledFilters) {
    EXPECT_EQ(found("Acme", true), (std::vector<Id>{acme_id, hidden_id}));
    EXPECT_EQ(ids_of(db().list_cash_items(ITEM_SALE, "Acme")), std::vector<Id>{});
    EXPECT_EQ(ids_of(db().list_cash_items(ITEM_EXPENSE, "Acme", true)), std::vector<Id>{hidden_id});
}

// ---- Cancel ----

TEST_F(CashItems, CancelRefusesItemsWithPaymentsAndIgnoresUnknownIds) {
    const Id paid = db().add_cash_item(purchase("Доставчик", 1000));
    allocate(paid, 1);
    EXPECT_EQ(message_of<ValidationError>([&] { db().cancel_cash_item(paid); }),
              "Запис с плащания не може да бъде анулиран.");
    EXPECT_EQ(view(paid).is_cancelled, 0);

    const long long items_before = fixture.scalar("SELECT count(*) FROM cash_items");
    EXPECT_NO_THROW(db().cancel_cash_item(paid + 100));
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items"), items_before);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items WHERE is_cancelled = 1"), 0);
}

TEST_F(CashItems, CancelMarksTheItemAndRenewsUpdatedAtEachTime) {
    const Id id = db().add_cash_item(expense("Такса", 1000));
    fixture.exec("UPDATE cash_items SET updated_at = '2000-01-01 00:00:00'");
    db().cancel_cash_item(id);
    CashItemView item = view(id);
    EXPECT_EQ(item.is_cancelled, 1);
    EXPECT_EQ(item.status, "Анулирана");
    EXPECT_NE(item.updated_at, "2000-01-01 00:00:00");

    fixture.exec("UPDATE cash_items SET updated_at = '2000-01-01 00:00:00'");
    db().cancel_cash_item(id);
    item = view(id);
    EXPECT_EQ(item.is_cancelled, 1);
    EXPECT_NE(item.updated_at, "2000-01-01 00:00:00");
}

}  // namespace
}  // namespace krestal
