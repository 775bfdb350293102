#include "pages/backup_page.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_service.h"
#include "platform/clock.h"
#include "platform/temporary_folder.h"
#include "platform/zip_archive.h"
#include "support/page_support.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "support/time_zone.h"
#include "tk/interp.h"
#include "tk/program_window.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::Asked;
using testing::ScriptedPromptsScope;
using testing::TestDatabase;
using tk::Obj;

const std::string RESTORE_FAILED = "Архивът не може да бъде възстановен";
// What follows a folder's name when it cannot be made.
const std::string FOLDER_NOT_MADE =
    "“ не може да бъде създадена. Проверете дали пътят е верен, дали в него няма файл със "
    "същото име и дали имате права за запис.";
const std::string QUESTION_TAIL =
    "\n\nТекущите данни ще бъдат заменени след автоматично резервно копие. Продължаваме ли?";

// Reloads what the main window would reload (this page, the one on top) and
// counts what the page asked of it.
struct RecordingHost : PageHost {
    std::function<void()> reload;
    int refreshes = 0;
    int resets = 0;
    int restores = 0;
    int damage_reports = 0;
    std::thread::id damage_reported_on;
    void handle_damaged_database() override {
        ++damage_reports;
        damage_reported_on = std::this_thread::get_id();
    }
    void refresh_all() override {
        ++refreshes;
        if (reload) reload();
    }
    void handle_database_reset() override {
        ++resets;
        if (reload) reload();
    }
    void handle_database_restore() override {
        ++restores;
        if (reload) reload();
    }
};

using Row = testing::TreeRow;

// Holds the checks on their thread, once their connection is open, until it
// is opened or the checks are stopped; counts the runs and the stops seen.
class Gate {
  public:
    std::function<void(std::stop_token)> hold() {
        return [this](std::stop_token stop) {
            std::unique_lock lock(mutex_);
            ++runs_;
            changed_.wait(lock, stop, [this] { return open_; });
            if (stop.stop_requested()) ++stops_;
        };
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    int runs() {
        std::lock_guard lock(mutex_);
        return runs_;
    }
    int stops() {
        std::lock_guard lock(mutex_);
        return stops_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool open_ = false;
    int runs_ = 0;
    int stops_ = 0;
};

const std::vector<Row> PASSING = {
    {"0", {"Цялост на базата", "OK", "без грешки"}, "paid"},
    {"1", {"Няма надплатени позиции", "OK", "0"}, "paid"},
    {"2", {"Балансирани трансфери", "OK", "0"}, "paid"},
};
const std::vector<Row> CHECKING = {
    {"0", {"Цялост на базата", "", "Проверява се…"}, ""},
    {"1", {"Няма надплатени позиции", "", "Проверява се…"}, ""},
    {"2", {"Балансирани трансфери", "", "Проверява се…"}, ""},
};

// Offered file names carry the computer's day, whatever the store's clock says.
std::string compact_today() {
    return platform::local_date_compact();
}

std::string file_bytes(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), {});
}

class BackupPageTest : public ::testing::Test {
  protected:
    BackupPageTest() : scratch("veltrano-backup-page-") {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1190x880"});
        db().save_account("Банка", ACCOUNT_BANK);
    }

    BackupPage& page() {
        if (!page_) {
            page_ = std::make_unique<BackupPage>(interp, ".", db(), host);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
            host.reload = [this] { page_->refresh(); };
        }
        return *page_;
    }

    Database& db() { return database.db(); }

    std::vector<std::string> list(const Obj& value) {
        std::vector<std::string> texts;
        for (const Obj& element : value.elements()) texts.push_back(element.str());
        return texts;
    }

    std::vector<Row> rows() { return testing::tree_rows(interp, page().tree()); }

    // Runs the checks as showing the page does, and waits for their findings.
    void check_now() {
        page().refresh();
        EXPECT_TRUE(testing::run_event_loop_until(interp, [this] { return !page().checking(); }));
    }

    // A transfer with one leg only: the transfers' check fails.
    void add_one_leg_transfer() {
        database.exec(
            "INSERT INTO cash_transactions (transaction_date, account_id, direction, "
            "transaction_type, amount_minor, currency_id, base_amount_minor, transfer_group) "
            "VALUES ('2025-01-10', 1, 2, 3, 5000, 1, 5000, 'one-leg')");
    }

    // Bytes in the middle of the file's last page: its cells no longer add up,
    // which the integrity check finds.
    void damage_a_page() {
        database.exec(
            "INSERT INTO counterparties (name) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 1999) SELECT 'Контрагент за много страници ' || i "
            "FROM n");
        database.scalar("PRAGMA wal_checkpoint(TRUNCATE)");
        const fs::path file = database.folder() / "test.db";
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(static_cast<std::streamoff>(fs::file_size(file)) - 2000);
        bytes.write(std::string(100, 'A').data(), 100);
    }

