/*
 * Runs a temporary SQLite database through its connection settings, its transactions and its
 * behaviour under a competing writer. Each test builds its own TestDatabase, writes through
 * transaction() or set_setting(), then reads back with get_setting() or scalar() to see what was
 * really committed. Failures are checked twice over: by the exception type and text that reach the
 * caller, and by the row counts left afterwards. The two locking tests use LockHolder, which must
 * own the write lock before the tested write starts.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/test_database.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

TEST(Connection, IsConfiguredForEveryOperation) {
    TestDatabase fixture;
    auto connection = fixture.db().connect();
    // SQLite keeps foreign_keys and busy_timeout per connection and not in the file, so connect()
    // has to set them on what it hands out; the foreign key case further down depends on it.
    EXPECT_EQ(connection->execAndGet("PRAGMA foreign_keys").getInt(), 1);
    // Milliseconds: 20 seconds is what a fixture built without options gets.
    EXPECT_EQ(connection->execAndGet("PRAGMA busy_timeout").getInt(), 20000);
    EXPECT_EQ(connection->execAndGet("PRAGMA journal_mode").getString(), "wal");
    // 1 is NORMAL in SQLite's numbering, the level commonly paired with the WAL journal.
    EXPECT_EQ(connection->execAndGet("PRAGMA synchronous").getInt(), 1);
}

TEST(Connection, WaitsForALockAsLongAsItsOptionSays) {
    // Only busy_timeout is named, so the other options keep their defaults.
    TestDatabase fixture("EUR", DatabaseOptions{.busy_timeout = std::chrono::milliseconds(250)});
    EXPECT_EQ(fixture.db().connect()->execAndGet("PRAGMA busy_timeout").getInt(), 250);
}

TEST(Transaction, CommitsWhenTheWorkReturns) {
    TestDatabase fixture;
    // transaction() hands back whatever the work returns, here an int, once the commit is done.
    int answer = fixture.db().transaction([](SQLite::Database& connection) {
        connection.exec("INSERT INTO settings (key, value) VALUES ('a', '1')");
        return 42;
    });
    EXPECT_EQ(answer, 42);
    // Read after transaction() has returned, so the row is there as committed data and not as a
    // pending write.
    EXPECT_EQ(fixture.db().get_setting("a"), "1");
}

TEST(Transaction, FailureAfterSomeWritesLeavesNoneAndPassesTheFailureOnUnchanged) {
    TestDatabase fixture;
    EXPECT_THROW(fixture.db().transaction([](SQLite::Database& connection) {
        connection.exec("INSERT INTO settings (key, value) VALUES ('a', '1')");
        connection.exec("INSERT INTO counterparties (name) VALUES ('X')");
        // Thrown after two inserts that succeeded, and of a type unrelated to the database: both
        // rows must go, and the exception must arrive as std::out_of_range and not wrapped in one
        // of the program's own errors.
        throw std::out_of_range("work failed");
    }),
                 std::out_of_range);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM settings"), 1);  // only base_currency_id
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM counterparties"), 0);
}

TEST(Transaction, ConstraintFailuresCarryTheEnginesText) {
    TestDatabase fixture;
    try {
        fixture.db().transaction([](SQLite::Database& connection) {
            connection.exec("INSERT INTO counterparties (name) VALUES ('ABC')");
            // Differs from the first name by case alone, so the refusal also shows that the unique
            // rule on counterparties.name ignores case for these letters.
            connection.exec("INSERT INTO counterparties (name) VALUES ('abc')");
        });
        FAIL() << "the duplicate name was accepted";
    } catch (const ConstraintError& error) {
        EXPECT_STREQ(error.what(), "UNIQUE constraint failed: counterparties.name");
    }
    // Zero and not one: the first insert was valid by itself and is undone together with the
    // refused one.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM counterparties"), 0);
}

TEST(Transaction, ConstraintFailuresSayWhichRuleRefusedTheWrite) {
    struct Case {
        const char* sql;
        ConstraintKind kind;
        std::string table;
        std::vector<std::string> columns;
    };
    // The first two rows collide with data a fresh fixture already holds. The check case uses
    // account type 3; the foreign key case uses type 1, which gets past that check, and fails on
    // currency 99. Table and columns are empty for check and foreign_key because SQLite's messages
    // for those two name no table column, while the others end in table.column.
    const Case cases[] = {
        {"INSERT INTO categories (name, item_type) VALUES ('Стоки', 1)",
         ConstraintKind::unique,
         "categories",
         {"name", "item_type"}},
        {"INSERT INTO settings (key, value) VALUES ('base_currency_id', '2')",
         ConstraintKind::primary_key,
         "settings",
         {"key"}},
        {"INSERT INTO accounts (account_type, currency_id) VALUES (1, 1)",
         ConstraintKind::not_null,
         "accounts",
         {"name"}},
        {"INSERT INTO accounts (name, account_type, currency_id) VALUES ('Банка', 3, 1)",
         ConstraintKind::check,
         "",
         {}},
        {"INSERT INTO accounts (name, account_type, currency_id) VALUES ('Банка', 1, 99)",
         ConstraintKind::foreign_key,
         "",
         {}},
    };
    // One database serves all the cases: a refused write changes nothing, so no case can disturb
    // the next.
    TestDatabase fixture;
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.sql);
        try {
            fixture.db().transaction(
                [&](SQLite::Database& connection) { connection.exec(tried.sql); });
            ADD_FAILURE() << "the write was accepted";
        } catch (const ConstraintError& error) {
            EXPECT_EQ(error.constraint(), tried.kind) << error.what();
            EXPECT_EQ(error.table(), tried.table);
            EXPECT_EQ(error.columns(), tried.columns);
            // True for the categories case and false for the other four, among them the primary
            // key of settings.
            EXPECT_EQ(error.is_unique_in("categories"), tried.table == "categories");
        }
    }
}

// Another connection (as a second process would) holds the write lock for a while.
class LockHolder {
  public:
    // Returns once the other thread holds the write lock, so a write started afterwards is sure to
    // meet it. The path and the duration are captured by value because the thread goes on running
    // after the constructor's parameters are gone.
    LockHolder(const std::filesystem::path& file, std::chrono::milliseconds hold) {
        thread_ = std::thread([this, file, hold] {
            SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write
            // to ask for it.
            other.exec("BEGIN IMMEDIATE");
            other.exec("INSERT INTO settings (key, value) VALUES ('holder', 'x')");
            locked_ = true;
            std::this_thread::sleep_for(hold);
            other.exec("COMMIT");
        });
        while (!locked_) std::this_thread::yield();
    }
    // Waits for the COMMIT, so leaving the holder's scope means that its row is visible and the
    // lock is free.
    ~LockHolder() { thread_.join(); }

  private:
    // Atomic because the thread sets it while the constructor spins on it.
    std::atomic<bool> locked_{false};
    std::thread thread_;
};

TEST(Transaction, WriterWaitsForAnotherWriterAndThenSucceeds) {
    TestDatabase fixture;
    {
        // 400 ms is far below the default wait of 20000 ms, so the writer outlasts the holder.
        LockHolder holder(fixture.db().path, std::chrono::milliseconds(400));
        // Readers are not blocked by the writer.
        EXPECT_EQ(fixture.db().get_setting("holder"), std::nullopt);
        // Blocks inside the busy timeout until the holder commits, then goes through without an
        // error.
        fixture.db().set_setting("mine", "y");
    }
    EXPECT_EQ(fixture.db().get_setting("holder"), "x");
    EXPECT_EQ(fixture.db().get_setting("mine"), "y");
}

TEST(Transaction, LockHeldBeyondTheBusyTimeoutFailsWithoutWritingAnything) {
    // The wait ends after 300 ms while the lock is kept for 1500 ms, which leaves 1200 ms of
    // margin.
    TestDatabase fixture("EUR", DatabaseOptions{.busy_timeout = std::chrono::milliseconds(300)});
    // Well past the time-out, so a slow machine cannot see the lock released.
    LockHolder holder(fixture.db().path, std::chrono::milliseconds(1500));
    try {
        fixture.db().transaction([](SQLite::Database& connection) {
            connection.exec("INSERT INTO counterparties (name) VALUES ('half')");
        });
        FAIL() << "the write went through a held lock";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(),
                     "Базата се използва от друга програма. Затворете я и опитайте отново.");
    }
    // The holder lives to the end of the test, so this may run while the lock is still held; WAL
    // lets the read through.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM counterparties"), 0);
}

}  // namespace
}  // namespace krestal
