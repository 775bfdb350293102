/*
 * Pins down what opening a database file does: creating the schema, seeding the reference rows,
 * migrating older files, and the base currency and settings built on them. The cases act through
 * Database and mostly read the result back with raw SQL, so what is checked is the stored rows and
 * not only the class's own getters. The shared pattern is to put a file into some state, run
 * initialize() on it and compare. A fixture made with "" has no base currency, while the default
 * one has EUR.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup/backup_service.h"
#include "db/database_access.h"
#include "platform/temporary_folder.h"
#include "support/failure_message.h"
#include "support/file_bytes.h"
#include "support/test_database.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

template <class Action>
std::string error_text(Action&& action) {
    // Catching std::exception makes the text readable whatever the concrete type is, so tests that
    // care about the type check it with a separate EXPECT_THROW. An action that throws nothing
    // gives "(no failure)", which matches none of the expected sentences.
    return testing::message_of<std::exception>(action);
}

TEST(Schema, NewFileHasTheCurrentVersionAndTheReferenceData) {
    TestDatabase fixture("");
    // The fixture has already run the migrations by now: no test calls initialize() on it before
    // relying on the tables.
    EXPECT_EQ(fixture.scalar("PRAGMA user_version"), SCHEMA_VERSION);
    auto currencies = fixture.db().list_currencies();
    // ASSERT and not EXPECT, because the indexed reads below would run past the end of a shorter
    // list.
    ASSERT_EQ(currencies.size(), 3u);
    EXPECT_EQ(currencies[0].code, "EUR");
    EXPECT_EQ(currencies[0].name, "Евро");
    EXPECT_EQ(currencies[1].code, "GBP");
    EXPECT_EQ(currencies[2].code, "USD");
    // Ids follow the seeding order and not the listing order: USD is listed third by code but
    // holds id 2. Stored settings refer to these ids, so reordering the seed rows would break this
    // line.
    EXPECT_EQ(fixture.scalar("SELECT id FROM currencies WHERE code = 'USD'"), 2);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM vat_rates"), 4);
    EXPECT_EQ(fixture.scalar("SELECT id FROM vat_rates WHERE tax_code = 'VAT_20'"), 4);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM payment_methods"), 3);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM categories"), 15);
    EXPECT_EQ(fixture.scalar("SELECT id FROM categories WHERE name = 'Други разходи'"), 15);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM settings"), 0);
    EXPECT_FALSE(fixture.db().base_currency().has_value());
}

TEST(Schema, TablesAndIndexesHaveTheirNamesAndThePartialUniqueRule) {
    TestDatabase fixture("");
    // The index name is streamed into the failure, since one loop covers them all and a bare "0 is
    // not 1" would not tell which one is gone.
    for (const char* index :
         {"ux_cash_items_document", "ix_cash_items_due_date", "ix_cash_items_type",
          "ix_cash_transactions_date", "ix_cash_transactions_balance", "ix_allocations_item",
          "ix_cash_items_open"}) {
        EXPECT_EQ(fixture.scalar(std::string("SELECT count(*) FROM sqlite_master WHERE type = "
                                             "'index' AND name = '") +
                                 index + "'"),
                  1)
            << index;
    }
    // A missing or renamed table lowers the count to 10; an additional table goes unnoticed here.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                             "('settings', 'currencies', 'exchange_rates', 'counterparties', "
                             "'categories', 'vat_rates', 'payment_methods', 'accounts', "
                             "'cash_items', 'cash_transactions', 'allocations')"),
              11);
    // sqlite_master keeps the text of the CREATE statement, so the condition is compared as text
    // and even an equivalent rewording fails. The four quotes are two escaped ones inside the SQL
    // literal, matching '' in the index. The condition leaves cancelled items and blank or absent
    // document numbers out of the unique rule.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM sqlite_master WHERE name = "
                             "'ux_cash_items_document' AND sql LIKE '%WHERE document_number IS NOT "
                             "NULL AND trim(document_number) <> '''' AND is_cancelled = 0%'"),
              1);
}

TEST(Schema, InitializeTwiceChangesNothing) {
    TestDatabase fixture;
    fixture.db().initialize();
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM currencies"), 3);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM categories"), 15);
    // Together with the count this shows that the ids still run up to 15: rows added and removed
    // again, or seeded under new ids, would push the maximum higher.
    EXPECT_EQ(fixture.scalar("SELECT max(id) FROM categories"), 15);
    EXPECT_EQ(fixture.db().base_currency()->code, "EUR");
}

TEST(Schema, AStartThatChangesNothingLeavesTheFilesBytesAndTimeAsTheyWere) {
    TestDatabase fixture;
    fixture.db().save_account("Банка", ACCOUNT_BANK);
    // A deleted reference row is missing, and is seeded again once.
    fixture.exec("DELETE FROM payment_methods WHERE name = 'С карта'");
    fixture.db().initialize();
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM payment_methods"), 3);
    // sqlite_sequence holds the last id given out in each AUTOINCREMENT table, so it shows
    // counters that moved even where row counts did not. The inner ORDER BY puts the tables in a
    // fixed order, so two results can be compared as strings.
    const auto sequences = [&] {
        return fixture.db().read([](SQLite::Database& connection) {
            return connection
                .execAndGet(
                    "SELECT group_concat(name || '=' || seq, ' ') FROM "
                    "(SELECT name, seq FROM sqlite_sequence ORDER BY name)")
                .getString();
        });
    };
    // What two starts do to the file: bring it up to date, copy the day's data.
    const auto start = [&] {
        fixture.db().initialize();
        BackupService(fixture.db()).create_automatic_backup();
    };
    // This start is left out of the comparison, because it may still have work to do, such as
    // making the day's first copy. Only the starts after it have to be without effect.
    start();
    fixture.db().read([](SQLite::Database& connection) {
        // In WAL mode committed pages can wait in the side file. Without moving them into the main
        // file first, a later checkpoint could change its bytes although the starts wrote nothing,
        // or new writes could stay in the side file unseen.
        connection.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return 0;
    });
    const std::string bytes = testing::read_bytes(fixture.db().path);
    const auto written = std::filesystem::last_write_time(fixture.db().path);
    const auto sequence = sequences();
    start();
    start();
    // Bytes and time are both compared, since rewriting the same content would keep the bytes
    // equal and still move the time.
    EXPECT_EQ(testing::read_bytes(fixture.db().path), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(fixture.db().path), written);
    EXPECT_EQ(sequences(), sequence);
    // Seeding the deleted row again did not renumber the rows beside it.
    EXPECT_EQ(fixture.scalar("SELECT id FROM payment_methods WHERE name = 'В брой'"), 2);
}

TEST(Schema, NewerVersionIsRefusedAndLeftUntouched) {
    TestDatabase fixture("");
    fixture.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION + 1));
    // The emptied table is a probe: seeding would put the rows back, so the count of 0 below shows
    // that the refusal comes before anything is written.
    fixture.exec("DELETE FROM payment_methods");
    EXPECT_EQ(error_text([&] { fixture.db().initialize(); }),
              "Базата е създадена от по-нова версия на приложението.");
    EXPECT_THROW(fixture.db().initialize(), StateError);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM payment_methods"), 0);
    EXPECT_EQ(fixture.scalar("PRAGMA user_version"), SCHEMA_VERSION + 1);
}

TEST(Schema, FailedMigrationRollsBackEverythingIncludingTheVersion) {
    platform::TemporaryFolder folder("krestal-test-");
    // A bare Database is used because a TestDatabase would already hold the schema. connect()
    // opens the file without migrating it, which leaves room to plant the clashing table.
    Database database(folder.path() / "clash.db");
    {
        auto connection = database.connect();
        connection->exec("CREATE TABLE allocations (x INTEGER)");  // clashes with migration 1
    }
    EXPECT_THROW(database.initialize(), SQLite::Exception);
    auto connection = database.connect();
    // 0 is what SQLite reports for a file whose version was never set, so the next start will try
    // the migration from the beginning.
    EXPECT_EQ(connection->execAndGet("PRAGMA user_version").getInt(), 0);
    // The settings table belongs to migration 1 as well, so finding it here would mean a
    // half-applied migration.
    EXPECT_EQ(connection->execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'settings'")
                  .getInt(),
              0);
}

TEST(Schema, VersionOneFileWithBgnKeepsItAsBaseButNoLongerOffersIt) {
    platform::TemporaryFolder folder("krestal-test-");
    Database database(folder.path() / "v1.db");
    // Builds a version 1 file by running the first migration alone and setting the version by
    // hand. BGN is the first currency inserted and so gets id 1, the id that the setting below
    // stores as text.
    database.transaction([](SQLite::Database& connection) {
        Database::_migration_1(connection);
        connection.exec("PRAGMA user_version = 1");
        connection.exec("INSERT INTO currencies (code, name) VALUES ('BGN', 'Лев')");
        // Lower case and inactive on purpose: seeding has to recognise this row as EUR. Otherwise
        // the list would hold both "eur" and "EUR", four entries instead of the three expected.
        connection.exec("INSERT INTO currencies (code, name, is_active) VALUES ('eur', 'Евро', 0)");
        connection.exec("INSERT INTO settings (key, value) VALUES ('base_currency_id', '1')");
    });

    database.initialize();

    auto connection = database.connect();
    EXPECT_EQ(connection->execAndGet("PRAGMA user_version").getInt(), SCHEMA_VERSION);
    auto currencies = database.list_currencies();
    ASSERT_EQ(currencies.size(), 3u);
    for (const auto& currency : currencies) EXPECT_NE(currency.code, "BGN");
    EXPECT_EQ(currencies[0].code, "eur") << "an existing row is kept as it is, made active";
    auto base = database.base_currency();
    ASSERT_TRUE(base.has_value());
    EXPECT_EQ(base->code, "BGN");
    EXPECT_EQ(base->is_active, 0);
    // Writers can still resolve the inactive base currency, so an old file stays usable, while the
    // next line shows that BGN can no longer be chosen anew.
    EXPECT_EQ(Database::_base_currency_id(connection.handle()), 1);
    EXPECT_EQ(error_text([&] { database.set_base_currency("BGN"); }), "Невалидна валута.");
}

// A file of the version before the paid sums were kept beside the items gets
// them from its allocations, and its figures stay what they were.
TEST(Schema, VersionFiveFileGetsEachItemsPaidSumFromItsAllocations) {
    TestDatabase fixture;
    Database& database = fixture.db();
    // The first account in a new file gets id 1, which the payment below refers to.
    fixture.exec("INSERT INTO accounts (name, account_type, currency_id) VALUES ('Банка', 1, 1)");
    CashItemInput input;
    input.item_type = ITEM_EXPENSE;
    input.description = "Наем";
    input.document_date = testing::TEST_TODAY;
    input.due_date = testing::TEST_TODAY;
    input.net_amount_minor = 1000;
    const Id paid = database.add_cash_item(input);
    const Id partly = database.add_cash_item(input);
    const Id open = database.add_cash_item(input);
    SettlementRequest payment;
    payment.transaction_date = testing::TEST_TODAY;
    payment.account_id = 1;
    // One item is paid in full, one in part (250 of 1000) and the third not at all, so the
    // migration meets each kind of sum, including an item without allocations.
    payment.allocations = {{paid, 1000}, {partly, 250}};
    database.create_settlement(payment);
    const DashboardStats before = database.dashboard_stats();
    {
        auto connection = database.connect();
        // Takes the file back to the shape of version 5. The version number has to be lowered too,
        // or initialize() would take the file as current and skip the step under test. The block
        // closes this connection before the migration starts.
        testing::undo_version_6(connection.handle());
        connection->exec("PRAGMA user_version = 5");
    }

    database.initialize();

    EXPECT_EQ(fixture.scalar("PRAGMA user_version"), SCHEMA_VERSION);
    EXPECT_EQ(fixture.scalar("SELECT paid_minor FROM cash_items WHERE id = ?", paid), 1000);
    EXPECT_EQ(fixture.scalar("SELECT paid_minor FROM cash_items WHERE id = ?", partly), 250);
    EXPECT_EQ(fixture.scalar("SELECT paid_minor FROM cash_items WHERE id = ?", open), 0);
    std::vector<Id> open_ids;
    for (const CashItemView& item : database.list_open_items(false)) open_ids.push_back(item.id);
    // The item paid in full must drop out of the open list; had its sum stayed 0 it would still be
    // there.
    EXPECT_EQ(open_ids, (std::vector<Id>{partly, open}));
    EXPECT_EQ(database.dashboard_stats().payables_minor, before.payables_minor);
    // Three items of 1000 less the 1250 paid leave 1750. The fixed number keeps the comparison
    // above from passing on two equal but wrong figures.
    EXPECT_EQ(before.payables_minor, 1750);
    EXPECT_EQ(database.list_accounts().at(0).balance_minor, -1250);
}

TEST(Schema, SeededCategoryChangedByTheUserComesBack) {
    TestDatabase fixture;
    // Seeding looks for the reference name, so a renamed row counts as missing. The name comes
    // back as a new row with id 16, after the 15 seeded ones, and the user's row stays beside it.
    fixture.exec("UPDATE categories SET name = 'Материали и консумативи' WHERE id = 1");
    fixture.db().initialize();
    EXPECT_EQ(fixture.scalar("SELECT id FROM categories WHERE name = 'Материали' AND item_type = 1 "
                             "AND is_active = 1"),
              16);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM categories WHERE name = 'Материали и "
                             "консумативи'"),
              1);
}

TEST(Schema, NocaseFoldsLatinLettersOnly) {
    TestDatabase fixture;
    fixture.exec("INSERT INTO categories (name, item_type) VALUES ('Иван', 1)");
    // SQLite's NOCASE compares only A to Z without case, so the two Cyrillic spellings are
    // different names to the unique rule, while 'ABC' and 'abc' collide.
    EXPECT_NO_THROW(fixture.exec("INSERT INTO categories (name, item_type) VALUES ('иван', 1)"));
    fixture.exec("INSERT INTO categories (name, item_type) VALUES ('ABC', 1)");
    EXPECT_THROW(fixture.exec("INSERT INTO categories (name, item_type) VALUES ('abc', 1)"),
                 SQLite::Exception);
}

TEST(BaseCurrency, IsFoundIgnoringLatinCaseAndStoredAsDigits) {
    TestDatabase fixture("");
    fixture.db().set_base_currency("usd");
    // The setting holds the id of the currency as text and not the code as it was typed.
    EXPECT_EQ(fixture.db().get_setting("base_currency_id"), "2");
    EXPECT_EQ(fixture.db().base_currency()->code, "USD");
    fixture.db().set_base_currency("GBP");
    EXPECT_EQ(fixture.db().get_setting("base_currency_id"), "3");
}

TEST(BaseCurrency, UnknownOrInactiveCodeIsRefusedAndNothingStored) {
    TestDatabase fixture("");
    // BGN is not seeded into a new file, and the last code begins with a Cyrillic letter that only
    // looks like the Latin E.
    for (const char* code : {"BGN", "", "EURO", "ЕUR"}) {
        EXPECT_EQ(error_text([&] { fixture.db().set_base_currency(code); }), "Невалидна валута.")
            << code;
    }
    fixture.exec("UPDATE currencies SET is_active = 0 WHERE code = 'GBP'");
    EXPECT_THROW(fixture.db().set_base_currency("GBP"), ValidationError);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM settings"), 0);
}

TEST(BaseCurrency, MissingSettingIsAStateErrorForWriters) {
    TestDatabase fixture("");
    auto connection = fixture.db().connect();
    // base_currency() reports a missing setting as an empty optional, but this call throws, so a
    // writer cannot go on without a currency.
    EXPECT_EQ(error_text([&] { Database::_base_currency_id(connection.handle()); }),
              "Основната валута не е настроена.");
    EXPECT_THROW(Database::_base_currency_id(connection.handle()), StateError);
}

TEST(BaseCurrency, SettingThatNamesNoCurrencyReadsAsAbsent) {
    TestDatabase fixture("");
    // The seeded currencies stop at id 3, so 99 points at no row and the reader has to give an
    // empty result and not an error.
    fixture.db().set_setting("base_currency_id", "99");
    EXPECT_FALSE(fixture.db().base_currency().has_value());
}

TEST(Settings, MissingKeyGivesTheDefaultAndSetReplaces) {
    TestDatabase fixture("");
    EXPECT_EQ(fixture.db().get_setting("nothing"), std::nullopt);
    EXPECT_EQ(fixture.db().get_setting("nothing", "fallback"), "fallback");
    fixture.db().set_setting("k", "1");
    // The second call has to overwrite the first value: neither a failure on the existing key nor
    // the older "1" is accepted.
    fixture.db().set_setting("k", "2");
    EXPECT_EQ(fixture.db().get_setting("k", "fallback"), "2");
}

}  // namespace
}  // namespace krestal
