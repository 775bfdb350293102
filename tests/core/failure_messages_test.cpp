// What the user is told when an archive, the database file or the file system
// fails: a Bulgarian sentence naming what failed and what to do, the library's
// own words after it.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/backup_service.h"
#include "db/sqlite_errors.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/archive_fixture.h"
#include "support/environment.h"
#include "support/file_bytes.h"
#include "utils/errors.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// The sentence without its cause; the cases append the library's words in brackets.
const std::string NOT_AN_ARCHIVE =
    "ValidationError: Файлът не е архив на Veltrano или е повреден. Изберете друг архив.";
const std::string MANIFEST_DAMAGED =
    "ValidationError: Архивът е повреден: описанието на съдържанието му (manifest.json) не може "
    "да бъде прочетено. Изберете друг архив.";

// Puts the path between Bulgarian quotation marks, as the messages do.
std::string quoted(const fs::path& path) {
    return "„" + platform::utf8(path) + "“";
}

// An archive whose central record of its first entry carries another checksum:
// the entry reads to its end and only then fails.
std::string with_wrong_checksum(std::string archive) {
    // The four bytes are the signature that opens a central directory record of a zip file. The
    // length is passed explicitly to take exactly these bytes.
    const std::size_t central = archive.find(std::string("PK\x01\x02", 4));
    // The CRC-32 field begins 16 bytes into the record. Flipping one bit always gives a different
    // value, and since the archive was taken by value the caller's bytes stay as they were.
    archive.at(central + 16) ^= 0x01;
    return archive;
}

// The failure is the program's `sentence` followed by the system's own words,
// which differ between systems.
void expect_sentence_with_cause(const std::string& failure, const std::string& sentence) {
    EXPECT_TRUE(failure.starts_with(sentence + " (") && failure.ends_with(")"))
        << failure << "\n  expected to begin with: " << sentence;
}

class FailureMessagesTest : public BackupArchiveTest {
  protected:
    // Both steps of a restore refuse the archive, and the working data stays
    // as it was with nothing added beside it.
    void expect_archive_refused(const fs::path& archive_file, const std::string& expected) {
        // Both snapshots are taken before the first attempt, so a change made by either step would
        // show at the end.
        const std::string working_bytes = read_bytes(database_file());
        const std::set<std::string> working_listing = listing(fixture_.folder());
        // Inspecting must give the same words as restoring, so the user learns the reason before
        // anything is replaced.
        EXPECT_EQ(failure_of([&] { service_.inspect_backup(archive_file); }), expected);
        EXPECT_EQ(failure_of([&] { service_.restore_backup(archive_file); }), expected);
        EXPECT_EQ(read_bytes(database_file()), working_bytes);
        EXPECT_EQ(listing(fixture_.folder()), working_listing);
    }
};

TEST_F(FailureMessagesTest, AFileThatIsNoArchiveOfTheProgramAsksForAnother) {
    // A real archive is the starting point, so each damaged variant differs from a good one in a
    // single respect.
    const std::string valid = read_bytes(service_.create_backup(scratch("valid")));
    struct Case {
        std::string name;
        std::optional<std::string> bytes;  // absent: no file at all
        std::string expected;
    };
    // One path serves all the cases, because the message for a missing file quotes it.
    const fs::path file = scratch("chosen.krestalbackup");
    // The record that ends a zip file is at least 22 bytes long, so losing the last 10 bytes
    // leaves no complete one and the file is not recognized at all. The checksum case does open as
    // an archive and fails only while its entry is read.
    const std::vector<Case> cases = {
        {"plain text", "Това е бележка, не архив.", NOT_AN_ARCHIVE + " (Not a zip archive)"},
        {"an archive cut short", valid.substr(0, valid.size() - 10),
         NOT_AN_ARCHIVE + " (Not a zip archive)"},
        {"a database entry that fails its checksum", with_wrong_checksum(valid),
         NOT_AN_ARCHIVE + " (CRC error)"},
        {"no such file", std::nullopt,
         "ValidationError: Файлът " + quoted(file) +
             " не е намерен. Изберете друг архив. (No such file)"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.name);
        // Clears what the previous round wrote, which the last case depends on because it writes
        // nothing. On the first round there is no file, and remove just returns false.
        fs::remove(file);
        if (refused.bytes) write_bytes(file, *refused.bytes);
        expect_archive_refused(file, refused.expected);
    }
}