    std::vector<std::string> account_names() {
        std::vector<std::string> names;
        for (const AccountView& account : db().list_accounts()) names.push_back(account.name);
        return names;
    }

    // The names in the automatic backup folder that match a pattern.
    std::vector<std::string> backups_matching(const std::string& pattern) {
        std::vector<std::string> names;
        const fs::path folder = database.folder() / "Backups";
        if (!fs::exists(folder)) return names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, std::regex(pattern))) names.push_back(name);
        }
        return names;
    }

    // An archive made of the given entries, written as the program writes them.
    fs::path archive_of(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
        const fs::path file = scratch.path() / name;
        ZipWriter archive(file);
        for (const auto& [entry, text] : entries) archive.add_text(entry, text);
        archive.close();
        return file;
    }

    // A snapshot of the working data and a manifest holding only the keys that
    // an inspection needs and the creation time when given, whose database is
    // `database_bytes` when given.
    fs::path archive_with_bare_manifest(const std::string& name,
                                        std::optional<std::string> database_bytes = {},
                                        std::optional<std::string> created_at = {}) {
        if (!database_bytes) database_bytes = file_bytes(db().backup_to(scratch.path() / "s.db"));
        const fs::path bytes_file = scratch.path() / "bytes.db";
        std::ofstream(bytes_file, std::ios::binary) << *database_bytes;
        BackupManifest manifest;
        manifest["format"] = "KrestalBackup";
        manifest["database_sha256"] = BackupService::_sha256(bytes_file);
        if (created_at) manifest["created_at"] = *created_at;
        return archive_of(
            name, {{"krestal.db", *database_bytes}, {"manifest.json", manifest_text(manifest)}});
    }

    // Runs `action` on the reset dialog once it is open, which is while the
    // page waits for it to close.
    void when_dialog_opens(std::function<void(const std::string&)> action) {
        interp.after(20, [this, action] {
            for (const std::string& child :
                 list(interp.call({"winfo", "children", page().path()}))) {
                if (interp.text({"winfo", "class", child}) == tk::PROGRAM_WINDOW_CLASS) {
                    action(child);
                    return;
                }
            }
            when_dialog_opens(action);
        });
    }

    // The first descendant of a Tk class whose -text is `text` (any text when empty).
    std::string find_widget(const std::string& parent, const std::string& widget_class,
                            const std::string& text = "") {
        for (const std::string& child : list(interp.call({"winfo", "children", parent}))) {
            if (interp.text({"winfo", "class", child}) == widget_class &&
                (text.empty() || interp.text({child, "cget", "-text"}) == text)) {
                return child;
            }
            std::string found = find_widget(child, widget_class, text);
            if (!found.empty()) return found;
        }
        return "";
    }

    // Answers the reset dialog as a person would: currency, phrase, button.
    void confirm_reset_with(const std::string& currency_label) {
        when_dialog_opens([this, currency_label](const std::string& dialog) {
            interp.call({find_widget(dialog, "TCombobox"), "set", currency_label});
            interp.call({find_widget(dialog, "TEntry"), "insert", 0, "нова база"});
            interp.call({find_widget(dialog, "TButton", "Създай нова база"), "invoke"});
            // A button that did not close the dialog fails the test instead of hanging it.
            if (interp.exists(dialog)) interp.call({"destroy", dialog});
        });
    }

    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
    RecordingHost host;
    platform::TemporaryFolder scratch;
    std::unique_ptr<BackupPage> page_;
};

TEST_F(BackupPageTest, InformationCardShowsWhereTheDataAndTheArchivesLie) {
    EXPECT_EQ(interp.text({page().database_path_label(), "cget", "-text"}),
              (database.folder() / "test.db").string());
    EXPECT_EQ(interp.text({page().backups_path_label(), "cget", "-text"}),
              (database.folder() / "Backups").string());
    EXPECT_FALSE(fs::exists(database.folder() / "Backups")) << "showing the folder creates none";
}

