// The program asked by its environment to write its portable package and end,
// as the Windows release and check scripts ask it, with no display at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/database.h"
#include "platform/temporary_folder.h"
#include "platform/zip_archive.h"
#include "support/process.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::run_process;

class PortablePackageRequest : public ::testing::Test {
  protected:
    platform::TemporaryFolder data{"veltrano-e2e-data-"};
    // Built from data, so it must be declared after it. The "out" folder doesn't exist yet; the
    // tests create it before they start the program.
    fs::path destination = data.path() / "out" / "Veltrano преносим";

    ProcessOptions options() const {
        ProcessOptions result;
        // Points the program's data and temporary files into the test's own folder and names the
        // package to write, so the user's real data stays out of the run.
        result.set_environment = {{"LOCALAPPDATA", data.path().string()},
                                  {"TEMP", data.path().string()},
                                  {"VELTRANO_WRITE_PORTABLE_PACKAGE", destination.string()}};
        result.unset_environment = {"DISPLAY"};
        return result;
    }
};

TEST_F(PortablePackageRequest, PackagedProgramWritesThePackageOfTheDataItFinds) {
    // This is the place below LOCALAPPDATA where the started program finds its database.
    Database ready(data.path() / "Tavessa" / "Veltrano" / "krestal.db");
    ready.initialize();
    // The currency serves as a mark: finding USD in the packaged database shows that it came from
    // this one and wasn't newly made.
    ready.set_base_currency("USD");
    fs::create_directories(destination.parent_path());

    auto result = run_process(VELTRANO_PACKAGED_EXECUTABLE, options());

    // The request names the package without an extension; the program adds ".zip" and prints the
    // full path as its only output.
    const fs::path written = destination.string() + ".zip";
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output, written.string() + "\n");
    ZipReader package(written);
    std::vector<std::string> names = package.entry_names();
    // Sorted because the order of the entries isn't part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Data/krestal.db", "README.txt", "Veltrano.exe",
                                               "portable.mode"}));

    const fs::path unpacked = data.path() / "unpacked.db";
    // A database opens from a file, so the entry is unpacked first. The temporary stream closes
    // with this statement, before the file is opened below.
    std::ofstream(unpacked, std::ios::binary) << package.read_entry("Data/krestal.db");
    ASSERT_TRUE(Database(unpacked).base_currency().has_value());
    EXPECT_EQ(Database(unpacked).base_currency()->code, "USD");
}

TEST_F(PortablePackageRequest, SourceBuildRefusesAndWritesNothing) {
    fs::create_directories(destination.parent_path());

    auto result = run_process(VELTRANO_EXECUTABLE, options());

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "");
    // The folder was created empty, so even a partly written package would show here.
    EXPECT_TRUE(fs::is_empty(destination.parent_path()));
}

}  // namespace
}  // namespace krestal
