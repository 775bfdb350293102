/*
 * Checks the backup archive from writing to restoring: a zip with a database snapshot and a
 * manifest that carries the snapshot's checksum. Many tests make a valid archive, take its entries
 * apart, change them and write them back, then compare the working database and its folder before
 * and after a restore. A successful restore must first put the old data in a safety copy, while a
 * refused one must leave the files as they were. Rows are compared where only the content matters,
 * and bytes where the file itself must not be touched. The remaining tests cover the manifest's
 * text, the file names and the removal of temporary files.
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

TEST_F(BackupArchiveTest, ArchiveHoldsSnapshotAndManifest) {
    const fs::path archive_file = service_.create_backup(scratch("data"));
    ASSERT_EQ(archive_file, scratch("data.krestalbackup"));

    Entries entries = entries_of(archive_file);
    ASSERT_EQ(entries.size(), 2u);
    // The entries come in the order of the archive, so this fixes the order as well: the database
    // first, then the manifest.
    EXPECT_EQ(entries[0].first, "krestal.db");
    EXPECT_EQ(entries[1].first, "manifest.json");

    int code = 0;
    // Opened through libzip directly, because the entries read above give only names and contents,
    // not how each was compressed.
    zip_t* archive = zip_open(platform::utf8(archive_file).c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    for (zip_uint64_t i = 0; i < 2; ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, i, 0, &stat), 0);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);

    // The snapshot is a complete database with the working data.
    const std::string& snapshot = entries[0].second;
    // The length is given because the header ends in a zero byte: 15 characters and that zero make
    // 16. Without it the text would stop before the zero and the comparison would fail.
    EXPECT_EQ(snapshot.substr(0, 16), std::string("SQLite format 3\0", 16));
    // The rows are read from a file, so the bytes taken from the archive have to be written to one
    // first.
    write_bytes(scratch("snapshot.db"), snapshot);
    EXPECT_EQ(rows_of(scratch("snapshot.db")), rows_of(database_file()));

    BackupManifest manifest = service_.inspect_backup(archive_file);
    std::vector<std::string> keys;
    for (const auto& item : manifest.items()) keys.push_back(item.key());
    // A list, not a set: the keys must also stand in this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "format_version", "application_version",
                                              "created_at", "base_currency", "database_file",
                                              "database_sha256"}));
    EXPECT_EQ(manifest["format"], "KrestalBackup");
    EXPECT_EQ(manifest["format_version"], 1);
    // The comparison above would accept 1.0 too, since the JSON library compares numbers by value;
    // this one asks for a whole number.
    EXPECT_TRUE(manifest["format_version"].is_number_integer());
    EXPECT_EQ(manifest["application_version"], "1.0");
    // The time must end in an offset such as +02:00; a time without one, or with a "Z", does not
    // match.
    EXPECT_TRUE(std::regex_match(manifest["created_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << manifest["created_at"];
    EXPECT_EQ(manifest["created_at"].get<std::string>().substr(0, 10), platform::local_date_iso());
    EXPECT_EQ(manifest["base_currency"], "EUR");
    EXPECT_EQ(manifest["database_file"], "krestal.db");

    // The checksum covers the database as it is after unpacking, not the compressed bytes in the
    // archive.
    Sha256 digest;
    digest.update(snapshot.data(), snapshot.size());
    const std::string expected_digest = digest.hex_digest();
    EXPECT_TRUE(std::regex_match(expected_digest, std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(manifest["database_sha256"], expected_digest);
    // The same bytes hashed from the file must give the same digest as hashing them in memory.
    EXPECT_EQ(BackupService::_sha256(scratch("snapshot.db")), expected_digest);

    // The stored text is the manifest in its fixed layout.
    EXPECT_EQ(entries[1].second, manifest_text(manifest));
}

// Not on the shared fixture, whose base currency is EUR: each code here needs a database created
// with it.
TEST(BackupManifestTest, BaseCurrencyIsTheStoredCodeOrEmpty) {
    for (const std::string code : {"GBP", ""}) {
        TestDatabase fixture(code);
        BackupService service(fixture.db());
        platform::TemporaryFolder scratch("krestal-archives-");
        fs::path archive_file = service.create_backup(scratch.path() / "a.krestalbackup");
        EXPECT_EQ(service.inspect_backup(archive_file)["base_currency"], code);
    }
}

TEST(BackupManifestTest, TextLayoutIsExact) {
    // The keys are deliberately not in alphabetical order, so a manifest that sorted them would
    // fail. The company holds quotes and a backslash, which must be escaped, while its Cyrillic
    // letters stay as they are; no line break follows the last brace.
    BackupManifest manifest;
    manifest["format"] = "KrestalBackup";
    manifest["format_version"] = 1;
    manifest["company"] = "Фирма \"Юг\" ЕООД \\ София";
    manifest["base_currency"] = "";
    EXPECT_EQ(manifest_text(manifest),
              "{\n"
              "  \"format\": \"KrestalBackup\",\n"
              "  \"format_version\": 1,\n"
              "  \"company\": \"Фирма \\\"Юг\\\" ЕООД \\\\ София\",\n"
              "  \"base_currency\": \"\"\n"
              "}");
}

TEST_F(BackupArchiveTest, RestoreBringsBackTheArchivedData) {
    const fs::path archive_file = service_.create_backup(scratch("data"));
    const std::vector<std::string> at_backup = rows_of(database_file());

    change_data();
    const std::vector<std::string> before_restore = rows_of(database_file());
    // Without a difference here, a restore that did nothing would pass the test.
    ASSERT_NE(before_restore, at_backup);

    service_.restore_backup(archive_file);

    EXPECT_EQ(rows_of(database_file()), at_backup);
    // Read through the same Database object as before, which has to see the replaced file. 123456
    // is 1 234,56 in minor units.
    EXPECT_EQ(db().account_balance(bank_), 123456);
    EXPECT_EQ(db().list_accounts().size(), 1u);

    // One safety copy, holding the data as it was just before the restore.
    const fs::path backups = fixture_.folder() / "Backups";
    // Must stop the test when the folder is empty, since the next line reads the first element of
    // the set.
    ASSERT_EQ(listing(backups).size(), 1u);
    const std::string safety = *listing(backups).begin();
    EXPECT_TRUE(std::regex_match(safety, std::regex(R"(before-restore-\d{8}-\d{6}\.db)")))
        << safety;
    EXPECT_EQ(rows_of(backups / safety), before_restore);

    const std::string name = database_file().filename().string();
    // The listing goes into subfolders, so a forgotten temporary file or database log would show
    // up in either place.
    EXPECT_EQ(listing(fixture_.folder()),
              (std::set<std::string>{name, "Backups", "Backups/" + safety}));
}

TEST_F(BackupArchiveTest, RestoreKeepsWalContentInTheSafetyCopy) {
    const fs::path archive_file = service_.create_backup(scratch("data"));
    const std::vector<std::string> at_backup = rows_of(database_file());

    // A committed row that lives only in the write-ahead log: the connection
    // neither checkpoints on its own nor when it closes.
    {
        // Lives in a block of its own, so that it is closed and holds no lock when the restore
        // begins.
        SQLite::Database connection(database_file().string(), SQLite::OPEN_READWRITE);
        // When the last connection closes, SQLite normally moves the log into the database and
        // deletes it; this switches that off, so the log stays on disk.
        sqlite3_db_config(connection.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Zero turns off the automatic checkpoint, which would otherwise move the log into the
        // database once it has grown enough.
        connection.exec("PRAGMA wal_autocheckpoint = 0");
        connection.exec("INSERT INTO settings (key, value) VALUES ('probe', 'только в журнала')");
    }
    // The suffix is added to a copy of the path and without a separator: "x.db" becomes
    // "x.db-wal".
    const fs::path wal = fs::path(database_file()) += "-wal";
    // A guard for the test itself: if the row had already reached the database file, the checks
    // below would prove nothing about the log.
    ASSERT_TRUE(fs::exists(wal));
    ASSERT_GT(fs::file_size(wal), 0u);

    service_.restore_backup(archive_file);

    // The old log must go along with the old database. SQLite finds a log by its name, so one left
    // behind would sit beside a file it does not belong to.
    EXPECT_FALSE(fs::exists(wal));
    EXPECT_FALSE(fs::exists(fs::path(database_file()) += "-shm"));
    EXPECT_EQ(rows_of(database_file()), at_backup);
    EXPECT_FALSE(db().get_setting("probe").has_value());
    // The check gives a single row "ok" for a sound database and rows describing the errors
    // otherwise, so the count is 1 or 0.
    EXPECT_EQ(fixture_.scalar("SELECT count(*) FROM pragma_integrity_check WHERE "
                              "integrity_check = 'ok'"),
              1);

    const fs::path backups = fixture_.folder() / "Backups";
    ASSERT_EQ(listing(backups).size(), 1u);
    // A copy of the database file alone would lack this row, so finding it shows that the log's
    // content was taken into the safety copy.
    Database safety(backups / *listing(backups).begin());
    EXPECT_EQ(safety.get_setting("probe"), "только в журнала");
}

TEST_F(BackupArchiveTest, RestoreIntoAFolderWithoutDatabase) {
    const fs::path archive_file = service_.create_backup(scratch("data"));
    Database fresh(scratch("new") / "krestal.db");
    // The premise of the test: naming a path for the database has not created the file.
    ASSERT_FALSE(fs::exists(fresh.path));

    BackupService(fresh).restore_backup(archive_file);

    EXPECT_EQ(rows_of(fresh.path), rows_of(database_file()));
    EXPECT_EQ(fresh.account_balance(bank_), 123456);
    // There was no earlier data to keep, so no safety copy is made.
    EXPECT_TRUE(listing(scratch("new") / "Backups").empty());
    // The file the restore works through must not remain beside the finished database.
    EXPECT_FALSE(fs::exists(scratch("new") / "krestal.restore.tmp"));
}

// An archive of a database from before the latest schema change.
TEST_F(BackupArchiveTest, RestoreOfAnOlderSchemaBringsItUpToDate) {
    const fs::path old_database = scratch("old.db");
    {
        SQLite::Database connection(old_database.string(),
                                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Only the first migration is run, and the version is then set by hand to match, so the
        // file looks like one that stopped at that schema.
        Database::_migration_1(connection);
        connection.exec("PRAGMA user_version = 1");
    }
    // Put together by hand, because create_backup would archive the current database. The manifest
    // is computed from the old file, so its checksum is right and the schema is the only thing
    // that differs.
    write_archive(scratch("old.krestalbackup"),
                  {{"krestal.db", read_bytes(old_database)},
                   {"manifest.json", manifest_text(service_._manifest(old_database))}});

    service_.restore_backup(scratch("old.krestalbackup"));

    // The restored file arrives with version 1, so reaching the current version shows that the
    // remaining migrations were run on it.
    EXPECT_EQ(fixture_.scalar("PRAGMA user_version"), SCHEMA_VERSION);
    EXPECT_GT(db().list_currencies().size(), 0u);
    // The working data had an account and the archive has none, so an empty list shows that the
    // data was really replaced.
    EXPECT_TRUE(db().list_accounts().empty());
    EXPECT_EQ(listing(fixture_.folder() / "Backups").size(), 1u);
}

TEST_F(BackupArchiveTest, ManifestOfALaterFormatVersionIsAccepted) {
    const fs::path archive_file = service_.create_backup(scratch("data"));
    const std::vector<std::string> at_backup = rows_of(database_file());
    Entries entries = entries_of(archive_file);
    BackupManifest manifest = BackupManifest::parse(entry(entries, "manifest.json"));
    manifest["format_version"] = 2;
    manifest["application_version"] = "7.3";
    // The entry in the archive is still "krestal.db". That the restore succeeds shows it goes by
    // this fixed name, not by what the manifest says.
    manifest["database_file"] = "other.db";
    manifest["extra"] = "ново поле";
    // entry gives access to the stored content itself, so the assignment changes the list that is
    // written next. The database entry is untouched and its checksum still holds.
    entry(entries, "manifest.json") = manifest_text(manifest);
    write_archive(scratch("v2.krestalbackup"), entries);

    BackupManifest read = service_.inspect_backup(scratch("v2.krestalbackup"));
    // Compares the whole manifest, so the unknown key and the later version must come back
    // unchanged rather than be dropped or corrected.
    EXPECT_EQ(read, manifest);
    EXPECT_EQ(read.back(), "ново поле");  // every key, in its order

    change_data();
    service_.restore_backup(scratch("v2.krestalbackup"));
    EXPECT_EQ(rows_of(database_file()), at_backup);
}

// One way to spoil an archive and the failure it must cause. The expected text starts with the
// type of the exception, so the right message from the wrong type does not pass.
struct RefusedArchive {
    std::string name;
    std::function<void(Entries&)> change;  // applied to a valid archive's entries
    std::string expected;
};

TEST_F(BackupArchiveTest, DamagedArchivesAreRefusedAndNothingIsWritten) {
    const fs::path valid = service_.create_backup(scratch("valid"));
    // Turns a change of the manifest into a change of the archive's entries: it parses the text,
    // applies the change and writes the text back. The inner function keeps its own copy of the
    // change, because it runs long after this call has returned.
    auto manifest_change = [](std::function<void(BackupManifest&)> change) {
        return [change](Entries& entries) {
            BackupManifest manifest = BackupManifest::parse(entry(entries, "manifest.json"));
            change(manifest);
            entry(entries, "manifest.json") = manifest_text(manifest);
        };
    };
    const std::vector<RefusedArchive> cases = {
        {"one database byte changed",
         [](Entries& entries) { entry(entries, "krestal.db")[200] ^= 0x01; },
         std::string("ValidationError: ") + CHECKSUM_MESSAGE},
        {"database cut short", [](Entries& entries) { entry(entries, "krestal.db").pop_back(); },
         std::string("ValidationError: ") + CHECKSUM_MESSAGE},
        {"checksum missing", manifest_change([](BackupManifest& m) { m.erase("database_sha256"); }),
         std::string("ValidationError: ") + CHECKSUM_MESSAGE},
        {"checksum in upper case", manifest_change([](BackupManifest& m) {
             // Upper case stands for the same number, yet it must be refused: the checksum is
             // compared as text. The cast to unsigned char is needed because toupper is not
             // defined for negative values.
             std::string text = m["database_sha256"];
             for (char& c : text)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             m["database_sha256"] = text;
         }),
         std::string("ValidationError: ") + CHECKSUM_MESSAGE},
        {"checksum not a text",
         manifest_change([](BackupManifest& m) { m["database_sha256"] = 0; }),
         std::string("ValidationError: ") + CHECKSUM_MESSAGE},
        {"format changed", manifest_change([](BackupManifest& m) { m["format"] = "OtherBackup"; }),
         std::string("ValidationError: ") + FORMAT_MESSAGE},
        {"format in other case",
         manifest_change([](BackupManifest& m) { m["format"] = "krestalbackup"; }),
         std::string("ValidationError: ") + FORMAT_MESSAGE},
        {"format missing", manifest_change([](BackupManifest& m) { m.erase("format"); }),
         std::string("ValidationError: ") + FORMAT_MESSAGE},
        {"manifest not an object",
         [](Entries& entries) { entry(entries, "manifest.json") = "[\"KrestalBackup\"]"; },
         std::string("ValidationError: ") + FORMAT_MESSAGE},
        {"manifest missing", [](Entries& entries) { erase_entry(entries, "manifest.json"); },
         std::string("ValidationError: ") + NOT_VALID_MESSAGE},
        {"database missing", [](Entries& entries) { erase_entry(entries, "krestal.db"); },
         std::string("ValidationError: ") + NOT_VALID_MESSAGE},
        {"database in a subfolder",
         [](Entries& entries) {
             // Bound by reference, so that the new name reaches the list itself; with a copy the
             // archive would stay valid.
             for (auto& [name, content] : entries) {
                 if (name == "krestal.db") name = "Data/krestal.db";
             }
         },
         std::string("ValidationError: ") + NOT_VALID_MESSAGE},
        {"malformed manifest",
         [](Entries& entries) {
             // Cut off after the comma. The text is 27 characters long, so the parser meets the
             // end at column 28, the number in the expected message. That part is the JSON
             // library's own wording and changes if the library's does.
             entry(entries, "manifest.json") = "{\"format\": \"KrestalBackup\",";
         },
         "ValidationError: Архивът е повреден: описанието на съдържанието му (manifest.json) не "
         "може да бъде прочетено. Изберете друг архив. ([json.exception.parse_error.101] parse "
         "error at line 1, column 28: syntax error while parsing object key - unexpected end of "
         "input; expected string literal)"},
    };

    const std::string name = database_file().filename().string();
    // Bytes, not rows: a refused archive must not cause even a rewrite that leaves the same data.
    const std::string working_bytes = read_bytes(database_file());
    const std::set<std::string> working_listing = listing(fixture_.folder());
    // The folder starts with the database alone, so a "Backups" folder made before a refusal would
    // be noticed.
    ASSERT_EQ(working_listing, std::set<std::string>{name});

    for (const RefusedArchive& refused : cases) {
        SCOPED_TRACE(refused.name);
        // Read anew from the valid archive for each case, so that one case's damage does not carry
        // over into the next.
        Entries entries = entries_of(valid);
        refused.change(entries);
        const fs::path archive_file = scratch("refused.krestalbackup");
        write_archive(archive_file, entries);

        EXPECT_EQ(failure_of([&] { service_.inspect_backup(archive_file); }), refused.expected);
        // A restore must refuse with the same failure as an inspection. The folder and the
        // database are compared only after both, so they cover both calls.
        EXPECT_EQ(failure_of([&] { service_.restore_backup(archive_file); }), refused.expected);
        EXPECT_EQ(listing(fixture_.folder()), working_listing);
        EXPECT_EQ(read_bytes(database_file()), working_bytes);
    }

    // Text that would do as the start of a manifest, but in a file that is no zip, so the failure
    // has to come from opening the archive.
    write_bytes(scratch("text.krestalbackup"), "{\"format\": \"KrestalBackup\"}");
    EXPECT_EQ(failure_of([&] { service_.restore_backup(scratch("text.krestalbackup")); }),
              "ValidationError: Файлът не е архив на Veltrano или е повреден. Изберете друг "
              "архив. (Not a zip archive)");
    // The path is part of the message, so it is built from the scratch folder, whose place is not
    // fixed.
    EXPECT_EQ(failure_of([&] { service_.restore_backup(scratch("absent.krestalbackup")); }),
              "ValidationError: Файлът „" + platform::utf8(scratch("absent.krestalbackup")) +
                  "“ не е намерен. Изберете друг архив. (No such file)");
    EXPECT_EQ(listing(fixture_.folder()), working_listing);
    EXPECT_EQ(read_bytes(database_file()), working_bytes);
}

TEST_F(BackupArchiveTest, DatabaseOfANewerVersionIsRefusedBeforeAnythingIsReplaced) {
    // A second database supplies the snapshot, so raising its version does not touch the working
    // one.
    TestDatabase other;
    const fs::path snapshot = other.db().backup_to(scratch("newer.db"));
    {
        SQLite::Database connection(snapshot.string(), SQLite::OPEN_READWRITE);
        connection.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION + 1));
    }
    const fs::path archive_file = scratch("newer.krestalbackup");
    {
        ZipWriter archive(archive_file);
        archive.add_file("krestal.db", snapshot);
        // Computed after the version was raised, so the checksum fits the changed file.
        archive.add_text("manifest.json", manifest_text(service_._manifest(snapshot)));
        // The archive must be finished before it is read below.
        archive.close();
    }
    // Shows that the archive itself is in order, so the refusal that follows can only come from
    // the version of the database in it.
    ASSERT_NO_THROW(service_.inspect_backup(archive_file));

    const std::string working_bytes = read_bytes(database_file());
    const std::set<std::string> working_listing = listing(fixture_.folder());

    EXPECT_EQ(failure_of([&] { service_.restore_backup(archive_file); }),
              std::string("StateError: ") + NEWER_MESSAGE);
    EXPECT_EQ(read_bytes(database_file()), working_bytes);
    EXPECT_EQ(listing(fixture_.folder()), working_listing);  // no safety copy, no temporary file
    EXPECT_EQ(db().account_balance(bank_), 123456);
}

TEST_F(BackupArchiveTest, DestinationGetsTheBackupExtension) {
    // Only the last extension is replaced: "отчет.2025.db" keeps its ".2025". One that is already
    // right but for its case stays as typed, and missing folders are created, as "nested/deeper"
    // shows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"data", "data.krestalbackup"},
        {"data.zip", "data.krestalbackup"},
        {"data.KRESTALBACKUP", "data.KRESTALBACKUP"},
        {"data.KrestalBackup", "data.KrestalBackup"},
        {"отчет.2025.db", "отчет.2025.krestalbackup"},
        {"nested/deeper/data", "nested/deeper/data.krestalbackup"},
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        const fs::path written = service_.create_backup(scratch(given));
        EXPECT_EQ(written, scratch(expected));
        EXPECT_NO_THROW(service_.inspect_backup(written));
        // Several cases lead to the same name, or to names that differ only in case and are one
        // file on Windows. Removing each result keeps the next case from finding it.
        fs::remove(written);
        // For a name that was changed, nothing may be written under the name first given; for one
        // that was kept, this only confirms the removal.
        EXPECT_FALSE(fs::exists(scratch(given)));
    }
}

TEST(WithExtensionIgnoringCaseTest, ReplacesOnlyAnotherExtension) {
    // Works on the path alone, so the files need not exist. The dot in "dir.v1" belongs to a
    // folder and is not taken for an extension.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"package", "package.zip"},
        {"package.ZIP", "package.ZIP"},
        {"package.Zip", "package.Zip"},
        {"package.krestalbackup", "package.zip"},
        {"dir.v1/package", "dir.v1/package.zip"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(with_extension_ignoring_case(given, ".zip"), fs::path(expected)) << given;
    }
}

TEST_F(BackupArchiveTest, ExistingFileAtTheDestinationIsReplaced) {
    write_bytes(scratch("data.krestalbackup"), "an older file, not an archive");
    const fs::path written = service_.create_backup(scratch("data.krestalbackup"));
    // Two entries show that the old content is gone; the new archive was neither added to it nor
    // refused.
    EXPECT_EQ(entries_of(written).size(), 2u);
    EXPECT_NO_THROW(service_.inspect_backup(written));
}

TEST_F(BackupArchiveTest, TemporaryFolderIsRemovedAlsoOnFailure) {
    // Sends the temporary files of this test to a folder of its own, so that what is left there
    // can only come from the calls below.
    TempVariable temp(scratch("temp"));

    service_.create_backup(scratch("data"));
    EXPECT_TRUE(listing(scratch("temp")).empty());

    // A folder where the archive should go makes the write fail after the snapshot.
    fs::create_directories(scratch("taken.krestalbackup"));
    // The extension is added first, so "taken" leads to the folder just created under that name.
    // The kind of exception is left open, since this test is only about what remains afterwards.
    EXPECT_ANY_THROW(service_.create_backup(scratch("taken")));
    EXPECT_TRUE(listing(scratch("temp")).empty());
}

}  // namespace
}  // namespace krestal
