/*
 * Runs the database health checks on databases that the tests fill and then damage, and compares
 * the findings. Each check yields a name, a verdict and a detail text, and the tests read them by
 * position: integrity first, overpaid items second, unbalanced transfers third. Damage goes in as
 * raw SQL through the fixture, next to correct records made by Database methods, so a count also
 * shows that the correct ones are left out. The read-only variant takes a file path and a stop
 * token, and returns an empty optional when stopped.
 */
#include "db/health_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/temporary_folder.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal {
namespace {

using testing::TestDatabase;

struct Expected {
    std::string name;
    bool ok;
    std::string detail;
};

// The size assertion guards the indexing below: when it fails it leaves this helper at once,
// though the calling test goes on.
void expect_checks(const std::vector<HealthCheck>& checks, const std::vector<Expected>& expected) {
    ASSERT_EQ(checks.size(), expected.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].name, expected[i].name);
        EXPECT_EQ(checks[i].ok, expected[i].ok) << checks[i].name;
        EXPECT_EQ(checks[i].detail, expected[i].detail) << checks[i].name;
    }
}

TEST(HealthChecks, EmptyDatabasePassesAllThree) {
    TestDatabase fixture;
    expect_checks(fixture.db().health_checks(), {
                                                    {"Цялост на базата", true, "без грешки"},
                                                    {"Няма надплатени позиции", true, "0"},
                                                    {"Балансирани трансфери", true, "0"},
                                                });
}

TEST(HealthChecks, CountsOverpaidItemsCancelledOnesIncluded) {
    TestDatabase fixture;
    Database& db = fixture.db();
    Id account = db.save_account("Банка", ACCOUNT_BANK);
    auto add_purchase = [&](const std::string& supplier) {
        CashItemInput input;
        input.item_type = ITEM_PURCHASE;
        input.counterparty_name = supplier;
        input.document_date = db.today();
        input.net_amount_minor = 1000;
        input.vat_rate_id = 1;
        input.due_date = db.today();
        return db.add_cash_item(input);
    };
    // Both items are settled with 1000 in one request. The first stays at that boundary and must
    // not be counted; only the second is pushed past it.
    Id exactly_paid = add_purchase("Първа ООД");
    Id overpaid = add_purchase("Втора ООД");
    db.create_settlement(SettlementRequest{
        false, db.today(), account, std::nullopt, {{exactly_paid, 1000}, {overpaid, 1000}}, ""});
    // An allocation row needs a cash transaction to point to, so an adjustment of 1 supplies one.
    Id extra_payment =
        db.create_adjustment(AdjustmentRequest{db.today(), account, 1, true, "", false});
    // Brings the second item to 1000 + 1 = 1001 allocated, one minor unit too many.
    fixture.exec(
        "INSERT INTO allocations (cash_transaction_id, cash_item_id, amount_minor) VALUES (?, ?, "
        "1)",
        extra_payment, overpaid);
    // Set by SQL because cancel_cash_item refuses an item that has payments. The expected count of
    // 1 then proves that cancelling does not hide an overpayment.
    fixture.exec("UPDATE cash_items SET is_cancelled = 1 WHERE id = ?", overpaid);

    auto checks = db.health_checks();

    ASSERT_EQ(checks.size(), 3u);
    EXPECT_FALSE(checks[1].ok);
    EXPECT_EQ(checks[1].detail, "1");
    EXPECT_TRUE(checks[0].ok);
    EXPECT_TRUE(checks[2].ok);
}

TEST(HealthChecks, TransferGroupsMustHaveTwoLegsThatCancelOut) {
    struct Case {
        const char* what;
        std::vector<std::pair<Direction, Minor>> legs;
    };
    // The first two cases leave a difference of 5000 and 1000. The third sums to zero, 5000 - 2500
    // - 2500, so it can fail only on its number of legs.
    const std::vector<Case> cases = {
        {"one leg", {{DIRECTION_OUT, 5000}}},
        {"unequal legs", {{DIRECTION_OUT, 5000}, {DIRECTION_IN, 4000}}},
        {"three legs that cancel out",
         {{DIRECTION_OUT, 5000}, {DIRECTION_IN, 2500}, {DIRECTION_IN, 2500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new database for each case keeps the broken groups from adding up across cases.
        TestDatabase fixture;
        Database& db = fixture.db();
        Id source = db.save_account("Банка", ACCOUNT_BANK);
        Id destination = db.save_account("Каса", ACCOUNT_CASH);
        // A correct transfer stands beside the broken group. The detail "1" below therefore means
        // that it is not counted, and that a broken group counts once however many legs it has.
        db.create_transfer(TransferRequest{db.today(), source, destination, 10000, ""});
        for (const auto& [direction, amount] : c.legs) {
            // The shared transfer_group value ties the legs together, and ?3 fills both amount
            // columns, so they agree.
            fixture.exec(
                "INSERT INTO cash_transactions (transaction_date, account_id, direction, "
                "transaction_type, amount_minor, currency_id, base_amount_minor, transfer_group) "
                "VALUES ('2025-01-10', ?1, ?2, 3, ?3, 1, ?3, 'broken-group')",
                source, stored(direction), amount);
        }

        auto checks = db.health_checks();

        ASSERT_EQ(checks.size(), 3u);
        EXPECT_EQ(checks[2].name, "Балансирани трансфери");
        EXPECT_FALSE(checks[2].ok);
        EXPECT_EQ(checks[2].detail, "1");
    }
}

TEST(ReadOnlyHealthChecks, AStopEndsThemWithoutFindings) {
    TestDatabase fixture;
    struct Case {
        const char* when;
        bool before_the_run;
        bool once_open;
        bool findings;
    };
    const Case cases[] = {
        {"never", false, false, true},
        {"before the run", true, false, false},
        {"once the connection is open", false, true, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.when);
        // A stop request cannot be withdrawn, so each case needs its own source.
        std::stop_source stop;
        if (item.before_the_run) stop.request_stop();
        // The callback ignores the token it is given and stops through the captured source, which
        // outlives the run. This places the request after the opening and before any findings are
        // returned.
        const HealthCheckRun run{.file = fixture.db().path, .on_open = [&](std::stop_token) {
                                     if (item.once_open) stop.request_stop();
                                 }};

        const std::optional<std::vector<HealthCheck>> checks =
            read_only_health_checks(run, stop.get_token());

        EXPECT_EQ(checks.has_value(), item.findings);
        if (checks) {
            EXPECT_EQ(checks->size(), 3u);
        }
    }
}

TEST(ReadOnlyHealthChecks, AFileThatIsNotThereIsReportedAndNotMade) {
    platform::TemporaryFolder folder("veltrano-checks-");
    const std::filesystem::path file = folder.path() / "krestal.db";

    // The default-constructed token can never report a stop, so an empty result here could not be
    // put down to one.
    const std::optional<std::vector<HealthCheck>> checks =
        read_only_health_checks({.file = file, .on_open = nullptr}, {});

    // A file that cannot be opened still gives a value: one failed check under the integrity name,
    // unlike a stopped run, which gives none.
    ASSERT_TRUE(checks.has_value());
    ASSERT_EQ(checks->size(), 1u);
    EXPECT_EQ(checks->front().name, "Цялост на базата");
    EXPECT_FALSE(checks->front().ok);
    // Only the opening sentence is compared; the whole detail is printed if that fails.
    EXPECT_TRUE(checks->front().detail.starts_with("Проверката не можа да се изпълни."))
        << checks->front().detail;
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace krestal