TEST_F(BackupPageTest, ChecksTableShowsEachCheckGreenWhenItPassesAndRedWhenItFails) {
    check_now();
    EXPECT_EQ(rows(), PASSING);

    add_one_leg_transfer();
    check_now();
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"0", {"Цялост на базата", "OK", "без грешки"}, "paid"},
                          {"1", {"Няма надплатени позиции", "OK", "0"}, "paid"},
                          {"2", {"Балансирани трансфери", "ПРОБЛЕМ", "1"}, "overdue"},
                      }));
    EXPECT_EQ(interp.text({page().tree(), "tag", "configure", "overdue", "-foreground"}),
              color("danger"));
    EXPECT_EQ(interp.text({"winfo", "manager", page().details_label()}), "")
        << "a one-line detail stands whole in its cell";
    EXPECT_EQ(interp.text({page().tree(), "tag", "configure", "paid", "-foreground"}),
              color("success"));
}

TEST_F(BackupPageTest, AnIntegrityFindingOfSeveralLinesStandsWholeBelowTheTable) {
    damage_a_page();
    check_now();
    const std::vector<Row> shown = rows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].values[1], "ПРОБЛЕМ");
    EXPECT_EQ(shown[0].values[2], "Файлът на базата е повреден. Възстановете последния архив. …")
        << "the cell holds one line";
    const std::string details = interp.text({page().details_label(), "cget", "-text"});
    EXPECT_TRUE(
        details.starts_with("Цялост на базата:\nФайлът на базата е повреден. Възстановете "
                            "последния архив.\n(*** in database main ***\n"))
        << details;
    EXPECT_GE(std::count(details.begin(), details.end(), '\n'), 2);
    EXPECT_EQ(interp.text({"winfo", "manager", page().details_label()}), "pack");
}

TEST_F(BackupPageTest, ChecksSayTheyRunUntilTheirFindingsAreIn) {
    Gate gate;
    page().hold_checks_with(gate.hold());
    page().refresh();
    interp.update();  // the page is drawn while its checks are held
    EXPECT_TRUE(page().checking());
    EXPECT_EQ(rows(), CHECKING);

    gate.open();
    ASSERT_TRUE(testing::run_event_loop_until(interp, [this] { return !page().checking(); }));
    EXPECT_EQ(rows(), PASSING);
    EXPECT_EQ(gate.runs(), 1);
}

TEST_F(BackupPageTest, ARefreshWhileTheChecksRunStopsThemAndShowsTheNewFindingsOnly) {
    Gate gate;
    page().hold_checks_with(gate.hold());
    page().refresh();
    add_one_leg_transfer();
    page().refresh();
    EXPECT_EQ(gate.stops(), 1) << "the first checks end before the second begin";
    EXPECT_EQ(rows(), CHECKING);

    gate.open();
    ASSERT_TRUE(testing::run_event_loop_until(interp, [this] { return !page().checking(); }));
    EXPECT_EQ(gate.runs(), 2);
    EXPECT_EQ(rows().at(2), (Row{"2", {"Балансирани трансфери", "ПРОБЛЕМ", "1"}, "overdue"}));
}

TEST_F(BackupPageTest, OnlyAFailedIntegrityCheckOffersTheWayBackOnTheInterfacesThread) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int reports;
    };
    const Case cases[] = {
        {"whole", [] {}, 0},
        {"a transfer with one leg", [this] { add_one_leg_transfer(); }, 0},
        {"a damaged page", [this] { damage_a_page(); }, 1},
        {"no database at all",
         [this] {
             std::ofstream(db().path, std::ios::binary | std::ios::trunc) << "Не е база данни.";
         },
         1},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        host.damage_reports = 0;
        item.prepare();
        check_now();
        EXPECT_EQ(host.damage_reports, item.reports);
    }
    EXPECT_EQ(host.damage_reported_on, std::this_thread::get_id());
}

TEST_F(BackupPageTest, LeavingThePageWhileItsChecksRunStopsThemAndReportsNothing) {
    damage_a_page();
    Gate gate;
    page().hold_checks_with(gate.hold());
    page().refresh();
    // The gate is never opened: only the stop lets the checks end.
    page_.reset();
    EXPECT_EQ(gate.stops(), 1);
    interp.update();
    EXPECT_EQ(host.damage_reports, 0);
}

TEST_F(BackupPageTest, ARestoreThatFailsWhileTheChecksRunChecksTheFileAgain) {
    Gate gate;
    page().hold_checks_with(gate.hold());
    page().refresh();
    prompts->text_answers.push_back(
        archive_with_bare_manifest("garbage.krestalbackup", std::string(4096, 'x')).string());
    prompts->yes_no_answers.push_back(true);
    interp.call({page().restore_button(), "invoke"});
    ASSERT_EQ(prompts->asked.size(), 3u);
    EXPECT_EQ(prompts->asked[2].title, RESTORE_FAILED);
    EXPECT_EQ(gate.stops(), 1) << "no check reads the file while it is replaced";

    gate.open();
    ASSERT_TRUE(testing::run_event_loop_until(interp, [this] { return !page().checking(); }));
    EXPECT_EQ(rows(), PASSING);
    EXPECT_EQ(gate.runs(), 2);
}

