/*
 * Runs the built program with --self-test and judges it from outside, by its exit status, its
 * standard output, the log it writes and the files it leaves. The fixture gives the program a
 * temporary folder and a data folder of its own through the environment. The log is written to the
 * first, and the second shows whether the run touched user data. The source and packaged builds
 * share one expected log, to which the packaged build adds a line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/temporary_folder.h"
#include "support/process.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::run_process;

// The whole log in order; the tests compare it line by line, so a step added to the self-test must
// be added here too.
const std::vector<std::string> SOURCE_RUN_LOG = {
    "START",
    "DATABASE INITIALIZED",
    "ITEMS CREATED",
    "OUTGOING SETTLEMENT CREATED",
    "INCOMING SETTLEMENT CREATED",
    "TRANSFER CREATED",
    "HEALTH CHECKS PASSED",
    "BACKUP PASSED",
    "DATABASE RESET PASSED",
    "SELF-TEST OK",
};

// A file that can't be opened gives an empty list, so a missing log shows up as a failed
// comparison.
std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream input(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    return lines;
}

bool any_entry_starts_with(const fs::path& folder, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) return true;
    }
    return false;
}

class SelfTestRun : public ::testing::Test {
  protected:
    // Kept apart from data, because the log belongs here while the data folder must stay empty.
    platform::TemporaryFolder temp{"veltrano-e2e-"};
    platform::TemporaryFolder data{"veltrano-e2e-data-"};

    ProcessOptions options(std::vector<std::string> arguments) {
        ProcessOptions result;
        result.arguments = std::move(arguments);
        result.set_environment = {{"TEMP", temp.path().string()},
                                  {"LOCALAPPDATA", data.path().string()}};
        return result;
    }
};

TEST_F(SelfTestRun, SourceBuildLogsTenLinesPrintsOkAndLeavesNothing) {
    // An unrelated argument before the switch does not matter.
    auto result = run_process(VELTRANO_EXECUTABLE, options({"--other", "--self-test"}));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output, "SELF-TEST OK\n");
    EXPECT_EQ(lines_of(temp.path() / "Veltrano-selftest.log"), SOURCE_RUN_LOG);
    EXPECT_FALSE(any_entry_starts_with(temp.path(), "krestal-selftest-"));
    EXPECT_TRUE(fs::is_empty(data.path())) << "the self-test touched the user's data";
}

TEST_F(SelfTestRun, PackagedBuildAlsoChecksThePortablePackage) {
    auto result = run_process(VELTRANO_PACKAGED_EXECUTABLE, options({"--self-test"}));
    EXPECT_EQ(result.exit_status, 0);
    std::vector<std::string> expected = SOURCE_RUN_LOG;
    // Index 8 is "DATABASE RESET PASSED", so the new line goes between it and "BACKUP PASSED". A
    // change to the steps before it moves this position.
    expected.insert(expected.begin() + 8, "PORTABLE ARCHIVE PASSED");
    EXPECT_EQ(lines_of(temp.path() / "Veltrano-selftest.log"), expected);
    // A shorter prefix than in the source build's test, so other leftovers whose names start with
    // "krestal-" are caught as well.
    EXPECT_FALSE(any_entry_starts_with(temp.path(), "krestal-"));
}

TEST_F(SelfTestRun, WithoutStandardOutputTheLogIsTheOnlyResult) {
    {
        // The inner block closes the file before the program starts. The full comparison below
        // then fails if the old line is still there, so the log must be replaced and not extended.
        std::ofstream stale(temp.path() / "Veltrano-selftest.log");
        stale << "an earlier run\n";
    }
    auto run = options({"--self-test"});
    // With its output closed the program must still succeed and not fail on printing the result.
    run.close_standard_output = true;
    auto result = run_process(VELTRANO_EXECUTABLE, run);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(lines_of(temp.path() / "Veltrano-selftest.log"), SOURCE_RUN_LOG);
}

}  // namespace
}  // namespace krestal