// The expected columns count bytes from 1. In the third case the first object takes 27 bytes and a
// space follows, so the second brace is at column 29. In the last case 19 bytes precede the stray
// one, which is therefore at column 20. The Cyrillic first letter of the second case takes two
// bytes, and the parser stops after one of them, hence a single replacement character.
TEST_F(FailureMessagesTest, AManifestThatIsNoJsonAsksForAnotherArchive) {
    const Entries valid = entries_of(service_.create_backup(scratch("valid")));
    // The parser quotes what it read last, the stray bytes of a damaged
    // character included; those are shown as replacement characters.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"",
         "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
         "parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"формат: KrestalBackup",
         "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
         "parsing value - invalid literal; last read: '\uFFFD'"},
        {"{\"format\": \"KrestalBackup\"} {}",
         "[json.exception.parse_error.101] parse error at line 1, column 29: syntax error while "
         "parsing value - unexpected '{'; expected end of input"},
        {"{\"format\": \"Krestal\xff\"}",
         "[json.exception.parse_error.101] parse error at line 1, column 20: syntax error while "
         "parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"Krestal\uFFFD'"},
    };
    for (const auto& [manifest, cause] : cases) {
        SCOPED_TRACE(manifest);
        // A fresh copy each round, so only the manifest differs from the valid archive.
        Entries entries = valid;
        entry(entries, "manifest.json") = manifest;
        write_archive(scratch("manifest.krestalbackup"), entries);
        expect_archive_refused(scratch("manifest.krestalbackup"),
                               MANIFEST_DAMAGED + " (" + cause + ")");
    }
}

TEST_F(FailureMessagesTest, ADamagedWorkingFileIsNamedWithWhatToDo) {
    const std::string working = read_bytes(database_file());
    // The first 100 bytes of an SQLite file are its header. The damage covers bytes 100 to 499 and
    // leaves the header whole, so the file still passes for a database and fails only when the
    // schema is read.
    std::string damaged_schema = working;
    // The first page after the file header holds the schema's table.
    std::fill_n(damaged_schema.begin() + 100, 400, '\x7f');
    struct Case {
        std::string name;
        std::string bytes;
        // SQLite's own words for the damage, the one part of the message that differs between the
        // cases.
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"text instead of a database", std::string(8192, 'x'), "file is not a database"},
        {"a damaged schema", damaged_schema, "database disk image is malformed"},
    };
    const std::string expected = "StateError: Файлът на базата " + quoted(database_file()) +
                                 " е повреден или не е база на Veltrano. Затворете програмата и "
                                 "заменете файла с копие от папка „Backups“ до него.";
    // Each round overwrites the whole file, so nothing has to be restored between them. The second
    // round also finds the damaged copy that the first one kept aside, and must still report the
    // same name.
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        write_bytes(database_file(), damaged.bytes);
        // Preparing the store, reading from it and backing it up all have to fail with this one
        // text.
        const std::string with_cause = expected + " (" + damaged.cause + ")";
        EXPECT_EQ(failure_of([&] { db().initialize(); }), with_cause);
        EXPECT_EQ(failure_of([&] { db().list_accounts(); }), with_cause);
        EXPECT_EQ(failure_of([&] { service_.create_backup(scratch("backup")); }), with_cause);
        // The day's copy of it is kept aside, never over a good one.
        EXPECT_EQ(failure_of([&] { service_.create_automatic_backup(); }),
                  "StateError: Файлът с данните е повреден: днешното му копие не мина "
                  "проверката и е запазено като „krestal-" +
                      platform::local_date_compact() +
                      "-повредена.db“; по-ранните копия са непокътнати. Затворете програмата и "
                      "я стартирайте отново, за да възстановите данните от здраво копие.");
        // None of the failed operations may alter the damaged file or put another in its place.
        EXPECT_EQ(read_bytes(database_file()), damaged.bytes);
    }
}

TEST(DatabaseFileTest, AFileThatCannotBeOpenedIsNamedWithWhatToDo) {
    platform::TemporaryFolder scratch("krestal-unopened-");
    // A folder where the database file should be.
    const fs::path file = scratch.path() / "krestal.db";
    // Makes a folder under the very name of the database, so SQLite finds something there that it
    // cannot open as a file.
    fs::create_directories(file);
    // Created outside failure_of, so the test also requires that constructing the object does not
    // throw; the failure belongs to the first use.
    const Database database(file);
    const std::string expected = "StateError: Файлът на базата " + quoted(file) +
                                 " не може да бъде отворен. Проверете дали на това място няма "
                                 "папка със същото име и дали имате права за запис в папката му. "
                                 "(unable to open database file)";
    EXPECT_EQ(failure_of([&] { database.initialize(); }), expected);
    EXPECT_EQ(failure_of([&] { BackupService(database).create_backup(scratch.path() / "a"); }),
              expected);
}

