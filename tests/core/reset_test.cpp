/*
 * Checks that resetting a database in use empties it, sets the new base currency and numbers rows
 * from 1 again, with categories and counterparties kept or dropped as asked. The fixture fills the
 * tables anew for each test; the test then resets and reads the result through the database's
 * methods or by direct SQL. A refused currency code must leave the data as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

// A database in use: a supplier and a category of the user's, items, bookings of
// every kind, two accounts, an exchange rate and an active BGN row.
class ResetTest : public ::testing::Test {
  protected:
    ResetTest() {
        Database& db = fixture_.db();
        // Comes on top of the 15 seeded categories, which is where the counts of 15, 16 and 17 in
        // the tests come from.
        user_category_ = db.save_category("Наем", ITEM_PURCHASE);
        Id bank = db.save_account("Банка", ACCOUNT_BANK);
        Id cash = db.save_account("Каса", ACCOUNT_CASH);
        CashItemInput input;
        input.item_type = ITEM_PURCHASE;
        input.counterparty_name = "Доставчик ООД";
        input.document_date = db.today();
        input.net_amount_minor = 5000;
        input.vat_rate_id = 4;
        input.due_date = db.today();
        input.category_id = user_category_;
        Id item = db.add_cash_item(input);
        // The item was given a supplier's name, not an id, so the id is read back from the saved
        // item. Both dereferences rely on that item having just been added with a counterparty.
        supplier_ = *db.get_cash_item(item)->counterparty_id;
        db.create_adjustment(AdjustmentRequest{db.today(), bank, 90000, true, "", false});
        // Settles 1000 of the item, which gives allocations a row for the reset to remove.
        db.create_settlement(SettlementRequest{false, db.today(), bank, 1, {{item, 1000}}, ""});
        db.create_transfer(TransferRequest{db.today(), bank, cash, 2000, ""});
        fixture_.exec(
            "INSERT INTO exchange_rates (currency_id, rate_date, rate_to_base) "
            "VALUES (2, '2025-01-02', '1.08')");
        // Leaves is_active to the column's default, which the test with refused codes relies on
        // being 1.
        fixture_.exec("INSERT INTO currencies (code, name) VALUES ('BGN', 'Лев')");
        // A monthly rent from the same supplier, one occurrence booked, one skipped.
        RecurringInput rent;
        rent.item_type = ITEM_PURCHASE;
        rent.counterparty_name = "Доставчик ООД";
        rent.description = "Наем";
        rent.category_id = user_category_;
        rent.net_amount_minor = 5000;
        rent.vat_rate_id = 4;
        rent.first_date = "2026-01-01";
        const Id recurring = db.save_recurring(rent);
        // The input is reused, so supplier, category, amount and dates stay those of the first
        // item.
        input.description = "Наем — януари 2026";
        input.document_number = "Н-1";
        db.book_occurrence(recurring, "2026-01-01", input);
        db.skip_occurrence(recurring, "2026-02-01");
        // A bank statement's line booked as a correction.
        StatementBooking line;
        line.account_id = bank;
        line.line_key = "ref:1";
        line.booking_date = db.today();
        line.incoming = true;
        line.amount_minor = 300;
        line.kind = StatementBookingKind::correction;
        line.correction = AdjustmentRequest{db.today(), bank, 300, true, "лихва", false};
        db.book_statement_line(line);
    }

    Database& db() { return fixture_.db(); }
    // Both flags default to false, so a test names only what it keeps. Their order is that of
    // ResetOptions: categories, then counterparties.
    static ResetOptions reset_to(std::string code, bool keep_categories = false,
                                 bool keep_counterparties = false) {
        return ResetOptions{std::move(code), keep_categories, keep_counterparties};
    }

    TestDatabase fixture_;
    Id user_category_ = 0;
    Id supplier_ = 0;
};

TEST_F(ResetTest, KeepingBothLeavesNamesAndEmptiesEverythingElse) {
    db().reset_database(reset_to("USD", true, true));

    ASSERT_TRUE(db().base_currency().has_value());
    EXPECT_EQ(db().base_currency()->code, "USD");
    for (const char* table :
         {"allocations", "cash_transactions", "cash_items", "accounts", "exchange_rates",
          "recurring_items", "recurring_occurrences", "statement_lines"}) {
        EXPECT_EQ(fixture_.row_count(table), 0) << table;
    }
    // The row that stays is the base currency, stored as base_currency_id.
    EXPECT_EQ(fixture_.row_count("settings"), 1);
    auto counterparties = db().list_counterparties();
    ASSERT_EQ(counterparties.size(), 1u);
    EXPECT_EQ(counterparties[0].id, supplier_);
    EXPECT_EQ(counterparties[0].name, "Доставчик ООД");
    EXPECT_EQ(counterparties[0].roles, 1);
    EXPECT_EQ(fixture_.row_count("categories"), 16);
    EXPECT_EQ(fixture_.scalar("SELECT id FROM categories WHERE name = 'Наем'"), user_category_);
    // BGN was active before; the reset keeps the row but switches it off.
    EXPECT_EQ(fixture_.scalar("SELECT is_active FROM currencies WHERE code = 'BGN'"), 0);
}

TEST_F(ResetTest, KeepingNeitherLeavesOnlyTheSeededCategoriesNumberedAfresh) {
    db().reset_database(reset_to("EUR"));

    EXPECT_EQ(db().base_currency()->code, "EUR");
    EXPECT_TRUE(db().list_counterparties(false).empty());
    EXPECT_EQ(fixture_.row_count("categories"), 15);
    EXPECT_EQ(fixture_.scalar("SELECT min(id) FROM categories"), 1);
    // Fifteen ids from 1 to 15 leave no room for a gap, so the seeded categories were numbered
    // anew.
    EXPECT_EQ(fixture_.scalar("SELECT max(id) FROM categories"), 15);
    std::vector<std::string> purchase_categories;
    for (const Category& category : db().list_categories(ITEM_PURCHASE, false)) {
        purchase_categories.push_back(category.name);
    }
    EXPECT_EQ(purchase_categories.size(), 5u);
    EXPECT_EQ(std::count(purchase_categories.begin(), purchase_categories.end(), "Наем"), 0);
    // A new counterparty is numbered from 1 again.
    EXPECT_EQ(db().save_counterparty("Нов клиент"), 1);
}

TEST_F(ResetTest, EveryResetRenumbersReferenceDataAndNewRowsFromOne) {
    // The second reset meets the account, item and payment made in the first round, so their ids
    // can be 1 again only if the numbering restarts when the tables are emptied. It also keeps
    // categories and counterparties, which must make no difference to the other tables.
    const std::vector<ResetOptions> variants = {
        reset_to("EUR"),
        reset_to("GBP", true, true),
    };
    for (const ResetOptions& options : variants) {
        SCOPED_TRACE(options.base_currency_code);
        db().reset_database(options);

        std::vector<std::pair<Id, std::string>> vat_rates;
        for (const VatRate& rate : db().list_vat_rates(false))
            vat_rates.emplace_back(rate.id, rate.label);
        EXPECT_EQ(vat_rates, (std::vector<std::pair<Id, std::string>>{
                                 {1, "Без ДДС"}, {2, "0%"}, {3, "9%"}, {4, "20%"}}));
        std::vector<std::pair<Id, std::string>> methods;
        for (const PaymentMethod& method : db().list_payment_methods(false))
            methods.emplace_back(method.id, method.name);
        EXPECT_EQ(methods, (std::vector<std::pair<Id, std::string>>{
                               {1, "Банков път"}, {2, "В брой"}, {3, "С карта"}}));

        Id account = db().save_account("Нова сметка", ACCOUNT_BANK);
        EXPECT_EQ(account, 1);
        CashItemInput tax;
        tax.item_type = ITEM_EXPENSE;
        tax.description = "Данък";
        tax.document_date = db().today();
        tax.net_amount_minor = 100;
        tax.due_date = db().today();
        Id item = db().add_cash_item(tax);
        EXPECT_EQ(item, 1);
        Id payment = db().create_settlement(
            SettlementRequest{false, db().today(), account, std::nullopt, {{item, 100}}, ""});
        EXPECT_EQ(payment, 1);
        EXPECT_EQ(fixture_.scalar("SELECT id FROM allocations"), 1);
    }
}

TEST_F(ResetTest, CodeIsMatchedWithoutRegardToLatinCase) {
    db().reset_database(reset_to("usd"));
    EXPECT_EQ(db().base_currency()->code, "USD");
    // The setting holds the currency's id as text, not its code.
    EXPECT_EQ(db().get_setting("base_currency_id"),
              std::to_string(fixture_.scalar("SELECT id FROM currencies WHERE code = 'USD'")));
}

TEST_F(ResetTest, CodeOfNoActiveCurrencyChangesNothing) {
    // Makes GBP a code that exists but is switched off, to be refused like the empty and the
    // unknown one.
    fixture_.exec("UPDATE currencies SET is_active = 0 WHERE code = 'GBP'");
    const std::vector<std::string> tables = {
        "allocations",    "cash_transactions", "cash_items", "accounts",        "exchange_rates",
        "counterparties", "categories",        "vat_rates",  "payment_methods", "settings"};
    // Counted after the change to GBP and before the attempts, so a difference can come only from
    // a refused reset.
    std::vector<long long> before;
    for (const std::string& table : tables) before.push_back(fixture_.row_count(table));

    for (const char* code : {"", "XYZ", "GBP"}) {
        try {
            db().reset_database(reset_to(code));
            // Not fatal, so the remaining codes are still tried and the counts compared.
            ADD_FAILURE() << "'" << code << "' was accepted";
        } catch (const ValidationError& error) {
            EXPECT_STREQ(error.what(), "Изберете валидна основна валута.") << code;
        }
    }

    for (std::size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(fixture_.row_count(tables[i]), before[i]) << tables[i];
    EXPECT_EQ(db().base_currency()->code, "EUR");
    // Row counts would not show a changed flag. A completed reset switches BGN off, so it must
    // still be active here.
    EXPECT_EQ(fixture_.scalar("SELECT is_active FROM currencies WHERE code = 'BGN'"), 1);
}

TEST_F(ResetTest, RenamedSeededCategoryStaysAndTheSeededNameComesBack) {
    // The third argument is the id to overwrite: category 1, seeded as "Материали", gets a new
    // name.
    db().save_category("Материали и консумативи", ITEM_PURCHASE, 1);

    db().reset_database(reset_to("EUR", true));

    EXPECT_EQ(fixture_.scalar("SELECT id FROM categories WHERE name = 'Материали и консумативи'"),
              1);
    // The seeded name is missing after the rename and is added as a new row behind the user's
    // category, hence the next id. That makes 15 seeded rows, one of them renamed, plus the user's
    // and the returned one: 17.
    EXPECT_EQ(fixture_.scalar("SELECT id FROM categories WHERE name = 'Материали' "
                              "AND item_type = 1"),
              user_category_ + 1);
    EXPECT_EQ(fixture_.row_count("categories"), 17);
}

}  // namespace
}  // namespace krestal
