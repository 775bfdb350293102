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

const std::string ERROR_BOX_TITLE = "Veltrano — грешка при стартиране";
const std::string NEWER_DATABASE_LINE =
    "StateError: Базата е създадена от по-нова версия на приложението.";

class StartupWindow : public testing::StartupFolder {};

TEST_F(StartupWindow, FailedStartShowsTheErrorBoxAfterWritingTheLog) {
    make_newer_database();
    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;

    auto box = display.wait_for_window(ERROR_BOX_TITLE, program);
    ASSERT_TRUE(box) << "no error box appeared";
    // The box waits for the user; the log is already complete and no main window is shown.
    EXPECT_EQ(last_line_of(folder / "startup-error.log"), NEWER_DATABASE_LINE);
    EXPECT_FALSE(display.viewable_window("Veltrano 1.0"));
    EXPECT_TRUE(program.running());

    display.request_close(*box);
    EXPECT_EQ(program.wait(), 1);
    EXPECT_FALSE(fs::exists(folder / "Backups"));
}

TEST_F(StartupWindow, ADataFolderThatCannotBeMadeIsSaidInTheErrorBox) {
    // A file where the program's folder should be.
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "a file, not a folder";
    BackgroundProcess program(VELTRANO_EXECUTABLE, options());
    DisplaySession display;

    auto box = display.wait_for_window(ERROR_BOX_TITLE, program);
    ASSERT_TRUE(box) << "no error box appeared";
    display.request_close(*box);
    EXPECT_EQ(program.wait(), 1);
    EXPECT_TRUE(fs::is_regular_file(folder)) << "nothing of the user's is touched";
}

}  // namespace
}  // namespace krestal
