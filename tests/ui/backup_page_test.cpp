/*
 * Drives the backup page by pressing its buttons, with scripted answers in place of the file
 * dialogs and questions. Answers are queued before a button is invoked, and prompts->asked then
 * holds what the page asked or told, in order. The reset button opens a dialog of its own, so the
 * handling of that dialog is also arranged before the press. The outcome is judged by what is left
 * behind: the accounts, the files in the Backups folder, and the host's counts of restores and
 * resets.
 */
#include "pages/backup_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_service.h"
#include "platform/clock.h"
#include "support/backup_page_fixture.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "support/time_zone.h"
#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::Asked;
using testing::BackupPageTest;
using testing::RESTORE_FAILED;
using testing::TestDatabase;

// What follows a folder's name when it cannot be made.
const std::string FOLDER_NOT_MADE =
    "“ не може да бъде създадена. Проверете дали пътят е верен, дали в него няма файл със "
    "същото име и дали имате права за запис.";
// Closes the restore question after the currency line, whatever the archive's manifest says.
const std::string QUESTION_TAIL =
    "\n\nТекущите данни ще бъдат заменени след автоматично резервно копие. Продължаваме ли?";

// Offered file names carry the computer's day, whatever the store's clock says.
std::string compact_today() {
    return platform::local_date_compact();
}

// Reads in binary, so that two files can be compared byte for byte; a file that cannot be opened
// gives an empty string.
std::string file_bytes(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), {});
}

TEST_F(BackupPageTest, InformationCardShowsWhereTheDataAndTheArchivesLie) {
    EXPECT_EQ(interp.text({page().database_path_label(), "cget", "-text"}),
              (database.folder() / "test.db").string());
    EXPECT_EQ(interp.text({page().backups_path_label(), "cget", "-text"}),
              (database.folder() / "Backups").string());
    EXPECT_FALSE(fs::exists(database.folder() / "Backups")) << "showing the folder creates none";
}

TEST_F(BackupPageTest, BackupThenRestoreThroughThePageBringsBackTheArchivedData) {
    // The name is given without an extension; the page adds .krestalbackup, as the path checked
    // below shows.
    prompts->text_answers.push_back((scratch.path() / "archive").string());
    interp.call({page().backup_button(), "invoke"});
    const fs::path archive = scratch.path() / "archive.krestalbackup";
    ASSERT_TRUE(fs::exists(archive));
    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[0].kind, "save_file");
    EXPECT_EQ(prompts->asked[0].parent, page().path());
    EXPECT_EQ(prompts->asked[0].title, "Създай архив");
    // For a file dialog the recorded message is the file name the page offered.
    EXPECT_EQ(prompts->asked[0].message, "Veltrano-" + compact_today() + ".krestalbackup");
    EXPECT_EQ(prompts->asked[1].kind, "information");
    EXPECT_EQ(prompts->asked[1].title, "Архивът е създаден");
    EXPECT_EQ(prompts->asked[1].message, "Архивът е записан в:\n" + archive.string());

    // Saved after the archive was made, so a restore that works must make this account disappear
    // again.
    db().save_account("Каса", ACCOUNT_CASH);
    // Cleared so that the positions below count from the restore's first prompt.
    prompts->asked.clear();
    prompts->text_answers.push_back(archive.string());
    prompts->yes_no_answers.push_back(true);
    interp.call({page().restore_button(), "invoke"});

    ASSERT_EQ(prompts->asked.size(), 3u);
    EXPECT_EQ(prompts->asked[0].kind, "open_file");
    EXPECT_EQ(prompts->asked[0].title, "Избери архив");
    EXPECT_EQ(prompts->asked[1].kind, "yes_no");
    EXPECT_EQ(prompts->asked[1].title, "Възстановяване");
    // The archive's creation time, shown to the minute.
    const std::string& question = prompts->asked[1].message;
    // The archive's creation time is not known to the test, so the text before and after it is
    // compared exactly and the time between them just by its form, such as 05.01.2026 01:04.
    const std::string head = "Архив от ";
    const std::string tail = "\nВалута: EUR" + QUESTION_TAIL;
    // Must hold before the next step, which cuts the question by the lengths of head and tail.
    ASSERT_TRUE(question.starts_with(head) && question.ends_with(tail)) << question;
    EXPECT_TRUE(
        std::regex_match(question.substr(head.size(), question.size() - head.size() - tail.size()),
                         std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")))
        << question;
    EXPECT_EQ(prompts->asked[2].kind, "information");
    EXPECT_EQ(prompts->asked[2].title, "Готово");
    EXPECT_EQ(prompts->asked[2].message, "Данните са възстановени успешно.");

    EXPECT_EQ(account_names(), std::vector<std::string>{"Банка"});
    // The data as it was before the restore is set aside in one file, named with eight and six
    // digits.
    EXPECT_EQ(backups_matching(R"(before-restore-\d{8}-\d{6}\.db)").size(), 1u);
    EXPECT_EQ(host.restores, 1);
}

TEST_F(BackupPageTest, AnsweringNoToTheRestoreQuestionChangesNothing) {
    // Made through the service rather than the page, so prompts->asked is still empty when the
    // restore begins.
    const fs::path archive = BackupService(db()).create_backup(scratch.path() / "a");
    db().save_account("Каса", ACCOUNT_CASH);
    prompts->text_answers.push_back(archive.string());
    prompts->yes_no_answers.push_back(false);
    interp.call({page().restore_button(), "invoke"});

    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[1].kind, "yes_no");
    EXPECT_EQ(account_names(), (std::vector<std::string>{"Банка", "Каса"}));
    // The safety copy belongs to the restore itself, so a refused question must not leave one
    // behind.
    EXPECT_TRUE(backups_matching("before-restore-.*").empty());
    EXPECT_EQ(host.restores, 0);
}

