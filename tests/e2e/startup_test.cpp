/*
 * Starts the real program on a prepared data folder and checks what it leaves there: the database,
 * the daily copy in Backups and startup-error.log. Starts expected to fail run without a display,
 * so that they end by themselves. Starts expected to succeed run in the background until the main
 * window appears, which is then closed as a user would close it. The files are examined after the
 * program has ended.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "startup_support.h"
#include "support/process.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

using testing::BackgroundProcess;
using testing::DisplaySession;
using testing::last_line_of;

class Startup : public testing::StartupFolder {
  protected:
    // Starts the program with the arguments, waits for its main window and
    // closes it; the exit status, or -100 when no main window appeared.
    int start_and_close_the_window(const std::vector<std::string>& arguments = {}) {
        // The arguments pass through options(), which also directs the program to the test's own
        // data folder.
        BackgroundProcess program(VELTRANO_EXECUTABLE, options(arguments));
        DisplaySession display;
        auto window = display.wait_for_window("Veltrano 1.0", program);
        // A value apart from the expected 0, so a window that never came isn't mistaken for a
        // normal end.
        if (!window) return -100;
        display.request_close(*window);
        return program.wait();
    }

    bool has_daily_copy() {
        // Iterating over a folder that doesn't exist would throw, so its absence is answered
        // first.
        if (!fs::exists(folder / "Backups")) return false;
        for (const auto& entry : fs::directory_iterator(folder / "Backups")) {
            if (entry.path().filename().string().starts_with("krestal-")) return true;
        }
        return false;
    }
};

TEST_F(Startup, NewerDatabaseIsLoggedAndMakesNoDailyCopy) {
    make_newer_database();
    auto result = start_without_display();
    EXPECT_NE(result.exit_status, 0);
    EXPECT_EQ(last_line_of(folder / "startup-error.log"),
              "StateError: Базата е създадена от по-нова версия на приложението.");
    // The version is refused before any copy is made, so not even the folder appears.
    EXPECT_FALSE(fs::exists(folder / "Backups"));
}

TEST_F(Startup, SecondFailureReplacesTheLogAndASuccessLeavesIt) {
    make_newer_database();
    start_without_display();
    start_without_display();
    std::ifstream log(folder / "startup-error.log");
    std::string content((std::istreambuf_iterator<char>(log)), {});
    // The first and the last occurrence are at the same place when the text is there once; a log
    // that grew with the second failure would hold it twice.
    EXPECT_EQ(content.find("could not start"), content.rfind("could not start")) << content;

    // The database with the newer version has to go first, since the same path now gets one the
    // program can open. The log isn't removed, which lets the last check see that a successful
    // start keeps it.
    fs::remove(database);
    make_ready_version_1_database();
    EXPECT_EQ(start_and_close_the_window(), 0);
    EXPECT_TRUE(fs::exists(folder / "startup-error.log"));
}

TEST_F(Startup, NormalStartUpgradesTheDatabaseMakesTheDailyCopyAndEndsWithTheWindow) {
    make_ready_version_1_database();
    // Switches that differ from "--self-test" are ignored.
    EXPECT_EQ(start_and_close_the_window({"--Self-Test", "--self-test=1"}), 0);
    EXPECT_FALSE(fs::exists(data.path() / "Veltrano-selftest.log"));
    SQLite::Database file(database.string());
    // The file began at version 1, so reaching SCHEMA_VERSION shows that the upgrade ran during
    // this start.
    EXPECT_EQ(file.execAndGet("PRAGMA user_version").getInt(), SCHEMA_VERSION);
    EXPECT_TRUE(has_daily_copy());
}

TEST_F(Startup, TwoStartsThatChangeNothingLeaveTheFileAndItsCopyAsTheyWere) {
    make_ready_version_1_database();
    // The first start upgrades the database and makes the daily copy. Only after it is there
    // nothing left to change, so the state to compare with is taken afterwards.
    ASSERT_EQ(start_and_close_the_window(), 0);
    const auto bytes_of = [](const fs::path& file) {
        std::ifstream input(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(input), {});
    };
    fs::path copy;
    // The first start is expected to leave one entry in the folder, and its path is kept for the
    // time check.
    for (const auto& entry : fs::directory_iterator(folder / "Backups")) copy = entry.path();
    const std::string bytes = bytes_of(database);
    // The time is compared besides the content, because rewriting the file with the same bytes
    // would otherwise go unnoticed.
    const fs::file_time_type written = fs::last_write_time(database);
    const fs::file_time_type copied = fs::last_write_time(copy);
    for (int start = 0; start < 2; ++start) ASSERT_EQ(start_and_close_the_window(), 0);
    EXPECT_EQ(bytes_of(database), bytes);
    EXPECT_EQ(fs::last_write_time(database), written);
    EXPECT_EQ(fs::last_write_time(copy), copied);
}

TEST_F(Startup, FailingDailyCopyStopsTheStart) {
    make_ready_version_1_database();
    // A file with the folder's name makes it impossible to create the folder, which forces the
    // copy to fail on an otherwise good database.
    std::ofstream(folder / "Backups") << "a file where the folder should be";
    auto result = start_without_display();
    EXPECT_NE(result.exit_status, 0);
    // The system's own words follow in parentheses.
    const std::string line = last_line_of(folder / "startup-error.log");
    // Only the beginning is compared, up to the opening parenthesis, as the text after it depends
    // on the system.
    EXPECT_TRUE(line.starts_with("StateError: Папката „" + (folder / "Backups").string() +
                                 "“ не може да бъде създадена. Проверете дали пътят е верен, дали "
                                 "в него няма файл със същото име и дали имате права за запис. ("))
        << line;
}

TEST_F(Startup, ADamagedFileIsLoggedAndLeftAsItIsWhenNoWindowCanOfferRecovery) {
    fs::create_directories(folder);
    // Plain text in place of a database, so the program can't read it as one.
    const std::string damaged = "Бележки вместо база.";
    std::ofstream(database, std::ios::binary) << damaged;
    auto result = start_without_display();
    EXPECT_NE(result.exit_status, 0);
    EXPECT_TRUE(
        last_line_of(folder / "startup-error.log").starts_with("StateError: Файлът на базата"));
    std::ifstream kept(database, std::ios::binary);
    // The bytes must be the same as before: a failed start may neither repair nor replace the
    // damaged file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
    EXPECT_FALSE(fs::exists(folder / "Backups"));
}

}  // namespace
}  // namespace krestal
