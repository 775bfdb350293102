/*
 * Runs the real program as a separate process on a prepared data folder and judges it from
 * outside, by window titles, exit codes and the files left behind. Each test puts the folder into
 * some state, starts a BackgroundProcess, finds the expected window through a DisplaySession and
 * asks it to close. It then waits for the process to end before reading files, so that nothing is
 * compared while the program may still be writing. A failed start is expected to exit with 1 and a
 * normally closed main window with 0.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/database.h"
#include "db/database_access.h"
#include "startup_support.h"
#include "support/process.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

using testing::BackgroundProcess;
using testing::DisplaySession;
using testing::last_line_of;

const std::string ERROR_BOX_TITLE = "Veltrano — грешка при стартиране";
// Compared with the whole last line of the log, so the error's type prefix has to match as well as
// the message.
const std::string NEWER_DATABASE_LINE =
    "StateError: Базата е създадена от по-нова версия на приложението.";

class StartupWindow : public testing::StartupFolder {
  protected:
    // One page in the middle of the accounts', past the settings the start
    // reads first, overwritten as a failing disk leaves it.
    void damage_a_page_of_accounts() {
        // Declared outside the block so that the SQLite connection is closed before the file is
        // opened again for raw writing.
        long long page = 0;
        {
            SQLite::Database file(database.string());
            // dbstat has a row for each page, so OFFSET 2 picks the third leaf of the table by
            // page number. With fewer than three leaves there is no row and getting the value
            // throws, which is why the callers insert 200 accounts first.
            page = file.execAndGet(
                           "SELECT pageno FROM dbstat WHERE name = 'accounts' AND pagetype = "
                           "'leaf' ORDER BY pageno LIMIT 1 OFFSET 2")
                       .getInt64();
        }
        // Opening with both in and out keeps the existing content; out alone would truncate the
        // database to nothing.
        std::fstream file(database, std::ios::binary | std::ios::in | std::ios::out);
        // Pages count from 1 and are taken to be 4096 bytes long: page 5 starts at 4 * 4096 =
        // 16384, and writing starts at 16392. The 8 bytes skipped are the leaf's header, so the
        // page still looks like a leaf while its cell pointers are lost.
        file.seekp((page - 1) * 4096 + 8);
        // 8 + 2000 is less than 4096, so the neighbouring page stays intact.
        file << std::string(2000, '\xff');
    }
};

TEST_F(StartupWindow, FailedStartShowsTheErrorBoxAfterWritingTheLog) {
    make_newer_database();
    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;

    auto box = display.wait_for_window(ERROR_BOX_TITLE, program);
    // ASSERT leaves the test here when no window came, so the dereference of box below never meets
    // an empty value.
    ASSERT_TRUE(box) << "no error box appeared";
    // The box waits for the user; the log is already complete and no main window is shown.
    EXPECT_EQ(last_line_of(folder / "startup-error.log"), NEWER_DATABASE_LINE);
    EXPECT_FALSE(display.viewable_window("Veltrano 1.0"));
    EXPECT_TRUE(program.running());

    display.request_close(*box);
    EXPECT_EQ(program.wait(), 1);
    // A start refused because of a newer database must not get as far as making a backup.
    EXPECT_FALSE(fs::exists(folder / "Backups"));
}

TEST_F(StartupWindow, AFileAnotherProgramHoldsIsSaidBeforeTheUsualWaitIsOver) {
    make_ready_version_1_database();
    SQLite::Database holder(database.string(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock at once, without any row being changed. The transaction is
    // never ended in the test, and holder is declared before the program, so the lock lasts for
    // the program's whole run.
    holder.exec("BEGIN IMMEDIATE");
    // Taken before the launch, so the 15 seconds below include the time the process needs to come
    // up.
    const auto started = std::chrono::steady_clock::now();
    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;

    auto box = display.wait_for_window(ERROR_BOX_TITLE, program);
    ASSERT_TRUE(box) << "no error box appeared";
    // An operation of the open window waits 20 s for a lock; the start does not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_EQ(last_line_of(folder / "startup-error.log"),
              "StateError: Базата се използва от друга програма. Затворете я и опитайте отново.");
    display.request_close(*box);
    EXPECT_EQ(program.wait(), 1);
}

TEST_F(StartupWindow, ADataFolderThatCannotBeMadeIsSaidInTheErrorBox) {
    // A file where the program's folder should be.
    fs::create_directories(folder.parent_path());
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the program starts.
    std::ofstream(folder) << "a file, not a folder";
    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;

    auto box = display.wait_for_window(ERROR_BOX_TITLE, program);
    ASSERT_TRUE(box) << "no error box appeared";
    display.request_close(*box);
    EXPECT_EQ(program.wait(), 1);
    EXPECT_TRUE(fs::is_regular_file(folder)) << "nothing of the user's is touched";
}

TEST_F(StartupWindow, APageDamagedInTheMiddleLeadsToTheWayBackAndCostsNoGoodCopy) {
    make_ready_version_1_database();
    {
        Database ready(database);
        ready.initialize();
        for (int index = 0; index < 200; ++index) {
            ready.save_account("Сметка " + std::to_string(index), ACCOUNT_BANK);
        }
        auto connection = ready.connect();
        // Moves what is still in the write-ahead log into the main file and empties the log. The
        // damage is written to the main file only, and a newer copy of the page in the log would
        // hide it.
        connection->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    // Yesterday's start left a good copy of today.
    {
        BackgroundProcess first(VELTRANO_EXECUTABLE, options());
        DisplaySession display;
        auto window = display.wait_for_window("Veltrano 1.0", first);
        ASSERT_TRUE(window);
        display.request_close(*window);
        ASSERT_EQ(first.wait(), 0);
    }
    fs::path copy;
    // Keeps the entry visited last, and directory order is unspecified, so this identifies the
    // good copy only while the folder holds a single file.
    for (const auto& entry : fs::directory_iterator(folder / "Backups")) copy = entry.path();
    std::ifstream good_input(copy, std::ios::binary);
    // Read before the damage is done, as the reference for the byte comparison at the end.
    const std::string good(std::istreambuf_iterator<char>(good_input), {});
    damage_a_page_of_accounts();

    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;
    auto recovery = display.wait_for_window("Veltrano — възстановяване на данните", program);
    ASSERT_TRUE(recovery) << "no recovery window appeared";
    EXPECT_FALSE(display.viewable_window("Veltrano 1.0"));
    display.request_close(*recovery);
    // The exit code is left unchecked; the wait is here so that the backup folder is read after
    // the program has finished with it.
    program.wait();
    std::ifstream kept_input(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept_input), {}), good);
    bool damaged_kept = false;
    for (const auto& entry : fs::directory_iterator(folder / "Backups")) {
        // One matching name is enough: the flag stays set when later entries, such as the good
        // copy, do not match.
        damaged_kept = damaged_kept || entry.path().filename().string().ends_with("-повредена.db");
    }
    EXPECT_TRUE(damaged_kept);
}

TEST_F(StartupWindow, ADamagedFileOfAnOlderVersionIsNeverWrittenToBringItUpToDate) {
    make_ready_version_1_database();
    {
        Database ready(database);
        auto connection = ready.connect();
        // The rows go in by plain SQL and initialize() is not called, unlike in the test before,
        // because the file has to remain one of an older version.
        for (int index = 0; index < 200; ++index) {
            SQLite::Statement insert(connection.handle(),
                                     "INSERT INTO accounts (name, account_type, currency_id) "
                                     "VALUES (?, 1, 1)");
            insert.bind(1, "Сметка " + std::to_string(index));
            insert.exec();
        }
        connection->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    damage_a_page_of_accounts();
    // Taken after the damage, so the final comparison fails on any byte the program changes in the
    // file, be it a repair or an upgrade.
    std::ifstream before_input(database, std::ios::binary);
    const std::string before(std::istreambuf_iterator<char>(before_input), {});

    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;
    auto recovery = display.wait_for_window("Veltrano — възстановяване на данните", program);
    ASSERT_TRUE(recovery) << "no recovery window appeared";
    display.request_close(*recovery);
    program.wait();
    std::ifstream after_input(database, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after_input), {}), before);
}

TEST_F(StartupWindow, ClosingTheWindowWhileItsFirstQuestionShowsEndsTheProgramCleanly) {
    // A business with its currency and no account yet: the window asks for one.
    fs::create_directories(folder);
    {
        Database ready(database);
        ready.initialize();
        ready.set_base_currency("EUR");
    }
    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;
    auto window = display.wait_for_window("Veltrano 1.0", program);
    ASSERT_TRUE(window) << "no main window appeared";
    ASSERT_TRUE(display.wait_for_window("Първа стъпка", program)) << "no question appeared";

    // The request goes to the main window while the question is still open above it, so both have
    // to be seen first.
    display.request_close(*window);
    EXPECT_EQ(program.wait(), 0);
    EXPECT_FALSE(fs::exists(folder / "startup-error.log"));
    EXPECT_FALSE(display.viewable_window("Първа стъпка"));
}

TEST_F(StartupWindow, ClosingTheWindowWhileALoadFailureIsToldEndsTheProgramCleanly) {
    // Balances that only a file written by other means holds: together they
    // leave 64 bits, so the dashboard cannot be loaded and says so at start.
    fs::create_directories(folder);
    {
        Database ready(database);
        ready.initialize();
        ready.set_base_currency("EUR");
        const Id account = ready.save_account("Банка", ACCOUNT_BANK);
        auto connection = ready.connect();
        for (int leg = 0; leg < 2; ++leg) {
            SQLite::Statement insert(connection.handle(),
                                     "INSERT INTO cash_transactions (transaction_date, "
                                     "account_id, direction, transaction_type, amount_minor, "
                                     "currency_id, base_amount_minor) "
                                     "VALUES ('2026-01-01', ?1, 1, 4, ?2, 1, ?2)");
            insert.bind(1, account);
            // Each amount fits in a signed 64-bit integer, whose maximum is about 9.22e18, but the
            // two legs add up to 1.2e19. The statement uses ?2 twice, so the base amount overflows
            // in the same way.
            insert.bind(2, std::int64_t{6'000'000'000'000'000'000});
            insert.exec();
        }
    }
    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;
    auto window = display.wait_for_window("Veltrano 1.0", program);
    ASSERT_TRUE(window) << "no main window appeared";
    ASSERT_TRUE(display.wait_for_window("Данните не могат да бъдат заредени", program))
        << "no box appeared";

    display.request_close(*window);
    EXPECT_EQ(program.wait(), 0);
    // The streamed text is evaluated only when the check fails, so the log is read only if it
    // exists.
    EXPECT_FALSE(fs::exists(folder / "startup-error.log"))
        << last_line_of(folder / "startup-error.log");
    EXPECT_FALSE(display.viewable_window(ERROR_BOX_TITLE));
}

}  // namespace
}  // namespace krestal