TEST_F(BackupPageTest, RestoreQuestionShowsWhenTheArchiveWasMadeInLocalTime) {
    // In a POSIX zone the sign is reversed: EET-2 is two hours ahead of UTC, with no summer time
    // because no rule for it is given.
    testing::ScopedTimeZone zone("EET-2");
    // 12:18 in UTC becomes 14:18; a time already given at +02:00 keeps its 01:04. Text that is no
    // time is shown as it stands, and a missing one as an unknown date.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"2026-12-15T12:18:25+00:00", "15.12.2026 14:18"},
        {"2026-01-05T01:04:05+02:00", "05.01.2026 01:04"},
        {"вчера", "вчера"},
        {std::nullopt, "неизвестна дата"},
    };
    for (const auto& [created_at, shown] : cases) {
        SCOPED_TRACE(shown);
        prompts->asked.clear();
        prompts->text_answers.push_back(
            archive_with_bare_manifest("bare.krestalbackup", std::nullopt, created_at).string());
        // Answering no ends the action at the question, so the cases do not affect one another and
        // nothing is restored.
        prompts->yes_no_answers.push_back(false);
        interp.call({page().restore_button(), "invoke"});
        ASSERT_EQ(prompts->asked.size(), 2u);
        EXPECT_EQ(prompts->asked[1].kind, "yes_no");
        // The bare manifest has no currency either.
        EXPECT_EQ(prompts->asked[1].message, "Архив от " + shown + "\nВалута: —" + QUESTION_TAIL);
    }
}