TEST_F(BackupPageTest, BackupThenRestoreThroughThePageBringsBackTheArchivedData) {
    prompts->text_answers.push_back((scratch.path() / "archive").string());
    interp.call({page().backup_button(), "invoke"});
    const fs::path archive = scratch.path() / "archive.krestalbackup";
    ASSERT_TRUE(fs::exists(archive));
    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[0].kind, "save_file");
    EXPECT_EQ(prompts->asked[0].parent, page().path());
    EXPECT_EQ(prompts->asked[0].title, "Създай архив");
    EXPECT_EQ(prompts->asked[0].message, "Veltrano-" + compact_today() + ".krestalbackup");
    EXPECT_EQ(prompts->asked[1].kind, "information");
    EXPECT_EQ(prompts->asked[1].title, "Архивът е създаден");
    EXPECT_EQ(prompts->asked[1].message, "Архивът е записан в:\n" + archive.string());

    db().save_account("Каса", ACCOUNT_CASH);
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
    const std::string head = "Архив от ";
    const std::string tail = "\nВалута: EUR" + QUESTION_TAIL;
    ASSERT_TRUE(question.starts_with(head) && question.ends_with(tail)) << question;
    EXPECT_TRUE(
        std::regex_match(question.substr(head.size(), question.size() - head.size() - tail.size()),
                         std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")))
        << question;
    EXPECT_EQ(prompts->asked[2].kind, "information");
    EXPECT_EQ(prompts->asked[2].title, "Готово");
    EXPECT_EQ(prompts->asked[2].message, "Данните са възстановени успешно.");

    EXPECT_EQ(account_names(), std::vector<std::string>{"Банка"});
    EXPECT_EQ(backups_matching(R"(before-restore-\d{8}-\d{6}\.db)").size(), 1u);
    EXPECT_EQ(host.restores, 1);
}

TEST_F(BackupPageTest, AnsweringNoToTheRestoreQuestionChangesNothing) {
    const fs::path archive = BackupService(db()).create_backup(scratch.path() / "a");
    db().save_account("Каса", ACCOUNT_CASH);
    prompts->text_answers.push_back(archive.string());
    prompts->yes_no_answers.push_back(false);
    interp.call({page().restore_button(), "invoke"});

    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[1].kind, "yes_no");
    EXPECT_EQ(account_names(), (std::vector<std::string>{"Банка", "Каса"}));
    EXPECT_TRUE(backups_matching("before-restore-.*").empty());
    EXPECT_EQ(host.restores, 0);
}

TEST_F(BackupPageTest, RestoreQuestionShowsWhenTheArchiveWasMadeInLocalTime) {
    testing::ScopedTimeZone zone("EET-2");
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
        prompts->yes_no_answers.push_back(false);
        interp.call({page().restore_button(), "invoke"});
        ASSERT_EQ(prompts->asked.size(), 2u);
        EXPECT_EQ(prompts->asked[1].kind, "yes_no");
        // The bare manifest has no currency either.
        EXPECT_EQ(prompts->asked[1].message, "Архив от " + shown + "\nВалута: —" + QUESTION_TAIL);
    }
}

TEST_F(BackupPageTest, ArchivesThatFailInspectionAreReportedBeforeAnyQuestion) {
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        std::string message;
    };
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
        prompts->yes_no_answers.push_back(true);
        interp.call({page().restore_button(), "invoke"});

        ASSERT_EQ(prompts->asked.size(), 2u);
        EXPECT_EQ(prompts->asked[1].kind, "error");
        EXPECT_EQ(prompts->asked[1].parent, page().path());
        EXPECT_EQ(prompts->asked[1].title, RESTORE_FAILED);
        EXPECT_EQ(prompts->asked[1].message, item.message);
        prompts->yes_no_answers.clear();
    }
    EXPECT_EQ(account_names(), std::vector<std::string>{"Банка"});
    EXPECT_TRUE(backups_matching("before-restore-.*").empty());
    EXPECT_EQ(host.restores, 0);
}

TEST_F(BackupPageTest, AnArchiveWhoseDatabaseCannotServeIsRefusedAndTheDataStays) {
    prompts->text_answers.push_back(
        archive_with_bare_manifest("garbage.krestalbackup", std::string(4096, 'x')).string());
    prompts->yes_no_answers.push_back(true);
    interp.call({page().restore_button(), "invoke"});

    ASSERT_EQ(prompts->asked.size(), 3u);
    EXPECT_EQ(prompts->asked[2].kind, "error");
    EXPECT_EQ(prompts->asked[2].title, RESTORE_FAILED);
    EXPECT_EQ(prompts->asked[2].message, "Базата в архива е повредена. Изберете друг архив.");
    EXPECT_EQ(account_names(), std::vector<std::string>{"Банка"});
    EXPECT_EQ(host.restores, 0);
}