TEST_F(FailureMessagesTest, AFileHeldByAnotherConnectionAsksToCloseIt) {
    // Archived before change_data, so a restore that went through by mistake would bring back
    // other rows than those recorded below.
    const fs::path archive_file = service_.create_backup(scratch("valid"));
    change_data();
    const std::vector<std::string> working_rows = rows_of(database_file());
    // The same file, waiting for a lock no longer than a test can afford.
    const Database impatient(database_file(),
                             DatabaseOptions{.busy_timeout = std::chrono::milliseconds(300)});

    struct Case {
        std::string name;
        std::vector<std::string> holding;  // what the other connection has done and not ended
        std::function<void()> action;
    };
    // A plain BEGIN takes no lock until the first statement reads, so the reader needs its SELECT
    // to hold one. BEGIN IMMEDIATE takes the write lock at once.
    const std::vector<Case> cases = {
        {"a long reader during a restore",
         {"BEGIN", "SELECT count(*) FROM settings"},
         [&] { BackupService(impatient).restore_backup(archive_file); }},
        {"a writer during a booking",
         {"BEGIN IMMEDIATE"},
         [&] { impatient.set_setting("probe", "x"); }},
    };
    for (const Case& held : cases) {
        SCOPED_TRACE(held.name);
        // A separate connection for each round, closed at the end of it. Its transaction is left
        // open while the action runs and waits out the short timeout.
        SQLite::Database other(platform::utf8(database_file()), SQLite::OPEN_READWRITE);
        for (const std::string& statement : held.holding) other.exec(statement);

        // The whole text is compared, so this message carries no cause in brackets, unlike the
        // others.
        EXPECT_EQ(failure_of(held.action),
                  "StateError: Базата се използва от друга програма. Затворете я и опитайте "
                  "отново.");
        // The lock has to go before the rows are read again for the comparison.
        other.exec("ROLLBACK");
        EXPECT_EQ(rows_of(database_file()), working_rows);
    }
}

TEST_F(FailureMessagesTest, AFolderOrTemporaryFileThatCannotBeMadeIsNamed) {
    // Made while nothing is in the way, since the two restore cases need a good archive to start
    // from.
    const fs::path archive_file = service_.create_backup(scratch("valid"));
    const fs::path data_folder = fixture_.folder();
    const std::string folder_sentence =
        " не може да бъде създадена. Проверете дали пътят е верен, дали в него няма файл със "
        "същото име и дали имате права за запис.";

    struct Case {
        // Empty when the name alone causes the failure.
        std::string name;
        // A file, or a folder holding a file, where something else must go.
        std::optional<fs::path> obstacle;
        bool obstacle_is_folder;
        std::function<void()> action;
        std::string sentence;
    };
    // The actions are lambdas, so they run only after the loop has put the obstacle in place. In
    // the last case 236 letters and the 14 of the extension make a name of 250 bytes, and seven
    // more make 257, over the limit of 255.
    const std::vector<Case> cases = {
        {"the archive's folder under a file", scratch("plain-file"), false,
         [&] { service_.create_backup(scratch("plain-file") / "sub" / "data"); },
         "StateError: Папката " + quoted(scratch("plain-file") / "sub") + folder_sentence},
        {"the temporary-files folder is a file", scratch("temp-file"), false,
         [&] {
             // Redirects the temporary folder for the length of this action only; the scope
             // restores the environment for the later cases.
             ScopedEnvironment temp("TEMP", platform::utf8(scratch("temp-file")));
             service_.create_backup(scratch("data"));
         },
         "StateError: Не може да бъде създадена временна папка в " + quoted(scratch("temp-file")) +
             ". Проверете папката за временни файлове (TEMP) и дали на диска има свободно място."},
        {"a folder has the archive's name", scratch("taken.krestalbackup"), true,
         [&] { service_.create_backup(scratch("taken")); },
         "StateError: Файлът " + quoted(scratch("taken.krestalbackup")) +
             " не може да бъде записан. Проверете дали на това място няма папка със същото име "
             "и дали имате права за запис."},
        {"a folder has the restore's temporary name", data_folder / "krestal.restore.tmp", true,
         [&] { service_.restore_backup(archive_file); },
         "StateError: Временният файл " + quoted(data_folder / "krestal.restore.tmp") +
             " не може да бъде създаден. Проверете дали имате права за запис в папката му и дали "
             "на диска има свободно място."},
        {"a file has the safety copies' folder name", data_folder / "Backups", false,
         [&] { service_.restore_backup(archive_file); },
         "StateError: Папката " + quoted(data_folder / "Backups") + folder_sentence},
#ifndef _WIN32
        // Its own name fits the system's limit of 255 bytes; libzip's
        // temporary file beside it, with seven more characters, does not.
        {"the archive's temporary file", std::nullopt, false,
         [&] { service_.create_backup(scratch(std::string(236, 'a'))); },
         "StateError: Не може да бъде създаден временен файл за архива в папката " +
             quoted(scratch_.path()) +
             ". Проверете дали имате права за запис в нея и дали на диска има свободно място."},
#endif
    };
    const std::string working_bytes = read_bytes(database_file());
    for (const Case& blocked : cases) {
        SCOPED_TRACE(blocked.name);
        // The folder gets a file inside it because an empty one could simply be removed or
        // replaced by the code under test.
        if (blocked.obstacle && blocked.obstacle_is_folder) {
            fs::create_directories(*blocked.obstacle);
            write_bytes(*blocked.obstacle / "kept", "keeps the folder from being removed");
        } else if (blocked.obstacle) {
            write_bytes(*blocked.obstacle, "in the way");
        }

        // The cause comes from the operating system, so only its place in the message is checked.
        expect_sentence_with_cause(failure_of(blocked.action), blocked.sentence);
        EXPECT_EQ(read_bytes(database_file()), working_bytes);
        // Takes the obstacle away again, so the next case meets only its own.
        if (blocked.obstacle) fs::remove_all(*blocked.obstacle);
    }
}

}  // namespace
}  // namespace krestal
