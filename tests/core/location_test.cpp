/*
 * Checks which database path is chosen from an application folder and an optional per-user folder,
 * and what is copied from a former location on the way. The fixture gives each test fresh empty
 * folders; a test lays out files, resolves the path, then inspects the result on disk. Small
 * databases holding one marker text show which file's content ended up at the target. The last two
 * tests go through the Database constructor instead of calling the resolver directly.
 */
#include "db/location.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "db/database.h"
#include "platform/paths.h"
#include "platform/temporary_folder.h"
#include "support/environment.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

// An application folder and a per-user folder side by side in one temporary folder.
class LocationTest : public ::testing::Test {
  protected:
    // Must stay the first member: app and local are initialised from root.path(), and members are
    // initialised in the order of declaration.
    platform::TemporaryFolder root{"krestal-location-"};
    fs::path app = root.path() / "app";
    fs::path local = root.path() / "local";

    void SetUp() override {
        fs::create_directories(app);
        fs::create_directories(local);
    }

    // Expects a file that does not exist yet, since CREATE TABLE fails on a second run. The parent
    // folder is made first because SQLite creates a file but no folders.
    static void write_database(const fs::path& file, const std::string& marker) {
        fs::create_directories(file.parent_path());
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE marker (text TEXT)");
        SQLite::Statement insert(db, "INSERT INTO marker VALUES (?)");
        insert.bind(1, marker);
        insert.exec();
    }

    // Opens with the library's read-only default, so a missing file throws here instead of being
    // created empty.
    static std::string marker_of(const fs::path& file) {
        SQLite::Database db(file.string());
        return db.execAndGet("SELECT text FROM marker").getString();
    }
};

TEST_F(LocationTest, PortableMarkerFileOrFolderSelectsDataBesideTheExecutable) {
    // The temporary stream closes at the end of the statement, so the marker is on disk before the
    // path is resolved.
    std::ofstream(app / "portable.mode") << "portable\n";
    EXPECT_EQ(resolve_database_path(app, local), app / "Data" / "krestal.db");
    fs::remove(app / "portable.mode");
    fs::create_directory(app / "portable.mode");
    EXPECT_EQ(resolve_database_path(app, local), app / "Data" / "krestal.db");
}

TEST_F(LocationTest, PerUserFolderAndItsFallback) {
    EXPECT_EQ(resolve_database_path(app, local), local / "Tavessa" / "Veltrano" / "krestal.db");
    EXPECT_EQ(resolve_database_path(app, std::nullopt),
              app / "Data" / "Tavessa" / "Veltrano" / "krestal.db");
}

TEST_F(LocationTest, FormerDatabaseAndBackupsAreCopiedOnceAndLeftInPlace) {
    fs::path former = local / "Tavessa" / "Krestal";
    write_database(former / "krestal.db", "former");
    fs::create_directories(former / "Backups" / "nested");
    std::ofstream(former / "Backups" / "krestal-20240101.db") << "old copy";
    std::ofstream(former / "Backups" / "nested" / "note.txt") << "nested";
    fs::path target = local / "Tavessa" / "Veltrano";
    fs::create_directories(target / "Backups");
    // Same name as a former backup but other content, so the merge has to replace it; own.db has
    // no counterpart and has to survive.
    std::ofstream(target / "Backups" / "krestal-20240101.db") << "to be overwritten";
    std::ofstream(target / "Backups" / "own.db") << "stays";
    // Two days back, so a copy stamped with the current time cannot pass the comparison below.
    auto old_time =
        fs::last_write_time(former / "Backups" / "krestal-20240101.db") - std::chrono::hours(48);
    fs::last_write_time(former / "Backups" / "krestal-20240101.db", old_time);

    fs::path result = resolve_database_path(app, local);

    EXPECT_EQ(result, target / "krestal.db");
    EXPECT_EQ(marker_of(result), "former");
    EXPECT_TRUE(fs::exists(former / "krestal.db"));
    std::ifstream merged(target / "Backups" / "krestal-20240101.db");
    std::string text((std::istreambuf_iterator<char>(merged)), {});
    EXPECT_EQ(text, "old copy");
    EXPECT_EQ(fs::last_write_time(target / "Backups" / "krestal-20240101.db"), old_time);
    EXPECT_TRUE(fs::exists(target / "Backups" / "own.db"));
    EXPECT_TRUE(fs::exists(target / "Backups" / "nested" / "note.txt"));
}

TEST_F(LocationTest, FormerChangesStillInTheWriteAheadLogAreCopied) {
    fs::path former_file = local / "Tavessa" / "Krestal" / "krestal.db";
    write_database(former_file, "before");
    // Stays open until the test ends: closing the last connection would move the log into the main
    // file and remove it.
    SQLite::Database holder(former_file.string(), SQLite::OPEN_READWRITE);
    holder.exec("PRAGMA journal_mode = WAL");
    // Without automatic checkpoints the update stays in the log and the main file still says
    // "before", which is what a plain copy of that file alone would yield.
    holder.exec("PRAGMA wal_autocheckpoint = 0");
    holder.exec("UPDATE marker SET text = 'in the log'");
    fs::path wal = former_file;
    wal += "-wal";
    // Guards the premise; with no log file the check below would prove nothing.
    ASSERT_TRUE(fs::exists(wal));

    EXPECT_EQ(marker_of(resolve_database_path(app, local)), "in the log");
}

TEST_F(LocationTest, ExistingTargetIsNeverOverwritten) {
    write_database(local / "Tavessa" / "Krestal" / "krestal.db", "former");
    write_database(local / "Tavessa" / "Veltrano" / "krestal.db", "current");
    EXPECT_EQ(marker_of(resolve_database_path(app, local)), "current");
}

TEST_F(LocationTest, FormerFileThatIsNoDatabaseFailsAndLeavesNoTarget) {
    fs::path former = local / "Tavessa" / "Krestal";
    fs::create_directories(former);
    // Long enough to hold a SQLite header, but the bytes are not one.
    std::ofstream(former / "krestal.db") << std::string(4096, 'x');
    EXPECT_THROW(resolve_database_path(app, local), std::exception);
    EXPECT_FALSE(fs::exists(local / "Tavessa" / "Veltrano" / "krestal.db"));
}

TEST_F(LocationTest, DefaultLocationFollowsLocalAppData) {
    // Set before the Database is constructed, because the default constructor takes its location
    // from this variable.
    krestal::testing::ScopedEnvironment local_app_data("LOCALAPPDATA", platform::utf8(local));
    Database database;
    EXPECT_EQ(database.path, local / "Tavessa" / "Veltrano" / "krestal.db");
    EXPECT_TRUE(fs::is_directory(local / "Tavessa" / "Veltrano"));
    EXPECT_FALSE(fs::exists(database.path)) << "the constructor must not create the file";
}

TEST_F(LocationTest, GivenPathSkipsTheRules) {
    // Neither the folder nor the file exists yet; the constructor makes the folder.
    Database database(root.path() / "deep" / "given.db");
    EXPECT_EQ(database.path, root.path() / "deep" / "given.db");
    EXPECT_TRUE(fs::is_directory(root.path() / "deep"));
}

}  // namespace
}  // namespace krestal