TEST_F(BackupPageTest, PortablePackageFromASourceBuildShowsWhyNot) {
    prompts->text_answers.push_back((scratch.path() / "package").string());
    interp.call({page().portable_button(), "invoke"});

    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[0].kind, "save_file");
    EXPECT_EQ(prompts->asked[0].title, "Преносим пакет");
    EXPECT_EQ(prompts->asked[0].message, "Veltrano-преносим-" + compact_today() + ".zip");
    EXPECT_EQ(prompts->asked[1].kind, "error");
    EXPECT_EQ(prompts->asked[1].parent, page().path());
    EXPECT_EQ(prompts->asked[1].title, "Грешка");
    EXPECT_EQ(prompts->asked[1].message,
              "Преносим пакет може да се създаде от компилираното приложение.");
    EXPECT_FALSE(fs::exists(scratch.path() / "package.zip"));
}

TEST_F(BackupPageTest, BackupThatCannotBeWrittenShowsTheError) {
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
        prompts->text_answers.push_back(std::nullopt);
        interp.call({button, "invoke"});
        EXPECT_EQ(prompts->asked.size(), 1u);
    }
    EXPECT_TRUE(fs::is_empty(scratch.path()));
    EXPECT_FALSE(fs::exists(database.folder() / "Backups"));
}

TEST_F(BackupPageTest, ResetArchivesTheOldDataFirstThenStartsANewDatabase) {
    db().save_category("Наем", ITEM_EXPENSE);
    confirm_reset_with("USD — Щатски долар");
    interp.call({page().reset_button(), "invoke"});

    const std::vector<std::string> safety =
        backups_matching(R"(преди-нова-база-\d{8}-\d{6}\.krestalbackup)");
    ASSERT_EQ(safety.size(), 1u);
    const fs::path safety_file = database.folder() / "Backups" / safety[0];
    // The archive holds the data as it was before the reset.
    TestDatabase old_data;
    BackupService(old_data.db()).restore_backup(safety_file);
    ASSERT_EQ(old_data.db().list_accounts().size(), 1u);
    EXPECT_EQ(old_data.db().list_accounts()[0].name, "Банка");
    EXPECT_EQ(old_data.db().base_currency()->code, "EUR");

    EXPECT_TRUE(db().list_accounts().empty());
    EXPECT_EQ(db().base_currency()->code, "USD");
    EXPECT_EQ(host.resets, 1);
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].kind, "information");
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
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    check_now();
    ASSERT_EQ(rows().size(), 1u) << "no earlier result is kept";
    EXPECT_EQ(rows()[0].values[0], "Цялост на базата");
    EXPECT_EQ(rows()[0].values[1], "ПРОБЛЕМ");

    confirm_reset_with("USD — Щатски долар");
    interp.call({page().reset_button(), "invoke"});

    const std::vector<std::string> kept =
        backups_matching(R"(преди-нова-база-\d{8}-\d{6}-повредена\.db)");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(file_bytes(database.folder() / "Backups" / kept[0]), damaged);
    EXPECT_EQ(db().base_currency()->code, "USD");
    EXPECT_TRUE(db().list_accounts().empty());
    EXPECT_EQ(host.resets, 1);
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Новата база е готова");
    check_now();
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[0].values[1], "OK");
}

TEST_F(BackupPageTest, ResetThatIsCancelledOrCannotArchiveLeavesTheDataAlone) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> asked_titles;
    };
    const Case cases[] = {
        {"cancelled",
         [&] {
             when_dialog_opens([this](const std::string& dialog) {
                 interp.call({find_widget(dialog, "TButton", "Отказ"), "invoke"});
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
        EXPECT_EQ(account_names(), std::vector<std::string>{"Банка"});
        EXPECT_EQ(db().base_currency()->code, "EUR");
        EXPECT_EQ(host.resets, 0);
    }
    const Asked& failure = prompts->asked.at(0);
    EXPECT_EQ(failure.kind, "error");
    EXPECT_EQ(failure.parent, page().path());
    EXPECT_TRUE(failure.message.starts_with("Операцията е прекратена.\n\nПапката „" +
                                            (database.folder() / "Backups").string() +
                                            FOLDER_NOT_MADE + " ("))
        << failure.message;
}

}  // namespace
}  // namespace krestal