TEST_F(BackupPageTest, ArchivesThatFailInspectionAreReportedBeforeAnyQuestion) {
    // The file is made by a function, so it is written when its case runs and not while the table
    // is being built.
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        std::string message;
    };
    // From the outside in: a file that is no zip, a path with nothing there, a zip without its
    // database, and an archive whose parts are present but do not agree.
    const Case cases[] = {
        {"not an archive",
         [&] {
             const fs::path file = scratch.path() / "notes.krestalbackup";
             std::ofstream(file) << "just some text";
             return file;
         },
         "Файлът не е архив на Veltrano или е повреден. Изберете друг архив. (Not a zip "
         "archive)"},
        {"no such file", [&] { return scratch.path() / "absent.krestalbackup"; },
         "Файлът „" + (scratch.path() / "absent.krestalbackup").string() +
             "“ не е намерен. Изберете друг архив. (No such file)"},
        {"manifest only",
         [&] {
             return archive_of("manifest-only.krestalbackup", {{"manifest.json", "{}"}});
         },
         "Архивът не е валиден архив на приложението."},
        {"checksum differs",
         [&] {
             BackupManifest manifest;
             manifest["format"] = "KrestalBackup";
             // Has the 64 characters of a SHA-256 digest in hexadecimal, so the archive is turned
             // down for a sum that differs and not for one that is malformed.
             manifest["database_sha256"] = std::string(64, '0');
             return archive_of(
                 "damaged.krestalbackup",
                 {{"krestal.db", "SQLite format 3"}, {"manifest.json", manifest_text(manifest)}});
         },
         "Архивът е повреден — контролната сума не съвпада."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        prompts->asked.clear();
        prompts->text_answers.push_back(item.make().string());
        // A yes is ready although no question should come. If the page did ask, it would go on
        // with the restore, and the extra prompt would break the count below.
        prompts->yes_no_answers.push_back(true);
        interp.call({page().restore_button(), "invoke"});

        // The file dialog and the error, with no question between them.
        ASSERT_EQ(prompts->asked.size(), 2u);
        EXPECT_EQ(prompts->asked[1].kind, "error");
        EXPECT_EQ(prompts->asked[1].parent, page().path());
        EXPECT_EQ(prompts->asked[1].title, RESTORE_FAILED);
        EXPECT_EQ(prompts->asked[1].message, item.message);
        // The unused yes is thrown away, so that it does not pile up for the next case.
        prompts->yes_no_answers.clear();
    }
    EXPECT_EQ(account_names(), std::vector<std::string>{"Банка"});
    EXPECT_TRUE(backups_matching("before-restore-.*").empty());
    EXPECT_EQ(host.restores, 0);
}

TEST_F(BackupPageTest, AnArchiveWhoseDatabaseCannotServeIsRefusedAndTheDataStays) {
    // The bare manifest gets past the inspection, so this archive is refused one step later than
    // those above: the database inside is found unusable after the user has said yes.
    prompts->text_answers.push_back(
        archive_with_bare_manifest("garbage.krestalbackup", std::string(4096, 'x')).string());
    prompts->yes_no_answers.push_back(true);
    interp.call({page().restore_button(), "invoke"});

    // File dialog, question, error: the question in the middle is what sets this failure apart
    // from a failed inspection.
    ASSERT_EQ(prompts->asked.size(), 3u);
    EXPECT_EQ(prompts->asked[2].kind, "error");
    EXPECT_EQ(prompts->asked[2].title, RESTORE_FAILED);
    EXPECT_EQ(prompts->asked[2].message, "Базата в архива е повредена. Изберете друг архив.");
    // The refusal comes after the point of agreement, so it has to be shown that the account in
    // use survived the attempt.
    EXPECT_EQ(account_names(), std::vector<std::string>{"Банка"});
    EXPECT_EQ(host.restores, 0);
}

TEST_F(BackupPageTest, PortablePackageFromASourceBuildShowsWhyNot) {
    prompts->text_answers.push_back((scratch.path() / "package").string());
    interp.call({page().portable_button(), "invoke"});

    // The name is asked for first, and the reason for the refusal comes after it.
    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[0].kind, "save_file");
    EXPECT_EQ(prompts->asked[0].title, "Преносим пакет");
    EXPECT_EQ(prompts->asked[0].message, "Veltrano-преносим-" + compact_today() + ".zip");
    EXPECT_EQ(prompts->asked[1].kind, "error");
    EXPECT_EQ(prompts->asked[1].parent, page().path());
    EXPECT_EQ(prompts->asked[1].title, "Грешка");
    EXPECT_EQ(prompts->asked[1].message,
              "Преносим пакет може да се създаде от компилираното приложение.");
    // The chosen name had no extension; the path is checked with the .zip that the offered name
    // carries.
    EXPECT_FALSE(fs::exists(scratch.path() / "package.zip"));
}

