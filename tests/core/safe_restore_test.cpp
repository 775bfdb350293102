/*
 * Checks that a restore either replaces the working data or leaves it as it was, and that backups
 * appear under their final name only when finished. The tests make databases and archives that are
 * damaged, too new, empty, of another page size or with an oversized manifest, then inspect or
 * restore them and compare files, rows and folder listings with what is expected. One test, built
 * outside Windows, restores while a second process books into the same database, and looks for
 * each acknowledged booking in the safety copy or the restored data.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifdef _WIN32
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backup/backup_service.h"
#include "backup/sha256.h"
#include "platform/clock.h"
#include "platform/partial_file.h"
#include "platform/paths.h"
#include "platform/zip_archive.h"
#ifndef _WIN32
#include "support/process.h"
#endif
#include "support/archive_fixture.h"
#include "support/environment.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
// The archive fixture's helpers, by their own names.
using namespace testing;

// ---- Restores that can never lose the working data ----

TEST_F(BackupArchiveTest, UnusableDatabasesAreRefusedBeforeAnythingChanges) {
    const std::string working_copy = read_bytes(db().backup_to(scratch("working-copy.db")));
    std::string damaged_page = working_copy;
    ASSERT_GT(damaged_page.size(), 4u * 4096);
    // Spoils 200 bytes at the start of the fourth 4096-byte page, at offset 12288. The first page
    // with the file header stays whole, so the damage has to be found by a closer check than the
    // header. The size check above keeps the write inside the string.
    std::fill_n(damaged_page.begin() + 3 * 4096, 200, '\xff');
    const std::string without_allocations = database_bytes(
        db().backup_to(scratch("without-allocations.db")),
        [](SQLite::Database& connection) { connection.exec("DROP TABLE allocations"); });
    const std::string newer = database_bytes(scratch("newer-source.db"), [&](auto& connection) {
        connection.exec("CREATE TABLE later (x)");
        // One above the schema this program knows: the file is sound, but later than the program.
        connection.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION + 1));
    });
    const std::string no_tables_at_two = database_bytes(scratch("empty-two.db"), [](auto& c) {
        c.exec("CREATE TABLE dropped (x)");
        c.exec("DROP TABLE dropped");
        c.exec("PRAGMA user_version = 2");
    });

    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;
    };
    const std::string damaged = std::string("ValidationError: ") + DAMAGED_MESSAGE;
    // The expected text pairs the kind of error with its message: a newer version is a StateError,
    // the damaged files a ValidationError. The third case is cut to 100 bytes, the length of an
    // SQLite header. A database without tables is refused here at version 2, while the next test
    // accepts it at version 0.
    const std::vector<Case> cases = {
        {"plain text", "Това не е база данни, а бележка.\n", damaged},
        {"zeros", std::string(1 << 20, '\0'), damaged},
        {"the header and nothing usable", working_copy.substr(0, 100), damaged},
        {"no tables at version 2", no_tables_at_two, damaged},
        {"a table missing at version 2", without_allocations, damaged},
        {"a damaged page", damaged_page, damaged},
        {"a newer version", newer, std::string("StateError: ") + NEWER_MESSAGE},
    };

    const std::string working_bytes = read_bytes(database_file());
    const std::set<std::string> working_listing = listing(fixture_.folder());
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.name);
        const fs::path archive_file =
            archive_of_bytes(service_, scratch_.path(), "unusable", refused.bytes);
        // The archive itself passes inspection, so the refusal must come from the check of the
        // database inside it.
        ASSERT_NO_THROW(service_.inspect_backup(archive_file));
        EXPECT_EQ(failure_of([&] { service_.restore_backup(archive_file); }), refused.expected);
        EXPECT_EQ(read_bytes(database_file()), working_bytes);
        // No safety copy, no "Backups", no temporary file or its companions.
        EXPECT_EQ(listing(fixture_.folder()), working_listing);
    }
    EXPECT_EQ(db().account_balance(bank_), 123456);
}

TEST_F(BackupArchiveTest, AnEmptyDatabaseRestoresToAFreshOne) {
    // Creating and dropping a table makes SQLite write a real file with an empty schema; an
    // untouched new database would be zero bytes long, which is the other case.
    const std::string no_tables = database_bytes(scratch("no-tables.db"), [](auto& c) {
        c.exec("CREATE TABLE dropped (x)");
        c.exec("DROP TABLE dropped");
    });
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"zero bytes", ""}, {"no tables at version 0", no_tables}}) {
        SCOPED_TRACE(name);
        service_.restore_backup(archive_of_bytes(service_, scratch_.path(), "empty", bytes));
        // The empty file was brought up to the current schema and has currencies, but no base
        // currency.
        EXPECT_EQ(fixture_.scalar("PRAGMA user_version"), SCHEMA_VERSION);
        EXPECT_FALSE(db().base_currency().has_value());
        EXPECT_FALSE(db().list_currencies().empty());
        EXPECT_TRUE(db().list_accounts().empty());
        EXPECT_FALSE(fs::exists(fixture_.folder() / "krestal.restore.tmp"));
    }
}

// The online backup cannot change the page size of a file in write-ahead-log
// mode: a database made with other pages is rebuilt before it is put in place.
TEST_F(BackupArchiveTest, ADatabaseWithOtherPagesRestores) {
    const fs::path small_pages = db().backup_to(scratch("small-pages.db"));
    {
        SQLite::Database connection(small_pages.string(), SQLite::OPEN_READWRITE);
        // The order matters: SQLite keeps the page size while in write-ahead-log mode, and
        // otherwise changes it only when VACUUM rewrites the file. The block closes the connection
        // before the bytes are read.
        connection.exec("PRAGMA journal_mode = DELETE");
        connection.exec("PRAGMA page_size = 1024");
        connection.exec("VACUUM");
        ASSERT_EQ(connection.execAndGet("PRAGMA page_size").getInt(), 1024);
    }
    const std::vector<std::string> archived = rows_of(small_pages);
    // Makes the working rows differ from the archived ones, so equal rows afterwards show that the
    // restore took place.
    change_data();

    service_.restore_backup(
        archive_of_bytes(service_, scratch_.path(), "small-pages", read_bytes(small_pages)));

    EXPECT_EQ(rows_of(database_file()), archived);
    EXPECT_EQ(fixture_.scalar("PRAGMA page_size"), 4096);
    EXPECT_EQ(fixture_.scalar("SELECT count(*) FROM pragma_integrity_check WHERE "
                              "integrity_check = 'ok'"),
              1);
}

std::string integrity_of(const fs::path& database_file) {
    SQLite::Database connection(database_file.string(), SQLite::OPEN_READONLY);
    // Gives "ok" for a sound file, otherwise the first problem found, since only the first row is
    // read.
    return connection.execAndGet("PRAGMA integrity_check").getString();
}

#ifndef _WIN32  // a second process is started the Linux way
// Every description that the booking process acknowledged, in order.
std::vector<std::string> acknowledged(const fs::path& file) {
    std::ifstream input(file);
    std::vector<std::string> lines;
    // A file not yet created gives no lines, so this can be polled before the booking process has
    // written.
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    return lines;
}

std::set<std::string> descriptions_in(const fs::path& database_file) {
    SQLite::Database connection(database_file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(connection,
                            "SELECT description FROM cash_transactions WHERE description "
                            "IS NOT NULL");
    std::set<std::string> descriptions;
    while (query.executeStep()) descriptions.insert(query.getColumn(0).getString());
    return descriptions;
}

void wait_for_acknowledgements(const fs::path& file, std::size_t count) {
    // Polls for up to 3000 rounds of 10 ms, about 30 seconds. The function returns void because
    // GoogleTest's fatal assertions require it.
    for (int round = 0; round < 3000 && acknowledged(file).size() < count; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(acknowledged(file).size(), count) << "the booking process does not book";
}

// Another process of the program books without pause while the restore runs:
// each booking it was told had committed is afterwards in the safety copy (it
// came first) or in the restored data (it waited for the restore), and both
// files are sound.
TEST_F(BackupArchiveTest, NothingAcknowledgedIsLostWhileAnotherProcessBooks) {
    // Taken before the bookings start and used in all three rounds, so an acknowledged booking
    // found in the restored data must have been made after the restore.
    const fs::path archive_file = service_.create_backup(scratch("data"));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        change_data();
        // New names in each round, so neither old acknowledgements nor an old stop file affect the
        // new process.
        const fs::path acks = scratch("acks-" + std::to_string(round));
        const fs::path stop = scratch("stop-" + std::to_string(round));
        testing::ProcessOptions options;
        options.arguments = {database_file().string(), acks.string(), stop.string()};
        testing::BackgroundProcess booking(VELTRANO_BOOKING_LOOP, options);
        wait_for_acknowledgements(acks, 20);
        fs::create_directories(fixture_.folder() / "Backups");
        const std::set<std::string> backups_before = listing(fixture_.folder() / "Backups");

        service_.restore_backup(archive_file);

        const std::size_t at_restore = acknowledged(acks).size();
        // Twenty more after the restore returned show that the process goes on booking into the
        // restored database.
        wait_for_acknowledgements(acks, at_restore + 20);
        write_bytes(stop, "");
        // The process has to end before the files are opened, or bookings could still arrive
        // between the readings below.
        ASSERT_EQ(booking.wait(), 0);

        // What is new in the folder is this round's safety copy.
        std::set<std::string> safety_copies = listing(fixture_.folder() / "Backups");
        for (const std::string& before : backups_before) safety_copies.erase(before);
        ASSERT_EQ(safety_copies.size(), 1u);
        const fs::path safety = fixture_.folder() / "Backups" / *safety_copies.begin();
        EXPECT_EQ(integrity_of(safety), "ok");
        EXPECT_EQ(integrity_of(database_file()), "ok");

        const std::set<std::string> before_restore = descriptions_in(safety);
        const std::set<std::string> after_restore = descriptions_in(database_file());
        std::size_t in_safety = 0;
        std::size_t in_restored = 0;
        for (const std::string& line : acknowledged(acks)) {
            ASSERT_FALSE(line.starts_with("failed")) << line;
            const bool kept_before = before_restore.contains(line);
            const bool kept_after = after_restore.contains(line);
            EXPECT_TRUE(kept_before || kept_after) << line << " was lost";
            in_safety += kept_before;
            in_restored += kept_after;
        }
        // Without these minimums the loop could pass with bookings on one side of the restore
        // alone.
        EXPECT_GE(in_safety, 20u);
        EXPECT_GE(in_restored, 20u);
        // The restored data is the archive's: the booking of change_data() is gone.
        EXPECT_TRUE(before_restore.contains("Корекция"));
        EXPECT_FALSE(after_restore.contains("Корекция"));
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a new safety name
    }
}

#endif

// The highest memory use of the process so far. It never falls, so the difference of two readings
// is growth beyond the earlier peak. Windows reports bytes, Linux already KiB.
std::size_t peak_memory_kib() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize / 1024;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss);
#endif
}

TEST_F(BackupArchiveTest, AnOversizedManifestIsRefusedWithoutReadingItWhole) {
    const fs::path snapshot = db().backup_to(scratch("snapshot.db"));
    const fs::path manifest = scratch("manifest.json");
    {
        // A valid manifest followed by 64 MiB of spaces: valid JSON, and a
        // highly compressible one.
        std::ofstream output(manifest, std::ios::binary);
        const std::string start = manifest_text(service_._manifest(snapshot));
        output.write(start.data(), static_cast<std::streamsize>(start.size()));
        // Written 1 MiB at a time, so that making the file does not itself raise the peak by 64
        // MiB and hide what the reading takes.
        const std::string spaces(1 << 20, ' ');
        for (int mebibyte = 0; mebibyte < 64; ++mebibyte) {
            output.write(spaces.data(), static_cast<std::streamsize>(spaces.size()));
        }
    }
    const fs::path archive_file = scratch("inflating.krestalbackup");
    {
        ZipWriter archive(archive_file);
        archive.add_file("krestal.db", snapshot);
        archive.add_file("manifest.json", manifest);
        archive.close();
    }
    // The archive's own size gives no hint of the 64 MiB manifest inside.
    ASSERT_LT(fs::file_size(archive_file), 1u << 20);

    const std::size_t peak_before = peak_memory_kib();
    EXPECT_EQ(failure_of([&] { service_.inspect_backup(archive_file); }),
              std::string("ValidationError: ") + NOT_VALID_MESSAGE);
    EXPECT_EQ(failure_of([&] { service_.restore_backup(archive_file); }),
              std::string("ValidationError: ") + NOT_VALID_MESSAGE);
    // Both calls together may add less than 16 MiB, a quarter of what the whole manifest would
    // take.
    EXPECT_LT(peak_memory_kib() - peak_before, 16u * 1024);
}

// Archives and copies are written under a temporary name and renamed when
// complete; what a killed write left under that name is replaced.
TEST_F(BackupArchiveTest, WritesLeaveNoPartialFileUnderAFinalName) {
    write_bytes(scratch("data.krestalbackup.part"), "left by a killed backup");
    const fs::path written = service_.create_backup(scratch("data"));
    EXPECT_NO_THROW(service_.inspect_backup(written));
    EXPECT_FALSE(fs::exists(scratch("data.krestalbackup.part")));

    const fs::path backups = service_.automatic_backup_directory();
    fs::create_directories(backups);
    // The name carries today's local date, so the leftover .part below is the one the automatic
    // backup will write to.
    const std::string daily = "krestal-" + platform::local_date_compact() + ".db";
    write_bytes(backups / (daily + ".part"), "left by a killed copy");
    EXPECT_EQ(service_.create_automatic_backup(), backups / daily);
    EXPECT_EQ(listing(backups), std::set<std::string>{daily});
    EXPECT_EQ(integrity_of(backups / daily), "ok");

    {
        // Never completed, so the end of the block must remove the half-written file and leave
        // nothing under either name.
        platform::PartialFile unfinished(scratch("unfinished.db"));
        write_bytes(unfinished.path(), "half");
    }
    EXPECT_FALSE(fs::exists(scratch("unfinished.db")));
    EXPECT_FALSE(fs::exists(scratch("unfinished.db.part")));
}

}  // namespace
}  // namespace krestal
