/*
 * Checks the automatic daily copy of the database: where it goes, when it is made, remade or
 * skipped, and which older copies are deleted after it. The fixture pairs a temporary database
 * with a service on it, and places files whose ages are counted from one fixed moment. The
 * rotation tests start from a folder already full of copies, then compare the names left after a
 * call. A final test checks that the portable package is refused without leaving files behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/backup_service.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/environment.h"
#include "support/file_bytes.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TestDatabase;

using testing::read_bytes;

// A set, because a folder is read in no fixed order. Only direct entries are listed, and a folder
// that does not exist makes the iterator throw.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// "krestal-" + the date as YYYYMMDD + ".db", `days` from today.
std::string daily_name(int days) {
    // A negative number of days names an earlier copy: -3 gives the name made three days ago.
    std::string date = add_days(platform::local_date_iso(), days);
    std::erase(date, '-');
    return "krestal-" + date + ".db";
}

class AutomaticBackupTest : public ::testing::Test {
  protected:
    // Only builds the path; it creates nothing, so a test can still check that the folder is
    // absent.
    fs::path backups() const { return fixture_.folder() / "Backups"; }

    // A file in "Backups" with a modification time `age` before now.
    void place(const std::string& name, fs::file_time_type::duration age) {
        // Does nothing when the folder is already there, so several files can be placed one after
        // another.
        fs::create_directories(backups());
        // The unnamed stream is closed at the end of this statement. Were it still open, its late
        // write could replace the time set next.
        std::ofstream(backups() / name, std::ios::binary) << name;
        // A negative age puts the time ahead of now, which makes a file newer than anything the
        // test has written.
        fs::last_write_time(backups() / name, now_ - age);
    }

    // Declared before the service, which is built from this database and is destroyed before it.
    TestDatabase fixture_;
    BackupService service_{fixture_.db()};
    // Whole seconds, which every file system stores exactly (Windows keeps 100 ns).
    const fs::file_time_type now_ =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now());
};

TEST_F(AutomaticBackupTest, FolderIsBesideTheDatabaseAndNotCreatedByTheQuery) {
    EXPECT_EQ(service_.automatic_backup_directory(), fixture_.db().path.parent_path() / "Backups");
    EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(AutomaticBackupTest, NoDatabaseFileMeansNoCopyAndNoFolder) {
    const fs::path folder = fixture_.folder() / "elsewhere";
    Database absent(folder / "krestal.db");
    EXPECT_EQ(BackupService(absent).create_automatic_backup(), std::nullopt);
    // The listing throws for a missing folder, so this line also needs "elsewhere" to exist and to
    // hold neither a database nor a "Backups" folder.
    EXPECT_TRUE(names_in(folder).empty());
}

TEST_F(AutomaticBackupTest, TodaysCopyIsMadeAgainOnlyWhenTheDataWasWrittenSince) {
    const std::optional<fs::path> first = service_.create_automatic_backup();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, backups() / daily_name(0));
    EXPECT_EQ(names_in(backups()), std::set<std::string>{daily_name(0)});
    // Opening the copy as a database and reading from it shows more than its name does: it is a
    // usable database with the same currencies.
    EXPECT_EQ(Database(*first).list_currencies().size(), fixture_.db().list_currencies().size());

    // Nothing written since: the copy stays as it is.
    const std::string bytes = read_bytes(*first);
    const fs::file_time_type copied = fs::last_write_time(*first);
    // Only reads, which must not count as a change that calls for a new copy.
    fixture_.db().list_accounts();
    EXPECT_EQ(service_.create_automatic_backup(), first);
    EXPECT_EQ(read_bytes(*first), bytes);
    EXPECT_EQ(fs::last_write_time(*first), copied);

    // A change after the copy: the copy takes it, under the same name.
    fs::last_write_time(*first, now_ - 2h);
    // The copy was just dated two hours back, so this write is later beyond doubt; without that,
    // both could fall so close together that their times could not tell them apart.
    fixture_.db().save_account("Банка", ACCOUNT_BANK);
    EXPECT_EQ(service_.create_automatic_backup(), first);
    // Stops the test if the list is not of length one, because the next line reads its first
    // element.
    ASSERT_EQ(Database(*first).list_accounts().size(), 1u);
    EXPECT_EQ(Database(*first).list_accounts()[0].name, "Банка");
    EXPECT_EQ(names_in(backups()), std::set<std::string>{daily_name(0)}) << "no partial file left";
}

TEST_F(AutomaticBackupTest, NoCopyBeforeTheBaseCurrencyIsChosen) {
    TestDatabase fresh("");
    EXPECT_EQ(BackupService(fresh.db()).create_automatic_backup(), std::nullopt);
    EXPECT_FALSE(fs::exists(fresh.folder() / "Backups"));
}

// Fourteen earlier daily copies whose times do not follow their names, so that
// only ordering by modification time picks the right ones.
class RotationTest : public AutomaticBackupTest {
  protected:
    RotationTest() {
        // 5 and 14 share no factor, so the fourteen days get fourteen different ages from 1 to 14
        // and no tie can blur the order. For day 3: 15 % 14 + 1 = 2 days.
        for (int day = 1; day <= 14; ++day) {
            place(daily_name(-day), std::chrono::hours(24 * ((day * 5) % 14 + 1)));
        }
        // Ages in days: day 1 → 6, 2 → 11, 3 → 2, 4 → 7, 5 → 12, 6 → 3, 7 → 8,
        // 8 → 13, 9 → 4, 10 → 9, 11 → 14, 12 → 5, 13 → 10, 14 → 1.
        place("before-restore-20200101-000000.db", std::chrono::hours(24 * 3000));
        // At 3000 days these files are much older than the daily copies, so a rotation that went
        // by time without looking at the name would delete them first.
        place("before-reset-20200101-000000.krestalbackup", std::chrono::hours(24 * 3000));
        place("x.krestalbackup", std::chrono::hours(24 * 3000));
        place("notes.db", std::chrono::hours(24 * 3000));
    }

    std::set<std::string> daily_names_left() {
        std::set<std::string> names;
        for (const std::string& name : names_in(backups())) {
            // The same beginning that daily_name gives; "notes.db" shares only the extension and
            // is left out.
            if (name.starts_with("krestal-")) names.insert(name);
        }
        return names;
    }

    void expect_other_files_kept() {
        for (const char* name :
             {"before-restore-20200101-000000.db", "before-reset-20200101-000000.krestalbackup",
              "x.krestalbackup", "notes.db"}) {
            EXPECT_TRUE(fs::exists(backups() / name)) << name;
        }
    }
};

TEST_F(RotationTest, FifteenCopiesLoseTheOldestByTime) {
    // Today's copy is the fifteenth, and one has to go. By name the oldest would be day 14, but
    // that file is only 1 day old and must stay.
    EXPECT_EQ(service_.create_automatic_backup(), backups() / daily_name(0));

    std::set<std::string> expected;
    for (int day = 0; day <= 14; ++day) {
        if (day != 11) expected.insert(daily_name(-day));  // day 11 is the oldest: 14 days
    }
    EXPECT_EQ(daily_names_left(), expected);
    expect_other_files_kept();

    // A second call on the same day finds 14 and deletes nothing more.
    service_.create_automatic_backup();
    EXPECT_EQ(daily_names_left(), expected);
}

TEST_F(RotationTest, KeepThreeKeepsTheNewestThree) {
    // The argument is the number of daily copies to keep, today's new one included, so two of the
    // fourteen placed here survive.
    service_.create_automatic_backup(3);
    // Today's (just made), then day 14 (1 day old) and day 3 (2 days old).
    EXPECT_EQ(daily_names_left(),
              (std::set<std::string>{daily_name(0), daily_name(-14), daily_name(-3)}));
    expect_other_files_kept();
}

TEST_F(RotationTest, RotationRunsAlsoWhenTodaysCopyExists) {
    // Written after the data's last change, so it stays as it is.
    place(daily_name(0), -1h);
    // The placed file holds its own name as text and is no database, so if the service had made
    // the copy again its bytes would differ.
    const std::string bytes = read_bytes(backups() / daily_name(0));
    // No copy is made in this call, yet the older ones are still cut down: today's and the 1 day
    // old file of day 14 remain.
    service_.create_automatic_backup(2);
    EXPECT_EQ(daily_names_left(), (std::set<std::string>{daily_name(0), daily_name(-14)}));
    EXPECT_EQ(read_bytes(backups() / daily_name(0)), bytes);
    expect_other_files_kept();
}

TEST_F(AutomaticBackupTest, PortablePackageNeedsThePackagedExecutable) {
    const fs::path scratch = fixture_.folder() / "out";
    fs::create_directories(scratch / "temp");
    {
        // Sends temporary files to an empty folder of the test's own, where anything left behind
        // can be seen.
        testing::ScopedEnvironment temp("TEMP", platform::utf8(scratch / "temp"));
        try {
            service_.create_portable_archive(scratch / "nested" / "package");
            // Without this line the test would pass even if the call threw nothing. An exception
            // of another type is not caught here and fails the test as well.
            ADD_FAILURE() << "no StateError";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(),
                         "Преносим пакет може да се създаде от компилираното приложение.");
        }
    }
    // "nested" is missing from the list: the refusal comes before the folder of the destination is
    // created.
    EXPECT_EQ(names_in(scratch), std::set<std::string>{"temp"});
    EXPECT_TRUE(names_in(scratch / "temp").empty());
}

}  // namespace
}  // namespace krestal