TEST_F(BackupPageTest, BackupThatCannotBeWrittenShowsTheError) {
    // A plain file stands where the archive's parent folder would have to be, so that folder
    // cannot be made.
    std::ofstream(scratch.path() / "plain-file") << "not a folder";
    prompts->text_answers.push_back((scratch.path() / "plain-file" / "archive").string());
    interp.call({page().backup_button(), "invoke"});

    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[1].kind, "error");
    EXPECT_EQ(prompts->asked[1].title, "Грешка при архивиране");
    // The system's own words follow in parentheses.
    EXPECT_TRUE(prompts->asked[1].message.starts_with(
        "Папката „" + (scratch.path() / "plain-file").string() + FOLDER_NOT_MADE + " ("))
        << prompts->asked[1].message;
}

TEST_F(BackupPageTest, CancelledFileDialogsEndTheActionsSilently) {
    for (const std::string& button :
         {page().backup_button(), page().restore_button(), page().portable_button()}) {
        SCOPED_TRACE(button);
        prompts->asked.clear();
        // An empty optional is the answer of a file dialog that was cancelled.
        prompts->text_answers.push_back(std::nullopt);
        interp.call({button, "invoke"});
        // The file dialog itself is the one prompt; neither an error nor a success message follows
        // a cancel.
        EXPECT_EQ(prompts->asked.size(), 1u);
    }
    // Nothing may be written before a file has been chosen: not the archive or the package, nor
    // the Backups folder.
    EXPECT_TRUE(fs::is_empty(scratch.path()));
    EXPECT_FALSE(fs::exists(database.folder() / "Backups"));
}

TEST_F(BackupPageTest, ResetArchivesTheOldDataFirstThenStartsANewDatabase) {
    db().save_category("Наем", ITEM_EXPENSE);
    // Arranged before the press, because the reset dialog opens while the button's command is
    // running.
    confirm_reset_with("USD — Щатски долар");
    interp.call({page().reset_button(), "invoke"});

    const std::vector<std::string> safety =
        backups_matching(R"(преди-нова-база-\d{8}-\d{6}\.krestalbackup)");
    ASSERT_EQ(safety.size(), 1u);
    const fs::path safety_file = database.folder() / "Backups" / safety[0];
    // The archive holds the data as it was before the reset.
    TestDatabase old_data;
    // The safety archive is restored into a second database, so its contents can be read without
    // disturbing the one that was just reset.
    BackupService(old_data.db()).restore_backup(safety_file);
    ASSERT_EQ(old_data.db().list_accounts().size(), 1u);
    EXPECT_EQ(old_data.db().list_accounts()[0].name, "Банка");
    EXPECT_EQ(old_data.db().base_currency()->code, "EUR");

    EXPECT_TRUE(db().list_accounts().empty());
    // The currency picked in the dialog; the old data above still has EUR, so the two databases
    // cannot be mistaken for each other.
    EXPECT_EQ(db().base_currency()->code, "USD");
    EXPECT_EQ(host.resets, 1);
    // The reset's confirmation is a dialog window and not a scripted prompt, so the closing
    // message is the one entry here.
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].kind, "information");
    // The success message belongs to the main window, unlike the page's errors, whose parent is
    // the page.
    EXPECT_EQ(prompts->asked[0].parent, ".");
    EXPECT_EQ(prompts->asked[0].title, "Новата база е готова");
    EXPECT_EQ(prompts->asked[0].message,
              "Оперативните данни са нулирани.\n\nЗащитният архив на старата база е записан "
              "в:\n" +
                  safety_file.string());
}

