#include <gtest/gtest.h>

#include "support/test_database.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

TEST(Schema, NewFileHasVersionTwoAndTheReferenceData) {
    TestDatabase fixture("");
    EXPECT_EQ(fixture.scalar("PRAGMA user_version"), 2);
    auto currencies = fixture.db().list_currencies();
    ASSERT_EQ(currencies.size(), 3u);
    EXPECT_EQ(currencies[0].code, "EUR");
    EXPECT_EQ(currencies[1].code, "GBP");
    EXPECT_EQ(currencies[2].code, "USD");
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM vat_rates"), 4);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM payment_methods"), 3);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM categories"), 15);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM settings"), 0);
    EXPECT_FALSE(fixture.db().base_currency().has_value());
}

TEST(Schema, NewerVersionIsRefusedAndLeftUntouched) {
    TestDatabase fixture("");
    fixture.exec("PRAGMA user_version = 3");
    fixture.exec("DELETE FROM payment_methods");
    try {
        fixture.db().initialize();
        FAIL() << "initialize accepted a newer file";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Базата е създадена от по-нова версия на приложението.");
    }
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM payment_methods"), 0);
    EXPECT_EQ(fixture.scalar("PRAGMA user_version"), 3);
}

}  // namespace
}  // namespace krestal
