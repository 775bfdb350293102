// The toolkit's script libraries unpacked once into a folder of the
// program's own and used as they are on every later start.

#include "platform/script_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/temporary_folder.h"
#include "platform/zip_archive.h"
#include "support/file_bytes.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

// Holds a small archive in memory and the path of a root folder that does not exist yet, so the
// first unpack() has to create it.
class ScriptLibraryTest : public ::testing::Test {
  protected:
    ScriptLibraryTest() {
        {
            // The block ends the writer's life before the file is read back, and close() completes
            // the archive first.
            ZipWriter writer(folder_.path() / "library.zip");
            writer.add_text("tcl8.6/init.tcl", "# init\n");
            writer.add_text("tk8.6/tk.tcl", "# tk\n");
            writer.close();
        }
        archive_ = testing::read_bytes(folder_.path() / "library.zip");
        root_ = folder_.path() / "Runtime";
    }

    // The same bytes go in under each digest. The digest alone decides the folder name, "d1"
    // giving tcl-tk-d1, and thus whether a copy counts as current.
    fs::path unpack(const std::string& digest = "d1") {
        return platform::unpacked_once(
            {reinterpret_cast<const unsigned char*>(archive_.data()), archive_.size()}, digest,
            root_, "tcl-tk-" + digest);
    }

    static void touch(const fs::path& file) { std::ofstream(file) << "x"; }

    platform::TemporaryFolder folder_{"krestal-test-"};
    std::string archive_;
    fs::path root_;
};

TEST_F(ScriptLibraryTest, IsUnpackedOnceAndUsedAsItIsAfterwards) {
    const fs::path folder = unpack();
    EXPECT_EQ(folder, root_ / "tcl-tk-d1");
    EXPECT_EQ(testing::read_bytes(folder / "tcl8.6" / "init.tcl"), "# init\n");
    EXPECT_FALSE(fs::exists(folder / "library.zip"));

    // A second start finds the whole copy and writes nothing.
    touch(folder / "sentinel");
    // The sentinel is not part of the archive, so it survives only if the folder was left alone;
    // unpacking again would drop it, as the next test shows.
    EXPECT_EQ(unpack(), folder);
    EXPECT_TRUE(fs::exists(folder / "sentinel"));
}

TEST_F(ScriptLibraryTest, ACopyWithoutItsMarkIsUnpackedAgain) {
    const fs::path folder = unpack();
    touch(folder / "sentinel");
    // Without this file the copy counts as unfinished, even with its scripts in place, and the
    // whole folder is replaced.
    fs::remove(folder / "unpacked.sha256");
    EXPECT_EQ(unpack(), folder);
    EXPECT_FALSE(fs::exists(folder / "sentinel"));
    EXPECT_TRUE(fs::exists(folder / "tk8.6" / "tk.tcl"));
}

TEST_F(ScriptLibraryTest, AnotherVersionReplacesTheStaleCopiesAndHalves) {
    unpack("d1");
    fs::create_directories(root_ / "partial-left-by-an-ended-start");
    const fs::path newer = unpack("d2");
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_))
        left.push_back(entry.path());
    // One remaining entry proves that the d1 copy and the abandoned half are gone and that
    // unpacking left no working folder of its own.
    EXPECT_EQ(left, std::vector<fs::path>{newer});
}

TEST(RuntimeRoot, IsBesideAPortableProgramElseInTheUsersData) {
    platform::TemporaryFolder folder("krestal-test-");
    const fs::path app = folder.path() / "app";
    const fs::path local = folder.path() / "Локални данни";
    fs::create_directories(app);
    EXPECT_EQ(platform::runtime_root(app, local), local / "Tavessa" / "Veltrano" / "Runtime");
    // Without the marker file and without a user data folder there is no place to unpack to, which
    // is reported as an empty optional.
    EXPECT_EQ(platform::runtime_root(app, std::nullopt), std::nullopt);
    // The temporary stream closes at the end of this statement, so the marker is on disk before
    // the next call looks for it.
    std::ofstream(app / "portable.mode") << "portable\n";
    EXPECT_EQ(platform::runtime_root(app, local), app / "Runtime");
}

}  // namespace
}  // namespace krestal