TEST_F(BackupPageTest, ResetOverAFileThatCannotBeReadKeepsItsBytesAndStartsANewDatabase) {
    page();  // built while the file was whole, as the program's pages are
    const fs::path file = db().path;
    const std::string damaged = "Това не е база данни.";
    // Truncated first, so the file holds exactly these bytes and can be compared with the copy
    // kept later.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    check_now();
    // With a file that is no database the integrity check is the one row shown; the other two
    // checks have nothing to read.
    ASSERT_EQ(rows().size(), 1u) << "no earlier result is kept";
    EXPECT_EQ(rows()[0].values[0], "Цялост на базата");
    EXPECT_EQ(rows()[0].values[1], "ПРОБЛЕМ");

    confirm_reset_with("USD — Щатски долар");
    interp.call({page().reset_button(), "invoke"});

    // Data that cannot be read cannot go into an archive, so the file itself is kept, as a .db
    // with its own ending in the name instead of a .krestalbackup.
    const std::vector<std::string> kept =
        backups_matching(R"(преди-нова-база-\d{8}-\d{6}-повредена\.db)");
    ASSERT_EQ(kept.size(), 1u);
    // The copy must equal the damaged file to the byte, since it is all that is left of the old
    // data.
    EXPECT_EQ(file_bytes(database.folder() / "Backups" / kept[0]), damaged);
    EXPECT_EQ(db().base_currency()->code, "USD");
    EXPECT_TRUE(db().list_accounts().empty());
    EXPECT_EQ(host.resets, 1);
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Новата база е готова");
    // The same page now looks at the new file: all three checks are back and the integrity row
    // passes.
    check_now();
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[0].values[1], "OK");
}

TEST_F(BackupPageTest, ResetThatIsCancelledOrCannotArchiveLeavesTheDataAlone) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // The prompts expected after the press; a cancelled reset says nothing, so its list is
        // empty.
        std::vector<std::string> asked_titles;
    };
    // The failing case must stay last: its prompt is read again after the loop, and the file it
    // puts in place of the Backups folder is not removed.
    const Case cases[] = {
        {"cancelled",
         [&] {
             when_dialog_opens([this](const std::string& dialog) {
                 interp.call({find_widget(dialog, "TButton", "Отказ"), "invoke"});
                 // If the button left the dialog open it is destroyed here, so that the test does
                 // not go on waiting for it to close.
                 if (interp.exists(dialog)) interp.call({"destroy", dialog});
             });
         },
         {}},
        {"archive fails",
         [&] {
             // A file where the archive's folder should be.
             std::ofstream(database.folder() / "Backups") << "in the way";
             confirm_reset_with("USD — Щатски долар");
         },
         {"Базата не беше нулирана"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        prompts->asked.clear();
        item.prepare();
        interp.call({page().reset_button(), "invoke"});

        std::vector<std::string> titles;
        for (const Asked& asked : prompts->asked) titles.push_back(asked.title);
        EXPECT_EQ(titles, item.asked_titles);
        // Checked after both cases: neither the account nor the currency may change unless the old
        // data has first been archived.
        EXPECT_EQ(account_names(), std::vector<std::string>{"Банка"});
        EXPECT_EQ(db().base_currency()->code, "EUR");
        EXPECT_EQ(host.resets, 0);
    }
    // Belongs to the last case, since the prompts are cleared at the start of each one.
    const Asked& failure = prompts->asked.at(0);
    EXPECT_EQ(failure.kind, "error");
    EXPECT_EQ(failure.parent, page().path());
    // The message first says that the reset was called off and then gives the reason, in the same
    // words a failed backup uses for a folder that cannot be made.
    EXPECT_TRUE(failure.message.starts_with("Операцията е прекратена.\n\nПапката „" +
                                            (database.folder() / "Backups").string() +
                                            FOLDER_NOT_MADE + " ("))
        << failure.message;
}

}  // namespace
}  // namespace krestal
