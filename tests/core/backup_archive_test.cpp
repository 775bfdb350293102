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
#include "platform/zip_archive.h"
#include "platform/clock.h"
#include "platform/partial_file.h"
#include "platform/paths.h"
#ifndef _WIN32
#include "support/process.h"
#endif
#include "support/environment.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::TestDatabase;

using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr const char* CHECKSUM_MESSAGE = "Архивът е повреден — контролната сума не съвпада.";
constexpr const char* FORMAT_MESSAGE = "Архивът е с непознат формат.";
constexpr const char* NOT_VALID_MESSAGE = "Архивът не е валиден архив на приложението.";
constexpr const char* NEWER_MESSAGE = "Базата е създадена от по-нова версия на приложението.";

std::string read_bytes(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Every row of every table, and the stored schema version: equal dumps mean
// equal data. The AUTOINCREMENT counters are left out: seeding the reference
// data again (as every start does) moves them without changing any row.
std::vector<std::string> rows_of(const fs::path& database_file) {
    SQLite::Database connection(database_file.string(), SQLite::OPEN_READWRITE);
    std::vector<std::string> rows{"user_version " +
                                  connection.execAndGet("PRAGMA user_version").getString()};
    std::vector<std::string> tables;
    SQLite::Statement list(connection,
                           "SELECT name FROM sqlite_master WHERE type = 'table' "
                           "AND name <> 'sqlite_sequence' ORDER BY name");
    while (list.executeStep()) tables.push_back(list.getColumn(0).getString());
    for (const std::string& table : tables) {
        SQLite::Statement query(connection, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
        while (query.executeStep()) {
            std::string row = table;
            for (int i = 0; i < query.getColumnCount(); ++i) {
                row += '|';
                row += query.getColumn(i).isNull() ? "NULL" : query.getColumn(i).getString();
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// The names of a folder's entries, its subfolders' entries included.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).generic_string());
    }
    return names;
}

Entries entries_of(const fs::path& archive_file) {
    ZipReader archive(archive_file);
    Entries entries;
    for (const std::string& name : archive.entry_names()) {
        entries.emplace_back(name, archive.read_entry(name));
    }
    return entries;
}

void write_archive(const fs::path& archive_file, const Entries& entries) {
    ZipWriter archive(archive_file);
    for (const auto& [name, content] : entries) archive.add_text(name, content);
    archive.close();
}

std::string& entry(Entries& entries, const std::string& name) {
    for (auto& [entry_name, content] : entries) {
        if (entry_name == name) return content;
    }
    throw std::out_of_range(name);
}

void erase_entry(Entries& entries, const std::string& name) {
    std::erase_if(entries, [&](const auto& pair) { return pair.first == name; });
}

// How a call failed, as one comparable text.
std::string failure_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const ValidationError& error) {
        return std::string("ValidationError: ") + error.what();
    } catch (const StateError& error) {
        return std::string("StateError: ") + error.what();
    } catch (const ZipError&) {
        return "ZipError";
    } catch (const nlohmann::json::parse_error&) {
        return "parse_error";
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "none";
}

// TEMP pointed at a folder for the life of the object.
class TempVariable {
  public:
    explicit TempVariable(const fs::path& folder)
        : created_((fs::create_directories(folder), true)), temp_("TEMP", platform::utf8(folder)) {}

  private:
    bool created_;
    testing::ScopedEnvironment temp_;
};

// A database with an account and a booking, and a separate folder for archives
// so that the database's folder holds only what the service puts there.
class BackupArchiveTest : public ::testing::Test {
  protected:
    BackupArchiveTest() {
        bank_ = db().save_account("Банка", ACCOUNT_BANK, "основна");
        db().create_adjustment(AdjustmentRequest{.transaction_date = today_iso(),
                                                 .account_id = bank_,
                                                 .amount_minor = 123456,
                                                 .incoming = true,
                                                 .description = "Начално салдо",
                                                 .opening = true});
    }

    Database& db() { return fixture_.db(); }
    fs::path database_file() { return db().path; }
    fs::path scratch(const std::string& name) const { return scratch_.path() / name; }

    // Changes that make the working data differ from an earlier archive.
    void change_data() {
        Id cash = db().save_account("Каса", ACCOUNT_CASH);
        AdjustmentRequest adjustment;
        adjustment.transaction_date = today_iso();
        adjustment.account_id = cash;
        adjustment.amount_minor = 500;
        db().create_adjustment(adjustment);
        CashItemInput sale;
        sale.item_type = ITEM_SALE;
        sale.counterparty_name = "Клиент АД";
        sale.document_date = today_iso();
        sale.net_amount_minor = 10000;
        sale.vat_rate_id = 4;
        sale.due_date = add_days(today_iso(), 14);
        db().add_cash_item(sale);
    }

    TestDatabase fixture_;
    BackupService service_{fixture_.db()};
    platform::TemporaryFolder scratch_{"krestal-archives-"};
    Id bank_ = 0;
};

TEST_F(BackupArchiveTest, ArchiveHoldsSnapshotAndManifest) {
    const fs::path archive_file = service_.create_backup(scratch("data"));
    ASSERT_EQ(archive_file, scratch("data.krestalbackup"));

    Entries entries = entries_of(archive_file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "krestal.db");
    EXPECT_EQ(entries[1].first, "manifest.json");

    int code = 0;
    zip_t* archive = zip_open(platform::utf8(archive_file).c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    for (zip_uint64_t i = 0; i < 2; ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, i, 0, &stat), 0);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
    }
    zip_discard(archive);

    // The snapshot is a complete database with the working data.
    const std::string& snapshot = entries[0].second;
    EXPECT_EQ(snapshot.substr(0, 16), std::string("SQLite format 3\0", 16));
    write_bytes(scratch("snapshot.db"), snapshot);
    EXPECT_EQ(rows_of(scratch("snapshot.db")), rows_of(database_file()));

    BackupManifest manifest = service_.inspect_backup(archive_file);
    std::vector<std::string> keys;
    for (const auto& item : manifest.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "format_version", "application_version",
                                              "created_at", "base_currency", "database_file",
                                              "database_sha256"}));
    EXPECT_EQ(manifest["format"], "KrestalBackup");
    EXPECT_EQ(manifest["format_version"], 1);
    EXPECT_TRUE(manifest["format_version"].is_number_integer());
    EXPECT_EQ(manifest["application_version"], "1.0");
    EXPECT_TRUE(std::regex_match(manifest["created_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << manifest["created_at"];
    EXPECT_EQ(manifest["created_at"].get<std::string>().substr(0, 10), today_iso());
    EXPECT_EQ(manifest["base_currency"], "EUR");
    EXPECT_EQ(manifest["database_file"], "krestal.db");

    Sha256 digest;
    digest.update(snapshot.data(), snapshot.size());
    const std::string expected_digest = digest.hex_digest();
    EXPECT_TRUE(std::regex_match(expected_digest, std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(manifest["database_sha256"], expected_digest);
    EXPECT_EQ(BackupService::_sha256(scratch("snapshot.db")), expected_digest);

    // The stored text is the manifest in its fixed layout.
    EXPECT_EQ(entries[1].second, manifest_text(manifest));
}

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
    ASSERT_NE(before_restore, at_backup);

    service_.restore_backup(archive_file);

    EXPECT_EQ(rows_of(database_file()), at_backup);
    EXPECT_EQ(db().account_balance(bank_), 123456);
    EXPECT_EQ(db().list_accounts().size(), 1u);

    // One safety copy, holding the data as it was just before the restore.
    const fs::path backups = fixture_.folder() / "Backups";
    ASSERT_EQ(listing(backups).size(), 1u);
    const std::string safety = *listing(backups).begin();
    EXPECT_TRUE(std::regex_match(safety, std::regex(R"(before-restore-\d{8}-\d{6}\.db)")))
        << safety;
    EXPECT_EQ(rows_of(backups / safety), before_restore);

    const std::string name = database_file().filename().string();
    EXPECT_EQ(listing(fixture_.folder()),
              (std::set<std::string>{name, "Backups", "Backups/" + safety}));
}

TEST_F(BackupArchiveTest, RestoreKeepsWalContentInTheSafetyCopy) {
    const fs::path archive_file = service_.create_backup(scratch("data"));
    const std::vector<std::string> at_backup = rows_of(database_file());

    // A committed row that lives only in the write-ahead log: the connection
    // neither checkpoints on its own nor when it closes.
    {
        SQLite::Database connection(database_file().string(), SQLite::OPEN_READWRITE);
        sqlite3_db_config(connection.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        connection.exec("PRAGMA wal_autocheckpoint = 0");
        connection.exec("INSERT INTO settings (key, value) VALUES ('probe', 'только в журнала')");
    }
    const fs::path wal = fs::path(database_file()) += "-wal";
    ASSERT_TRUE(fs::exists(wal));
    ASSERT_GT(fs::file_size(wal), 0u);

    service_.restore_backup(archive_file);

    EXPECT_FALSE(fs::exists(wal));
    EXPECT_FALSE(fs::exists(fs::path(database_file()) += "-shm"));
    EXPECT_EQ(rows_of(database_file()), at_backup);
    EXPECT_FALSE(db().get_setting("probe").has_value());
    EXPECT_EQ(fixture_.scalar("SELECT count(*) FROM pragma_integrity_check WHERE "
                              "integrity_check = 'ok'"),
              1);

    const fs::path backups = fixture_.folder() / "Backups";
    ASSERT_EQ(listing(backups).size(), 1u);
    Database safety(backups / *listing(backups).begin());
    EXPECT_EQ(safety.get_setting("probe"), "только в журнала");
}

TEST_F(BackupArchiveTest, RestoreIntoAFolderWithoutDatabase) {
    const fs::path archive_file = service_.create_backup(scratch("data"));
    Database fresh(scratch("new") / "krestal.db");
    ASSERT_FALSE(fs::exists(fresh.path));

    BackupService(fresh).restore_backup(archive_file);

    EXPECT_EQ(rows_of(fresh.path), rows_of(database_file()));
    EXPECT_EQ(fresh.account_balance(bank_), 123456);
    EXPECT_TRUE(listing(scratch("new") / "Backups").empty());
    EXPECT_FALSE(fs::exists(scratch("new") / "krestal.restore.tmp"));
}

// An archive of a database from before the latest schema change.
TEST_F(BackupArchiveTest, RestoreOfAnOlderSchemaBringsItUpToDate) {
    const fs::path old_database = scratch("old.db");
    {
        SQLite::Database connection(old_database.string(),
                                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        Database::_migration_1(connection);
        connection.exec("PRAGMA user_version = 1");
    }
    write_archive(scratch("old.krestalbackup"),
                  {{"krestal.db", read_bytes(old_database)},
                   {"manifest.json", manifest_text(service_._manifest(old_database))}});

    service_.restore_backup(scratch("old.krestalbackup"));

    EXPECT_EQ(fixture_.scalar("PRAGMA user_version"), SCHEMA_VERSION);
    EXPECT_GT(db().list_currencies().size(), 0u);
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
    manifest["database_file"] = "other.db";
    manifest["extra"] = "ново поле";
    entry(entries, "manifest.json") = manifest_text(manifest);
    write_archive(scratch("v2.krestalbackup"), entries);

    BackupManifest read = service_.inspect_backup(scratch("v2.krestalbackup"));
    EXPECT_EQ(read, manifest);
    EXPECT_EQ(read.back(), "ново поле");  // every key, in its order

    change_data();
    service_.restore_backup(scratch("v2.krestalbackup"));
    EXPECT_EQ(rows_of(database_file()), at_backup);
}

struct RefusedArchive {
    std::string name;
    std::function<void(Entries&)> change;  // applied to a valid archive's entries
    std::string expected;
};

TEST_F(BackupArchiveTest, DamagedArchivesAreRefusedAndNothingIsWritten) {
    const fs::path valid = service_.create_backup(scratch("valid"));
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
             for (auto& [name, content] : entries) {
                 if (name == "krestal.db") name = "Data/krestal.db";
             }
         },
         std::string("ValidationError: ") + NOT_VALID_MESSAGE},
        {"malformed manifest",
         [](Entries& entries) {
             entry(entries, "manifest.json") = "{\"format\": \"KrestalBackup\",";
         },
         "parse_error"},
    };

    const std::string name = database_file().filename().string();
    const std::string working_bytes = read_bytes(database_file());
    const std::set<std::string> working_listing = listing(fixture_.folder());
    ASSERT_EQ(working_listing, std::set<std::string>{name});

    for (const RefusedArchive& refused : cases) {
        SCOPED_TRACE(refused.name);
        Entries entries = entries_of(valid);
        refused.change(entries);
        const fs::path archive_file = scratch("refused.krestalbackup");
        write_archive(archive_file, entries);

        EXPECT_EQ(failure_of([&] { service_.inspect_backup(archive_file); }), refused.expected);
        EXPECT_EQ(failure_of([&] { service_.restore_backup(archive_file); }), refused.expected);
        EXPECT_EQ(listing(fixture_.folder()), working_listing);
        EXPECT_EQ(read_bytes(database_file()), working_bytes);
    }

    write_bytes(scratch("text.krestalbackup"), "{\"format\": \"KrestalBackup\"}");
    EXPECT_EQ(failure_of([&] { service_.restore_backup(scratch("text.krestalbackup")); }),
              "ZipError");
    EXPECT_EQ(failure_of([&] { service_.restore_backup(scratch("absent.krestalbackup")); }),
              "ZipError");
    EXPECT_EQ(listing(fixture_.folder()), working_listing);
    EXPECT_EQ(read_bytes(database_file()), working_bytes);
}

TEST_F(BackupArchiveTest, DatabaseOfANewerVersionIsRefusedBeforeAnythingIsReplaced) {
    TestDatabase other;
    const fs::path snapshot = other.db().backup_to(scratch("newer.db"));
    {
        SQLite::Database connection(snapshot.string(), SQLite::OPEN_READWRITE);
        connection.exec("PRAGMA user_version = 3");
    }
    const fs::path archive_file = scratch("newer.krestalbackup");
    {
        ZipWriter archive(archive_file);
        archive.add_file("krestal.db", snapshot);
        archive.add_text("manifest.json", manifest_text(service_._manifest(snapshot)));
        archive.close();
    }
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
        fs::remove(written);
        EXPECT_FALSE(fs::exists(scratch(given)));
    }
}

TEST(WithExtensionIgnoringCaseTest, ReplacesOnlyAnotherExtension) {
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
    EXPECT_EQ(entries_of(written).size(), 2u);
    EXPECT_NO_THROW(service_.inspect_backup(written));
}

TEST_F(BackupArchiveTest, TemporaryFolderIsRemovedAlsoOnFailure) {
    TempVariable temp(scratch("temp"));

    service_.create_backup(scratch("data"));
    EXPECT_TRUE(listing(scratch("temp")).empty());

    // A folder where the archive should go makes the write fail after the snapshot.
    fs::create_directories(scratch("taken.krestalbackup"));
    EXPECT_ANY_THROW(service_.create_backup(scratch("taken")));
    EXPECT_TRUE(listing(scratch("temp")).empty());
}

// ---- Restores that can never lose the working data ----

constexpr const char* DAMAGED_MESSAGE = "Базата в архива е повредена.";

// An archive whose checksum matches the database bytes it carries, whatever they are.
fs::path archive_of_bytes(const BackupService& service, const fs::path& folder,
                          const std::string& name, const std::string& database_bytes) {
    const fs::path database = folder / (name + ".db");
    write_bytes(database, database_bytes);
    const fs::path archive_file = folder / (name + ".krestalbackup");
    write_archive(archive_file, {{"krestal.db", database_bytes},
                                 {"manifest.json", manifest_text(service._manifest(database))}});
    return archive_file;
}

// The bytes of a database file made by `shape`, given a fresh file.
std::string database_bytes(const fs::path& file,
                           const std::function<void(SQLite::Database&)>& shape) {
    {
        SQLite::Database connection(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        shape(connection);
    }
    return read_bytes(file);
}

TEST_F(BackupArchiveTest, UnusableDatabasesAreRefusedBeforeAnythingChanges) {
    const std::string working_copy = read_bytes(db().backup_to(scratch("working-copy.db")));
    std::string damaged_page = working_copy;
    ASSERT_GT(damaged_page.size(), 4u * 4096);
    std::fill_n(damaged_page.begin() + 3 * 4096, 200, '\xff');
    const std::string without_allocations = database_bytes(
        db().backup_to(scratch("without-allocations.db")),
        [](SQLite::Database& connection) { connection.exec("DROP TABLE allocations"); });
    const std::string newer = database_bytes(scratch("newer-source.db"), [&](auto& connection) {
        connection.exec("CREATE TABLE later (x)");
        connection.exec("PRAGMA user_version = 3");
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
        ASSERT_NO_THROW(service_.inspect_backup(archive_file));
        EXPECT_EQ(failure_of([&] { service_.restore_backup(archive_file); }), refused.expected);
        EXPECT_EQ(read_bytes(database_file()), working_bytes);
        // No safety copy, no "Backups", no temporary file or its companions.
        EXPECT_EQ(listing(fixture_.folder()), working_listing);
    }
    EXPECT_EQ(db().account_balance(bank_), 123456);
}

TEST_F(BackupArchiveTest, AnEmptyDatabaseRestoresToAFreshOne) {
    const std::string no_tables = database_bytes(scratch("no-tables.db"), [](auto& c) {
        c.exec("CREATE TABLE dropped (x)");
        c.exec("DROP TABLE dropped");
    });
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"zero bytes", ""}, {"no tables at version 0", no_tables}}) {
        SCOPED_TRACE(name);
        service_.restore_backup(archive_of_bytes(service_, scratch_.path(), "empty", bytes));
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
        connection.exec("PRAGMA journal_mode = DELETE");
        connection.exec("PRAGMA page_size = 1024");
        connection.exec("VACUUM");
        ASSERT_EQ(connection.execAndGet("PRAGMA page_size").getInt(), 1024);
    }
    const std::vector<std::string> archived = rows_of(small_pages);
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
    return connection.execAndGet("PRAGMA integrity_check").getString();
}

#ifndef _WIN32  // a second process is started the Linux way
// Every description that the booking process acknowledged, in order.
std::vector<std::string> acknowledged(const fs::path& file) {
    std::ifstream input(file);
    std::vector<std::string> lines;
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
    const fs::path archive_file = service_.create_backup(scratch("data"));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        change_data();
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
        wait_for_acknowledgements(acks, at_restore + 20);
        write_bytes(stop, "");
        ASSERT_EQ(booking.wait(), 0);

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
        EXPECT_GE(in_safety, 20u);
        EXPECT_GE(in_restored, 20u);
        // The restored data is the archive's: the booking of change_data() is gone.
        EXPECT_TRUE(before_restore.contains("Корекция"));
        EXPECT_FALSE(after_restore.contains("Корекция"));
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a new safety name
    }
}

#endif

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
    ASSERT_LT(fs::file_size(archive_file), 1u << 20);

    const std::size_t peak_before = peak_memory_kib();
    EXPECT_EQ(failure_of([&] { service_.inspect_backup(archive_file); }),
              std::string("ValidationError: ") + NOT_VALID_MESSAGE);
    EXPECT_EQ(failure_of([&] { service_.restore_backup(archive_file); }),
              std::string("ValidationError: ") + NOT_VALID_MESSAGE);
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
    const std::string daily = "krestal-" + platform::local_date_compact() + ".db";
    write_bytes(backups / (daily + ".part"), "left by a killed copy");
    EXPECT_EQ(service_.create_automatic_backup(), backups / daily);
    EXPECT_EQ(listing(backups), std::set<std::string>{daily});
    EXPECT_EQ(integrity_of(backups / daily), "ok");

    {
        platform::PartialFile unfinished(scratch("unfinished.db"));
        write_bytes(unfinished.path(), "half");
    }
    EXPECT_FALSE(fs::exists(scratch("unfinished.db")));
    EXPECT_FALSE(fs::exists(scratch("unfinished.db.part")));
}

}  // namespace
}  // namespace krestal
