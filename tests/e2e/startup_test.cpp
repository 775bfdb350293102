#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temporary_folder.h"
#include "support/process.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::run_process;

std::string last_line_of(const fs::path& file) {
    std::ifstream input(file);
    std::string line;
    std::string last;
    while (std::getline(input, line)) last = line;
    return last;
}

class Startup : public ::testing::Test {
  protected:
    platform::TemporaryFolder data{"veltrano-e2e-data-"};
    fs::path folder = data.path() / "Tavessa" / "Veltrano";
    fs::path database = folder / "krestal.db";

    testing::ProcessResult start(std::vector<std::string> arguments = {}) {
        ProcessOptions options;
        options.arguments = std::move(arguments);
        options.set_environment = {{"LOCALAPPDATA", data.path().string()},
                                   {"TEMP", data.path().string()}};
        return run_process(VELTRANO_EXECUTABLE, options);
    }

    void make_newer_database() {
        fs::create_directories(folder);
        SQLite::Database file(database.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        file.exec("PRAGMA user_version = 3");
    }
};

TEST_F(Startup, NewerDatabaseIsLoggedAndMakesNoDailyCopy) {
    make_newer_database();
    auto result = start();
    EXPECT_NE(result.exit_status, 0);
    EXPECT_EQ(last_line_of(folder / "startup-error.log"),
              "StateError: Базата е създадена от по-нова версия на приложението.");
    EXPECT_FALSE(fs::exists(folder / "Backups"));
}

TEST_F(Startup, SecondFailureReplacesTheLogAndASuccessLeavesIt) {
    make_newer_database();
    start();
    start();
    std::ifstream log(folder / "startup-error.log");
    std::string content((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(content.find("could not start"), content.rfind("could not start")) << content;

    fs::remove(database);
    auto result = start();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(fs::exists(folder / "startup-error.log"));
}

TEST_F(Startup, NormalStartUpgradesTheDatabaseAndMakesTheDailyCopy) {
    // Switches that differ from "--self-test" are ignored.
    auto result = start({"--Self-Test", "--self-test=1"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output, "");
    ASSERT_TRUE(fs::exists(database));
    SQLite::Database file(database.string());
    EXPECT_EQ(file.execAndGet("PRAGMA user_version").getInt(), 2);
    bool has_daily_copy = false;
    for (const auto& entry : fs::directory_iterator(folder / "Backups")) {
        has_daily_copy |= entry.path().filename().string().starts_with("krestal-");
    }
    EXPECT_TRUE(has_daily_copy);
}

TEST_F(Startup, FailingDailyCopyStopsTheStart) {
    fs::create_directories(folder);
    std::ofstream(folder / "Backups") << "a file where the folder should be";
    auto result = start();
    EXPECT_NE(result.exit_status, 0);
    EXPECT_TRUE(last_line_of(folder / "startup-error.log").starts_with("FileSystemError: "));
}

}  // namespace
}  // namespace krestal
