// A working file that SQLite cannot read: the restore, the reset and the
// recovery at start bring back the chosen data, and the damaged bytes are
// always kept in "Backups".

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_service.h"
#include "backup/damaged_database.h"
#include "backup/recovery.h"
#include "db/health_checks.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/archive_fixture.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using namespace std::chrono_literals;

// applied_to gets the bytes of a healthy file and returns the damaged ones; it works on a copy, so
// the caller can still compare with the original.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> applied_to;
};

const std::vector<Damage>& damages() {
    // The order is part of the contract: tests below pick "text" as damages()[0] and "damaged
    // page" as damages()[4], so new kinds belong at the end.
    static const std::vector<Damage> all = {
        {"text", [](const std::string&) { return std::string("Бележки за деня, не база.\n"); }},
        {"zeros", [](const std::string& bytes) { return std::string(bytes.size(), '\0'); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"damaged header",
         [](const std::string& bytes) {
             std::string damaged = bytes;
             // The first 16 bytes of an SQLite file are its fixed signature; without them SQLite
             // does not take the file for a database.
             std::fill_n(damaged.begin(), 16, 'X');
             return damaged;
         }},
        {"damaged page",
         [](const std::string& bytes) {
             std::string damaged = bytes;
             // Leaves the file header whole and spoils the second page, counting pages of 4096
             // bytes. The 8 bytes skipped are the page's own header, so the damage runs from byte
             // 4104 to 6103 and stays inside that page. The file must be at least that long.
             std::fill_n(damaged.begin() + 4096 + 8, 2000, '\xff');
             return damaged;
         }},
        {"truncated", [](const std::string& bytes) { return bytes.substr(0, 4096 + 1000); }},
    };
    return all;
}

// Names in "Backups" that start with `prefix`.
std::vector<fs::path> kept_with_prefix(const fs::path& backups, const std::string& prefix) {
    std::vector<fs::path> found;
    // directory_iterator throws on a missing directory, and the tests delete "Backups" between
    // rounds. The order of the names found is not defined, so callers count them or take the
    // single one.
    if (!fs::exists(backups)) return found;
    for (const auto& entry : fs::directory_iterator(backups)) {
        if (platform::utf8(entry.path().filename()).starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class DamagedFileTest : public BackupArchiveTest {
  protected:
    fs::path backups() { return service_.automatic_backup_directory(); }

    // The working file replaced by the damage's bytes; returns them.
    std::string damage(const Damage& how) {
        db().read([](SQLite::Database& connection) {
            // Moves what is still in the write-ahead log into the main file and empties the log.
            // Otherwise the bytes read below could lack the latest changes.
            connection.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            return 0;
        });
        const std::string damaged = how.applied_to(read_bytes(database_file()));
        // A log left beside the file could be replayed over the damaged bytes and hide the damage.
        // The += adds the suffix to the file name, where / would make a new path component.
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(fs::path(database_file()) += suffix);
        write_bytes(database_file(), damaged);
        return damaged;
    }

    // The one file in "Backups" starting with `prefix` holds exactly `bytes`.
    void expect_kept(const std::string& prefix, const std::string& bytes) {
        const std::vector<fs::path> kept = kept_with_prefix(backups(), prefix);
        // A failed ASSERT leaves this helper but not the test that called it; it is here so that
        // kept[0] is not read from an empty list.
        ASSERT_EQ(kept.size(), 1u) << prefix;
        EXPECT_EQ(read_bytes(kept[0]), bytes);
    }

    // The working file opens as the program opens it, with `expected` as data.
    void expect_working_data(const std::vector<std::string>& expected) {
        // Judged before initialize opens the file, so the answer is about the file as the restore
        // or recovery left it.
        EXPECT_FALSE(is_damaged_database(database_file()));
        db().initialize();
        EXPECT_EQ(rows_of(database_file()), expected);
    }
};

TEST_F(DamagedFileTest, EveryDamageIsRecognisedAndAHealthyFileIsNot) {
    EXPECT_FALSE(is_damaged_database(database_file()));
    // A file that does not exist is not damaged, but an existing file of zero bytes is, although
    // SQLite itself would open that one as a new, empty database.
    EXPECT_FALSE(is_damaged_database(scratch("absent.db")));
    for (const Damage& how : damages()) {
        SCOPED_TRACE(how.name);
        // The damage is done to a copy in the scratch directory, so the working file stays healthy
        // for the next round.
        const std::string bytes = read_bytes(db().backup_to(scratch("healthy.db")));
        write_bytes(scratch("damaged.db"), how.applied_to(bytes));
        EXPECT_TRUE(is_damaged_database(scratch("damaged.db")));
    }
}

TEST_F(DamagedFileTest, ACopyOfADamagedFileNeverReplacesTheDaysGoodCopy) {
    // A page the store reads at once, and the last page, which the copy reads
    // but nothing before it does.
    const std::vector<Damage> pages = {
        damages()[4],
        {"last page",
         [](const std::string& bytes) {
             std::string damaged = bytes;
             // The last page starts 4096 bytes before the end, as the file is a whole number of
             // pages. Again its first 8 bytes are kept.
             std::fill_n(damaged.end() - 4096 + 8, 2000, '\xff');
             return damaged;
         }},
    };
    std::string date = platform::local_date_iso();
    // The name carries the date without dashes: 2026-12-15 gives "krestal-20261215-повредена.db".
    std::erase(date, '-');
    const fs::path kept = backups() / platform::path_from_utf8("krestal-" + date + "-повредена.db");
    for (const Damage& how : pages) {
        SCOPED_TRACE(how.name);
        fs::remove_all(backups());
        // Taken before the sales are added and before the damage. Its bytes are remembered to
        // prove that the later attempt does not touch it.
        const std::optional<fs::path> good = service_.create_automatic_backup();
        ASSERT_TRUE(good.has_value());
        const std::string good_bytes = read_bytes(*good);
        // Pages enough that the last one is an item's.
        for (int more = 0; more < 200; ++more) {
            CashItemInput sale;
            sale.item_type = ITEM_SALE;
            sale.counterparty_name = "Клиент " + std::to_string(more);
            sale.document_date = db().today();
            sale.net_amount_minor = 10000 + more;
            sale.vat_rate_id = 4;
            sale.due_date = db().today();
            db().add_cash_item(sale);
        }
        damage(how);

        try {
            // Returning normally reaches ADD_FAILURE, and an exception other than StateError is
            // not caught and fails the test too.
            service_.create_automatic_backup(1);
            ADD_FAILURE() << "the damaged copy was taken";
        } catch (const StateError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("Файлът с данните е повреден"))
                << error.what();
        }

        // The failed attempt leaves the good copy unchanged to the byte and puts the damaged data
        // under a name of its own, where it still fails the check.
        EXPECT_EQ(read_bytes(*good), good_bytes);
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_FALSE(passes_quick_check(kept));
        // Only the day's good copy and the damaged one are there; the latter
        // is no daily copy, so keeping one copy removes neither.
        EXPECT_EQ(kept_with_prefix(backups(), "krestal-").size(), 2u);
        // The attempt does not mend or replace the working file; that is left to the restore, the
        // reset and the recovery.
        EXPECT_TRUE(is_damaged_database(database_file()));
        // The working file back whole for the next damage.
        fs::remove(database_file());
        // With the file gone, initialize creates a new one, which has no base currency until it is
        // set.
        db().initialize();
        db().set_base_currency("EUR");
    }
}

TEST_F(DamagedFileTest, ARestoreOverADamagedFileKeepsItsBytesAndBringsBackTheArchive) {
    for (const Damage& how : damages()) {
        SCOPED_TRACE(how.name);
        fs::remove_all(backups());
        const fs::path archive = service_.create_backup(scratch("good"));
        // The expected rows are read before the damage, since afterwards the working file may no
        // longer give them.
        const std::vector<std::string> archived = rows_of(db().backup_to(scratch("archived.db")));
        const std::string damaged = damage(how);

        service_.restore_backup(archive);

        // The damaged file is kept byte for byte. A copy made through SQLite could not do that,
        // because SQLite cannot read some of these files at all.
        expect_kept("before-restore-", damaged);
        // The temporary file of the restore must not stay beside the database once the work is
        // done.
        EXPECT_FALSE(fs::exists(database_file().parent_path() / "krestal.restore.tmp"));
        expect_working_data(archived);
    }
}

TEST_F(DamagedFileTest, AResetOverADamagedFileKeepsItsBytesAndStartsANewBase) {
    for (const Damage& how : damages()) {
        SCOPED_TRACE(how.name);
        fs::remove_all(backups());
        const std::string damaged = damage(how);

        // The name is given without an extension. For a damaged file "-повредена.db" is added, and
        // the full path is returned so that the user can be told where the old data lies.
        const fs::path kept = service_.reset_damaged_database(
            "преди-нова-база-20261215-120000", ResetOptions{.base_currency_code = "USD"});

        EXPECT_EQ(kept, backups() / platform::path_from_utf8(
                                        "преди-нова-база-20261215-120000-повредена.db"));
        expect_kept("преди-нова-база-", damaged);
        EXPECT_FALSE(is_damaged_database(database_file()));
        db().initialize();
        // The ASSERT guards the dereference in the next line. The currency comes from the options,
        // and the empty list of accounts shows that nothing of the old data was carried over.
        ASSERT_TRUE(db().base_currency().has_value());
        EXPECT_EQ(db().base_currency()->code, "USD");
        EXPECT_TRUE(db().list_accounts().empty());
        EXPECT_EQ(db().health_checks()[0].detail, "без грешки");
        // Start again from the data of the fixture for the next damage.
        bank_ = db().save_account("Банка", ACCOUNT_BANK);
    }
}

// The three ways back at start: the newest good copy, an archive, a new base.
TEST_F(DamagedFileTest, RecoveryAtStartSetsTheDamagedFileAsideAndUsesTheChosenSource) {
    enum class Source { copy, archive, empty };
    // Three sources against six kinds of damage make eighteen rounds, and a round has to leave a
    // usable database for the next one.
    for (const Source source : {Source::copy, Source::archive, Source::empty}) {
        for (const Damage& how : damages()) {
            SCOPED_TRACE(std::string(how.name) + " / source " +
                         std::to_string(static_cast<int>(source)));
            fs::remove_all(backups());
            // The copy, the archive and the expected rows are all made from the same healthy data,
            // so the result can be compared with one list whichever source is used.
            const fs::path day_copy = *service_.create_automatic_backup();
            const std::string day_copy_bytes = read_bytes(day_copy);
            const fs::path archive = service_.create_backup(scratch("good"));
            const std::vector<std::string> saved = rows_of(db().backup_to(scratch("saved.db")));
            const std::string damaged = damage(how);
            const Recovery recovery(db());

            fs::path aside;
            if (source == Source::copy) {
                const std::optional<RecoveryCopy> copy = recovery.newest_good_copy();
                ASSERT_TRUE(copy.has_value());
                EXPECT_EQ(copy->kind, "Дневно копие");
                // The single movement comes from the fixture's data; the count lets a user judge
                // what the copy holds before choosing it.
                EXPECT_EQ(copy->movements, 1);
                aside = recovery.from_copy(*copy);
            } else if (source == Source::archive) {
                aside = recovery.from_archive(archive);
            } else {
                aside = recovery.start_new();
            }

            EXPECT_EQ(aside.parent_path(), backups());
            // Two files are set aside under different prefixes: the damaged one as "повредена-"
            // and the day's copy as "before-restore-". The second frees the day's name, so that a
            // later automatic copy has nothing of the old data to overwrite.
            expect_kept("повредена-", damaged);
            // The day's copy is kept aside whole, never replaced by a copy of
            // what took the damaged file's place.
            expect_kept("before-restore-", day_copy_bytes);
            EXPECT_FALSE(fs::exists(day_copy));
            EXPECT_FALSE(fs::exists(database_file().parent_path() / "krestal.recover.tmp"));
            if (source == Source::empty) {
                // start_new just moves the damaged file away. The new database appears when
                // initialize runs, and it has no base currency yet.
                EXPECT_FALSE(fs::exists(database_file()));
                db().initialize();
                EXPECT_FALSE(db().base_currency().has_value()) << "the start asks for it";
                db().set_base_currency("EUR");
                // Gives the new base an account and a movement again, so that the next round has
                // data to copy, archive and lose.
                bank_ = db().save_account("Банка", ACCOUNT_BANK);
                db().create_adjustment(AdjustmentRequest{.transaction_date = db().today(),
                                                         .account_id = bank_,
                                                         .amount_minor = 123456,
                                                         .incoming = true,
                                                         .description = "Начално салдо",
                                                         .opening = true});
            } else {
                expect_working_data(saved);
            }
        }
    }
}

TEST_F(DamagedFileTest, TheNewestCopyThatPassesItsCheckIsOffered) {
    fs::create_directories(backups());
    const fs::file_time_type now = fs::file_time_type::clock::now();
    const fs::path older = db().backup_to(backups() / "krestal-20261210.db");
    // The age is set by hand, because files written within one test would be almost equally old.
    fs::last_write_time(older, now - 48h);
    // Changes the data between the two good copies, so that the counts expected below tell which
    // of them was chosen.
    change_data();
    const fs::path safety = db().backup_to(backups() / "before-restore-20261212-090000.db");
    fs::last_write_time(safety, now - 24h);
    // The youngest file with the name of a daily copy holds plain text. It must be passed over,
    // which leaves the safety copy of 24 hours ago ahead of the daily one of 48 hours ago.
    write_bytes(backups() / "krestal-20261214.db", "повредено копие");
    fs::last_write_time(backups() / "krestal-20261214.db", now - 1h);
    // Written last and so the youngest of all, but neither its name nor its content is that of a
    // copy.
    write_bytes(backups() / "notes.db", "не е копие");

    const std::optional<RecoveryCopy> copy = Recovery(db()).newest_good_copy();

    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->file, safety);
    EXPECT_EQ(copy->kind, "Защитно копие");
    EXPECT_EQ(copy->items, 1);
    EXPECT_EQ(copy->movements, 2);
    // The time depends on when the test runs, so just the length of the form "15.12.2026 18:40" is
    // compared.
    EXPECT_EQ(copy->written.size(), std::string("15.12.2026 18:40").size()) << copy->written;
    for (const char* suffix : {"-wal", "-shm"}) {
        EXPECT_FALSE(fs::exists(fs::path(safety) += suffix)) << "the check leaves nothing beside";
    }
}

TEST_F(DamagedFileTest, ChecksOnAFileThatCannotBeOpenedSayItInsteadOfFailing) {
    damage(damages()[0]);
    const std::vector<HealthCheck> checks = db().health_checks();
    // A file that cannot be opened gives one failed finding in place of the usual list, and no
    // exception reaches the caller.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].name, "Цялост на базата");
    EXPECT_FALSE(checks[0].ok);
    EXPECT_TRUE(checks[0].detail.starts_with("Проверката не можа да се изпълни."))
        << checks[0].detail;
}

// The checks on a connection of their own, which the interface runs on
// another thread, find on every damage what the checks find; a file that
// cannot be opened is one finding like the others.
TEST_F(DamagedFileTest, ReadOnlyChecksFindWhatTheChecksFind) {
    // A damage that changes nothing: it is used for its side effects, the emptied log and the
    // bytes of the complete healthy file.
    const std::string whole = damage({"none", [](const std::string& bytes) { return bytes; }});
    std::vector<Damage> cases = damages();
    // The healthy file is compared first, so that agreement is also checked where there is nothing
    // to find.
    cases.insert(cases.begin(), {"none", [](const std::string& bytes) { return bytes; }});
    for (const Damage& how : cases) {
        SCOPED_TRACE(how.name);
        // The log of the damage before must not be read into the whole file.
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(fs::path(database_file()) += suffix);
        // damage() reads the file through the database before it spoils it, so the round has to
        // start from healthy bytes and not from those of the round before.
        write_bytes(database_file(), whole);
        damage(how);

        const std::optional<std::vector<HealthCheck>> read_only =
            read_only_health_checks({.file = database_file(), .on_open = nullptr}, {});
        const std::vector<HealthCheck> checks = db().health_checks();

        ASSERT_TRUE(read_only.has_value());
        // The number of findings varies with the damage, down to one when the file cannot be
        // opened. Equal sizes are required first, so that the loop does not index past the shorter
        // list.
        ASSERT_EQ(read_only->size(), checks.size());
        for (std::size_t index = 0; index < checks.size(); ++index) {
            EXPECT_EQ((*read_only)[index].name, checks[index].name);
            EXPECT_EQ((*read_only)[index].ok, checks[index].ok) << checks[index].name;
            EXPECT_EQ((*read_only)[index].detail, checks[index].detail) << checks[index].name;
        }
    }
}

}  // namespace
}  // namespace krestal
