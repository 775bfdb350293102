/*
 * Exercises adding, updating and cancelling cash items by running the database operations against
 * a test database. The usual path builds an input with purchase, sale or expense, stores it, and
 * reads it back through view, which gives the paid and remaining sums, status and display name
 * along with the entered fields. For a refusal, message_of yields the text of the expected error
 * type, and row counts then show whether anything was left behind. Direct SQL through the fixture
 * prepares states or reads columns such as a counterparty's roles. Those counts and the statements
 * without a WHERE rely on each test starting with no items and no counterparties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/cash_items_fixture.h"
#include "support/failure_message.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

// The fixture's helpers, by their own names.
using namespace testing;

// ---- Amounts and VAT ----

TEST_F(CashItems, PurchaseIsStoredWithGrossFromNetAndItsView) {
    // At 2000 basis points a net of 10000 carries 2000 of VAT, hence 12000 as gross. The original
    // and base amounts equal the gross, not the net, because the item is in the base currency at
    // rate 1. With nothing allocated, the whole gross remains to be paid.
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
    // Reading the rate through the view could hide a numeric value converted to a string, so
    // SQLite is asked for the storage class. The comparison yields 1 for the single row.
    EXPECT_EQ(fixture.scalar("SELECT typeof(exchange_rate_to_base) = 'text' FROM cash_items"), 1);
}

TEST_F(CashItems, GrossFollowsTheChosenRateRoundingHalvesAwayFromZero) {
    struct Case {
        Minor net;
        Id vat_rate;
        Minor gross;
    };
    // 1001 at 20% gives 200.2 of VAT, rounded down to 200. 50 at 9% gives exactly 4.5, which
    // becomes 5; rounding halves to even would give 54 as gross. 5 at 9% gives 0.45, so no VAT is
    // added at all.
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
    // A given gross wins over the net, as 100 and 7000 store 7000; without a gross the net is
    // taken. The chosen amount then fills the net, gross and original fields alike.
    const std::vector<Case> cases = {
        {5000, 5000, 5000}, {5000, std::nullopt, 5000}, {100, 7000, 7000}};
    for (const Case& c : cases) {
        CashItemInput input = expense("Наем", c.net);
        input.gross_amount_minor = c.gross;
        // A rate is passed on purpose: if it were applied, 5000 would become 6000. It must be
        // dropped, leaving the rate id, label and basis points empty.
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
    // The due day itself still counts as in time; an unpaid item becomes overdue only on the day
    // after.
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
    // Text made only of spaces or tabs is empty after trimming and must come back as no value, not
    // as an empty string.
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
    // A counterparty of blanks counts as absent, so the third case falls through to the
    // description. When both are missing or blank, the dash keeps the display name from being
    // empty.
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

TEST_F(CashItems, CounterpartyReuseIgnoresLetterCaseAndAddsRoleBits) {
    const Id first = db().add_cash_item(purchase("Acme Ltd", 100));
    const Id counterparty = *view(first).counterparty_id;

    // The match ignores case, and the existing row keeps its first spelling. Its roles are a bit
    // set: the purchase gave 1, the sale adds 2 and the expense below adds 4, so they grow from 1
    // to 3 to 7 and no earlier role is lost.
    const Id second = db().add_cash_item(sale("ACME LTD", 100));
    EXPECT_EQ(view(second).counterparty_id, counterparty);
    EXPECT_EQ(view(second).counterparty_name, "Acme Ltd");
    EXPECT_EQ(fixture.scalar("SELECT roles FROM counterparties WHERE id = ?", counterparty), 1 | 2);

    CashItemInput named_expense = expense(std::nullopt, 100);
    named_expense.counterparty_name = "acme ltd";
    EXPECT_EQ(view(db().add_cash_item(named_expense)).counterparty_id, counterparty);
    EXPECT_EQ(fixture.scalar("SELECT roles FROM counterparties WHERE id = ?", counterparty),
              1 | 2 | 4);

    // SQLite's built-in NOCASE and lower() fold only ASCII letters, so a lookup resting on them
    // alone would create a second row here. The final count of 2 is one Latin and one Cyrillic
    // name.
    const Id cyrillic = db().add_cash_item(purchase("Фирма", 100));
    const Id cyrillic_upper = db().add_cash_item(purchase("ФИРМА", 100));
    EXPECT_EQ(view(cyrillic).counterparty_id, view(cyrillic_upper).counterparty_id)
        << "Cyrillic letters fold as Latin ones do";
    EXPECT_EQ(counterparty_count(), 2);
}

TEST_F(CashItems, InactiveCounterpartyIsReusedNotDuplicated) {
    const Id first = db().add_cash_item(purchase("Стар доставчик", 100));
    // The lookup must not filter on is_active. If it did, the second purchase would insert another
    // row under the same name.
    fixture.exec("UPDATE counterparties SET is_active = 0");
    const Id second = db().add_cash_item(purchase("Стар доставчик", 200));
    EXPECT_EQ(view(second).counterparty_id, view(first).counterparty_id);
    EXPECT_EQ(counterparty_count(), 1);
}

TEST_F(CashItems, EmptyNameGivesNoCounterpartyWithoutTouchingTheDatabase) {
    // The helper is called directly because a sale with a blank name is refused by add_cash_item,
    // which would hide what the helper returns for it.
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
    // Inputs with two faults pin the order of the checks: whichever message comes out belongs to
    // the check that runs first. Here the counterparty wins over the rate, and in the next input
    // the rate wins over the zero amount.
    CashItemInput blank_counterparty_and_bad_vat = sale("   ", 100, 99);
    CashItemInput zero_net_and_bad_vat = purchase("Някой", 0, std::nullopt);
    CashItemInput zero_purchase = purchase("Някой", 0);
    CashItemInput zero_expense = expense("Нищо", 0);
    CashItemInput negative_expense = expense("Минус", 100);
    // The net of 100 is valid by itself, so the refusal shows that an expense is judged by its
    // gross when one is given.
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
    // Counted once after the loop, which is enough: a row written by any of the refused inputs
    // would still be there.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items"), 0);
    EXPECT_EQ(counterparty_count(), 0);
}

TEST_F(CashItems, RefusedVatRateLeavesNoCounterpartyBehind) {
    // Makes VAT_9 a rate that exists but may not be chosen. The loop thus covers three kinds of
    // bad rate: none, inactive and unknown.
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
    // Only the first purchase may have left traces: one counterparty, the supplier bit 1 without
    // the customer bit 2, and one item whose gross is 100 plus 20%.
    EXPECT_EQ(counterparty_count(), 1);
    EXPECT_EQ(fixture.scalar("SELECT roles FROM counterparties"), 1);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items"), 1);
    EXPECT_EQ(view(existing).gross_amount_minor, 120);
}

TEST_F(CashItems, AddWithoutBaseCurrencyIsAStateErrorAndWritesNothing) {
    // A separate database is needed because the fixture's own has a base currency. The purchase is
    // otherwise valid, so the currency is the only reason to refuse it, and the supplier must not
    // have been inserted by then.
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
    // Numbers are trimmed before they are stored, so the padded one collides with INV-1. Only the
    // start of SQLite's message is compared, since the column names follow it.
    padded.document_number = "  INV-1 ";
    const std::string message = message_of<ConstraintError>([&] { db().add_cash_item(padded); });
    EXPECT_EQ(message.rfind("UNIQUE constraint failed", 0), 0u) << message;

    // The same number and counterparty are accepted under another item type, so uniqueness is per
    // type.
    CashItemInput other_type = sale("Доставчик", 100);
    other_type.document_number = "INV-1";
    EXPECT_NO_THROW(db().add_cash_item(other_type));

    // Expenses that name no counterparty may repeat a number, even when the two inputs are
    // identical.
    CashItemInput no_counterparty = expense("Такса", 100);
    no_counterparty.document_number = "INV-1";
    EXPECT_NO_THROW(db().add_cash_item(no_counterparty));
    EXPECT_NO_THROW(db().add_cash_item(no_counterparty));

    // Cancelling releases the number, so the very invoice that would have clashed a moment ago can
    // be entered again. The cancel has to come before this add.
    db().cancel_cash_item(first);
    EXPECT_NO_THROW(db().add_cash_item(invoice));
}

TEST_F(CashItems, UnknownCategoryIsAConstraintError) {
    CashItemInput input = expense("Такса", 100);
    // SQLite leaves foreign keys unenforced unless a connection turns them on, so this also shows
    // that the connection used for adding does so.
    input.category_id = 999;
    EXPECT_EQ(message_of<ConstraintError>([&] { db().add_cash_item(input); }),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items"), 0);
}

// ---- Update ----

TEST_F(CashItems, UpdateAcceptsExactlyThePaidAmountButNotLess) {
    // Without VAT the net equals the gross, which lets the amounts below be compared directly with
    // the 6000 paid. 5999 is one minor unit short and is refused.
    const Id id = db().add_cash_item(purchase("Доставчик", 12000, VAT_NONE));
    allocate(id, 6000);
    EXPECT_EQ(view(id).status, "Частично платена");

    EXPECT_EQ(message_of<ValidationError>(
                  [&] { db().update_cash_item(id, purchase("Доставчик", 5999, VAT_NONE)); }),
              "Новата сума не може да е по-малка от вече платената сума.");
    EXPECT_EQ(view(id).gross_amount_minor, 12000);

    // The net of 5000 is below the 6000 already paid, yet the update passes because the limit
    // applies to the gross: 5000 plus 20% is exactly 6000. That leaves 0 to pay and turns the
    // status to paid.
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
    // Old timestamps make a change to updated_at visible even when the test runs within one
    // second. Currency 2 is set by SQL to differ from the base currency that adding assigns, so an
    // update that reset it would show.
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
    // The item had no counterparty when it was added; the update creates one, and it gets only the
    // expense bit.
    EXPECT_EQ(fixture.scalar("SELECT roles FROM counterparties"), 4);
}

TEST_F(CashItems, UpdateRefusals) {
    const Id id = db().add_cash_item(purchase("Доставчик", 1000));
    // Only one item exists, so an id 100 higher cannot match a row.
    EXPECT_EQ(message_of<ValidationError>(
                  [&] { db().update_cash_item(id + 100, purchase("Доставчик", 1000)); }),
              "Записът не е намерен.");
    EXPECT_EQ(message_of<ValidationError>([&] { db().update_cash_item(id, purchase(" ", 1000)); }),
              "Контрагентът е задължителен.");
    EXPECT_EQ(message_of<ValidationError>(
                  [&] { db().update_cash_item(id, purchase("Нов", 1000, std::nullopt)); }),
              "Изберете валидна ставка за ДДС.");
    // The update refused for its missing rate named a new counterparty, which must not have been
    // stored; only the first supplier remains.
    EXPECT_EQ(counterparty_count(), 1);

    const Id other = db().add_cash_item(expense("Такса", 1000));
    // Zero is not tested by the operation itself: the table's rule refuses it.
    const std::string message =
        message_of<ConstraintError>([&] { db().update_cash_item(other, expense("Такса", 0)); });
    // Adding a zero amount gives a ValidationError with its own message, whereas here the error
    // comes from SQLite. The text is searched for anywhere in the message, and the old amount of
    // 1000 must survive.
    EXPECT_NE(message.find("CHECK constraint failed"), std::string::npos) << message;
    EXPECT_EQ(view(other).gross_amount_minor, 1000);
}

}  // namespace
}  // namespace krestal
