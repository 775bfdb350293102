/*
 * Saves and lists counterparties, categories, accounts and the fixed lookup lists, each test on a
 * TestDatabase of its own. Data goes in through the save methods and is read back through the list
 * methods; direct SQL sets up states such as inactive rows or a missing base currency, and counts
 * rows. Several expected sizes include rows the fixture already holds, so a change to those ready
 * rows changes the numbers here. Names are given in mixed scripts and letter cases because both
 * uniqueness and sorting depend on folding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

using testing::expect_error;

// Takes a pointer to member, so one helper serves every record type with a string field. The order
// of the records is kept, which lets a single comparison check both the content and the sorting of
// a list.
template <class Record, class Field>
std::vector<std::string> names_of(const std::vector<Record>& records, Field field) {
    std::vector<std::string> names;
    for (const Record& record : records) names.push_back(record.*field);
    return names;
}

// Written straight into the table, so the balances do not depend on the bookings.
void insert_movement(TestDatabase& fixture, Id account_id, Direction direction, Minor amount,
                     const std::string& date) {
    auto connection = fixture.db().connect();
    SQLite::Statement insert(connection.handle(),
                             "INSERT INTO cash_transactions (transaction_date, account_id, "
                             "direction, transaction_type, amount_minor, currency_id, "
                             "base_amount_minor) VALUES (?, ?, ?, 5, ?, 1, ?)");
    insert.bind(1, date);
    insert.bind(2, account_id);
    // The direction carries the sign: callers pass positive amounts for both ways, and the balance
    // adds or subtracts them.
    insert.bind(3, stored(direction));
    insert.bind(4, amount);
    // The base amount is bound to the same value as the amount, so no exchange rate enters the
    // balance tests.
    insert.bind(5, amount);
    insert.exec();
}

TEST(MasterDataValidation, EmptyNamesAreRefusedBeforeAnyData) {
    // Without a base currency an account save would fail with a StateError once
    // inside the transaction; the input checks must come first.
    TestDatabase fixture("");
    Database& db = fixture.db();
    expect_error<ValidationError>([&] { db.save_counterparty(" \t "); }, "Въведете име.");
    // A no-break space counts as blank, just like the plain space and tab above.
    expect_error<ValidationError>([&] { db.save_category("\u00a0", ITEM_SALE); },
                                  "Въведете категория.");
    // Name and type are both wrong here; the message shows that the name is checked first.
    expect_error<ValidationError>([&] { db.save_account("  ", AccountType{9}); },
                                  "Въведете име на сметката или касата.");
    // With a good name, the type is the only fault left to report. It is refused before the
    // missing currency is noticed.
    expect_error<ValidationError>([&] { db.save_account("Банка", AccountType{0}); },
                                  "Невалиден тип сметка.");
    expect_error<ValidationError>([&] { db.save_account("Банка", AccountType{3}); },
                                  "Невалиден тип сметка.");
    // Only with valid input does the save get as far as the missing base currency.
    expect_error<StateError>([&] { db.save_account("Банка", ACCOUNT_BANK); },
                             "Основната валута не е настроена.");
    // None of the refused saves may leave a row behind.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM counterparties"), 0);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM accounts"), 0);
}

TEST(Counterparties, SaveTrimsAndDefaultsToSupplierAndClient) {
    TestDatabase fixture;
    // No roles are passed, so the 3 read back below is the default.
    Id id = fixture.db().save_counterparty("  Доставчик ООД  ");
    auto list = fixture.db().list_counterparties();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, id);
    EXPECT_EQ(list[0].name, "Доставчик ООД");
    EXPECT_EQ(list[0].roles, 3);
    EXPECT_FALSE(list[0].notes.has_value());
    EXPECT_EQ(list[0].is_active, 1);
    EXPECT_FALSE(list[0].created_at.empty());
}

TEST(Counterparties, UpdateReplacesRolesAndReactivates) {
    TestDatabase fixture;
    Database& db = fixture.db();
    Id id = db.save_counterparty("Фирма", 3);
    fixture.exec("UPDATE counterparties SET is_active = 0");
    // The new roles replace the old ones: 3 followed by 4 gives 4, where merging the bits would
    // give 7. Saving also makes the inactive row active again.
    EXPECT_EQ(db.save_counterparty("Фирма Нова", 4, id), id);
    auto list = db.list_counterparties();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Фирма Нова");
    EXPECT_EQ(list[0].roles, 4);
    EXPECT_EQ(list[0].is_active, 1);
}

TEST(Counterparties, IdZeroInsertsAndUnknownIdChangesNothing) {
    TestDatabase fixture;
    Database& db = fixture.db();
    // An id of 0 is treated like no id and inserts a new row.
    Id first = db.save_counterparty("Първа", 1, 0);
    EXPECT_GT(first, 0);
    // The given id comes back although no row has it, and nothing is inserted. A returned id
    // therefore does not prove that an update found its row.
    EXPECT_EQ(db.save_counterparty("Призрак", 2, 999), 999);
    auto list = db.list_counterparties();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Първа");
}

TEST(Counterparties, LettersOfEveryScriptFoldInNames) {
    TestDatabase fixture;
    Database& db = fixture.db();
    db.save_counterparty("ABC");
    // Trimming comes before the comparison, so the surrounding spaces do not make this a different
    // name.
    EXPECT_THROW(db.save_counterparty(" abc "), ConstraintError);
    db.save_counterparty("Иван");
    EXPECT_THROW(db.save_counterparty("иван"), ConstraintError);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM counterparties"), 2);
}

TEST(Counterparties, ListedByLowerCaseNameActiveOnlyByDefault) {
    TestDatabase fixture;
    Database& db = fixture.db();
    for (const char* name : {"иван", "beta", "Ива", "Alpha", "Стар"}) db.save_counterparty(name);
    fixture.exec("UPDATE counterparties SET is_active = 0 WHERE name = 'Стар'");
    EXPECT_EQ(names_of(db.list_counterparties(), &Counterparty::name),
              (std::vector<std::string>{"Alpha", "beta", "Ива", "иван"}));
    // The inactive name shows that sorting uses the folded form: by plain code points the capital
    // С of "Стар" would come before the small и of "иван". "Ива" precedes "иван" because its
    // folded form is a prefix.
    EXPECT_EQ(names_of(db.list_counterparties(false), &Counterparty::name),
              (std::vector<std::string>{"Alpha", "beta", "Ива", "иван", "Стар"}));
}

TEST(Categories, NameRepeatsAcrossTypes) {
    TestDatabase fixture;
    Database& db = fixture.db();
    Id purchase = db.save_category("Наем", ITEM_PURCHASE);
    // Uniqueness covers name and type together, so the same name may stand once under each type.
    Id sale = db.save_category("Наем", ITEM_SALE);
    EXPECT_NE(purchase, sale);
    // The same name in another case is the same name.
    EXPECT_THROW(db.save_category("НАЕМ", ITEM_PURCHASE), ConstraintError);
    // Five ready purchase categories plus the one added; the refused duplicate adds nothing.
    EXPECT_EQ(db.list_categories(ITEM_PURCHASE).size(), 6u);
}

TEST(Categories, DuplicatesAndUnknownTypesAreConstraintFailures) {
    TestDatabase fixture;
    Database& db = fixture.db();
    db.save_category("Rent", ITEM_PURCHASE);
    EXPECT_THROW(db.save_category("RENT", ITEM_PURCHASE), ConstraintError);
    EXPECT_THROW(db.save_category("Друго", ItemType{4}), ConstraintError);
    Id id = db.save_category("Наем", ITEM_SALE);
    // An update is held to the same rule: moving this sale category to purchases under the name
    // "rent" collides with "Rent".
    EXPECT_THROW(db.save_category("rent", ITEM_PURCHASE, id), ConstraintError);
    // Fifteen ready categories plus "Rent" and "Наем"; the three refused saves leave the count
    // alone.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM categories"), 17);
}

TEST(Categories, UpdateChangesNameAndTypeAndReactivates) {
    TestDatabase fixture;
    Database& db = fixture.db();
    Id id = db.save_category("Наем", ITEM_PURCHASE);
    fixture.exec("UPDATE categories SET is_active = 0 WHERE name = 'Наем'");
    EXPECT_EQ(db.save_category(" Наеми ", ITEM_EXPENSE, id), id);
    auto expenses = db.list_categories(ITEM_EXPENSE);
    // Looked up by id, so the test depends neither on the position in the list nor on the other
    // expense categories. Being in the default list at all already requires an active row.
    auto found = std::find_if(expenses.begin(), expenses.end(),
                              [&](const Category& category) { return category.id == id; });
    ASSERT_NE(found, expenses.end());
    EXPECT_EQ(found->name, "Наеми");
    EXPECT_EQ(found->is_active, 1);
}

TEST(Categories, FilteredByTypeAndOrderedByTypeThenName) {
    TestDatabase fixture;
    Database& db = fixture.db();
    db.save_category("Абонаменти", ITEM_SALE);
    fixture.exec("UPDATE categories SET is_active = 0 WHERE name = 'Други приходи'");
    EXPECT_EQ(names_of(db.list_categories(ITEM_SALE), &Category::name),
              (std::vector<std::string>{"Абонаменти", "Продажба на стоки", "Продажба на услуги"}));
    // Three ready sale categories plus the new one, with the inactive one counted this time.
    EXPECT_EQ(db.list_categories(ITEM_SALE, false).size(), 4u);

    auto all = db.list_categories();
    // Fifteen ready rows, one added and one made inactive, so fifteen remain. Passing nullopt
    // below means the same as passing no type.
    EXPECT_EQ(all.size(), 15u);
    EXPECT_EQ(db.list_categories(std::nullopt).size(), 15u);
    // Comparing neighbours is enough to prove the whole order. The strict comparisons also fail on
    // two rows with the same type and name.
    for (std::size_t index = 1; index < all.size(); ++index) {
        const Category& before = all[index - 1];
        const Category& after = all[index];
        EXPECT_TRUE(before.item_type < after.item_type ||
                    (before.item_type == after.item_type && before.name < after.name))
            << before.name << " / " << after.name;
    }
}

TEST(ReferenceLists, VatRatesByBasisPointsThenId) {
    TestDatabase fixture;
    // Added after the ready rates, yet it has to appear between 0% and 9%, because the rate
    // decides the order.
    fixture.exec(
        "INSERT INTO vat_rates (label, rate_basis_points, tax_code) VALUES ('5%', 500, 'VAT_5')");
    // At 100 basis points this rate would stand just before 5% if inactive rows were listed.
    fixture.exec(
        "INSERT INTO vat_rates (label, rate_basis_points, tax_code, is_active) "
        "VALUES ('Стара', 100, 'OLD', 0)");
    auto rates = fixture.db().list_vat_rates();
    EXPECT_EQ(names_of(rates, &VatRate::label),
              (std::vector<std::string>{"Без ДДС", "0%", "5%", "9%", "20%"}));
    EXPECT_EQ(rates[0].id, 1);
    EXPECT_EQ(rates[0].tax_code, "NO_VAT");
    // Rates are whole hundredths of a percent, so 20% is 2000.
    EXPECT_EQ(rates.back().rate_basis_points, 2000);
    EXPECT_EQ(fixture.db().list_vat_rates(false).size(), 6u);
}

TEST(ReferenceLists, PaymentMethodsById) {
    TestDatabase fixture;
    // First in the alphabet but last by id, which tells the two orders apart.
    fixture.exec("INSERT INTO payment_methods (name) VALUES ('Аванс')");
    fixture.exec("INSERT INTO payment_methods (name, is_active) VALUES ('Чек', 0)");
    auto methods = fixture.db().list_payment_methods();
    EXPECT_EQ(names_of(methods, &PaymentMethod::name),
              (std::vector<std::string>{"Банков път", "В брой", "С карта", "Аванс"}));
    EXPECT_EQ(methods[0].id, 1);
    EXPECT_EQ(fixture.db().list_payment_methods(false).size(), 5u);
}

TEST(Accounts, NewAccountTakesTheBaseCurrencyAndKeepsIt) {
    TestDatabase fixture;
    Database& db = fixture.db();
    Id euro_account = db.save_account(" Банка ", ACCOUNT_BANK, "  бележка  ");
    // Changing the base currency between the saves separates the rule for new accounts from the
    // rule for existing ones: the update two lines below runs under USD, and the account still has
    // to stay in EUR.
    db.set_base_currency("USD");
    Id dollar_account = db.save_account("Каса", ACCOUNT_CASH);
    EXPECT_EQ(db.save_account("Банка 2", ACCOUNT_CASH, "", euro_account), euro_account);

    auto accounts = db.list_accounts();
    ASSERT_EQ(accounts.size(), 2u);
    // The accounts are picked by id, so this test does not rely on the order of the list.
    const AccountView& renamed = accounts[0].id == euro_account ? accounts[0] : accounts[1];
    const AccountView& dollars = accounts[0].id == dollar_account ? accounts[0] : accounts[1];
    EXPECT_EQ(renamed.name, "Банка 2");
    EXPECT_EQ(renamed.account_type, ACCOUNT_CASH);
    EXPECT_EQ(renamed.currency_code, "EUR");
    EXPECT_EQ(renamed.currency_id, 1);
    EXPECT_FALSE(renamed.notes.has_value());
    EXPECT_EQ(dollars.currency_code, "USD");
    // One account was updated with an empty note over an earlier text, the other never had one;
    // both have to be stored as NULL, not as an empty string.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM accounts WHERE notes IS NULL"), 2);
}

TEST(Accounts, NotesAreTrimmedAndBlankNotesAreNull) {
    TestDatabase fixture;
    Database& db = fixture.db();
    db.save_account("Банка", ACCOUNT_BANK, "  IBAN BG00  ");
    db.save_account("Каса", ACCOUNT_CASH, " \t\n ");
    auto accounts = db.list_accounts();
    ASSERT_EQ(accounts.size(), 2u);
    // Index 0 is the bank account, because banks are listed before cash accounts.
    EXPECT_EQ(accounts[0].notes, "IBAN BG00");
    EXPECT_FALSE(accounts[1].notes.has_value());
}

TEST(Accounts, UpdateNeedsABaseCurrencyAndReactivates) {
    TestDatabase fixture;
    Database& db = fixture.db();
    Id id = db.save_account("Банка", ACCOUNT_BANK);
    fixture.exec("UPDATE accounts SET is_active = 0");
    // Removes the base currency, which is kept in the settings.
    fixture.exec("DELETE FROM settings");
    // The account already has its own currency, but the update still requires a base currency to
    // be set.
    expect_error<StateError>([&] { db.save_account("Банка нова", ACCOUNT_BANK, "", id); },
                             "Основната валута не е настроена.");
    // The refused update must not have reactivated the account, so the default list stays empty.
    EXPECT_TRUE(db.list_accounts().empty());

    db.set_base_currency("EUR");
    EXPECT_EQ(db.save_account("Банка нова", ACCOUNT_BANK, "", id), id);
    auto accounts = db.list_accounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].name, "Банка нова");
}

TEST(Accounts, NamesCollideInAnyLetterCase) {
    TestDatabase fixture;
    Database& db = fixture.db();
    db.save_account("Bank", ACCOUNT_BANK);
    // Unlike categories, account names are unique across types: a cash account cannot reuse the
    // name of a bank account.
    EXPECT_THROW(db.save_account("BANK", ACCOUNT_CASH), ConstraintError);
    EXPECT_NO_THROW(db.save_account("Каса", ACCOUNT_CASH));
    EXPECT_THROW(db.save_account("каса", ACCOUNT_CASH), ConstraintError);
}

TEST(Accounts, BanksFirstThenByNameActiveOnlyByDefault) {
    TestDatabase fixture;
    Database& db = fixture.db();
    db.save_account("Каса офис", ACCOUNT_CASH);
    db.save_account("zeta", ACCOUNT_BANK);
    db.save_account("Alpha", ACCOUNT_CASH);
    db.save_account("Банка", ACCOUNT_BANK);
    db.save_account("Закрита", ACCOUNT_BANK);
    fixture.exec("UPDATE accounts SET is_active = 0 WHERE name = 'Закрита'");
    // The type outranks the name: "zeta" is a bank account and precedes the cash account "Alpha".
    // Within a type, Latin names come before Cyrillic ones.
    EXPECT_EQ(names_of(db.list_accounts(), &AccountView::name),
              (std::vector<std::string>{"zeta", "Банка", "Alpha", "Каса офис"}));
    EXPECT_EQ(names_of(db.list_accounts(false), &AccountView::name),
              (std::vector<std::string>{"zeta", "Банка", "Закрита", "Alpha", "Каса офис"}));
}

TEST(Accounts, BalanceCountsEveryTransactionWhateverItsDate) {
    TestDatabase fixture;
    Database& db = fixture.db();
    Id bank = db.save_account("Банка", ACCOUNT_BANK);
    Id cash = db.save_account("Каса", ACCOUNT_CASH);
    Id empty = db.save_account("Празна", ACCOUNT_CASH);
    insert_movement(fixture, bank, DIRECTION_IN, 150, db.today());
    // A movement dated a month ahead counts today as well, so the bank balance is 150 - 40 = 110.
    // The cash movement from 400 days ago counts in the same way.
    insert_movement(fixture, bank, DIRECTION_OUT, 40, add_days(db.today(), 31));
    insert_movement(fixture, cash, DIRECTION_OUT, 75, add_days(db.today(), -400));

    std::map<Id, Minor> balances;
    for (const AccountView& account : db.list_accounts())
        balances[account.id] = account.balance_minor;
    // at() throws for an id that was not listed, so an account without movements has to appear
    // with a balance of 0 and not drop out of the list.
    EXPECT_EQ(balances.at(bank), 110);
    EXPECT_EQ(balances.at(cash), -75);
    EXPECT_EQ(balances.at(empty), 0);
}

}  // namespace
}  // namespace krestal
