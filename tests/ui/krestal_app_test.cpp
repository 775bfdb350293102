/*
 * Drives the whole main window through Tk: it presses its buttons, sends keys and reads back
 * widget options, status texts and the database. A test prepares its data first and then calls
 * open(), since what the window asks at its start depends on what is stored. Dialogs block the
 * call that opens them, so their answers are queued with when_dialog_opens or the scripted prompts
 * beforehand. Later parts damage the database file under an open window, swap the logo file, and
 * build the application on a database without a base currency.
 */
#include "app/krestal_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/brand_images.h"
#include "backup/backup_service.h"
#include "backup/damaged_database.h"
#include "db/database_access.h"
#include "pages/backup_page.h"
#include "pages/dashboard_page.h"
#include "pages/master_data_page.h"
#include "platform/clock.h"
#include "support/file_bytes.h"
#include "support/main_window_fixture.h"
#include "support/page_support.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/program_window.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::cget;
using testing::find_widget;
using testing::MainWindow;
using testing::PAGE_KEYS;
using testing::PAGE_SHOWN;
using testing::record_writes;
using testing::run_events_until;
using testing::when_dialog_opens;
using testing::words;
using tk::Interp;
using tk::Obj;

TEST_F(MainWindow, OpensCentredOnTheDashboardWithItsTitleAndTexts) {
    open();
    EXPECT_EQ(interp.text({"wm", "title", "."}), "Veltrano 1.0");
    EXPECT_EQ(interp.text({"wm", "state", "."}), "normal");
    EXPECT_EQ(interp.text({"wm", "minsize", "."}), "1180 720");
    // The expected position depends on the screen the test runs on. On 1920 x 1080 it is +230+100,
    // from (1920 - 1460) / 2 and (1080 - 880) / 2; on a screen smaller than the window the maximum
    // keeps it at 0 instead of off the edge.
    auto screen_width = interp.call({"winfo", "screenwidth", "."}).as_int();
    auto screen_height = interp.call({"winfo", "screenheight", "."}).as_int();
    EXPECT_EQ(interp.text({"wm", "geometry", "."}),
              "1460x880+" + std::to_string(std::max<std::int64_t>(0, (screen_width - 1460) / 2)) +
                  "+" + std::to_string(std::max<std::int64_t>(0, (screen_height - 880) / 2)));
    EXPECT_EQ(cget(interp, ".", "-background"), color("background"));

    EXPECT_EQ(app->currency_text(), "VELTRANO  ·  EUR");
    EXPECT_EQ(app->current_page(), "dashboard");
    EXPECT_EQ(visible_page(), "dashboard");
    EXPECT_EQ(app->status_text(), PAGE_SHOWN);
    EXPECT_EQ(cget(interp, ".sidebar.footer", "-text"), "Tavessa  ·  v1.0");
    EXPECT_EQ(cget(interp, ".main.status.safe", "-text"), "Локална и защитена база");
    // The pages all exist once the window is open, the hidden ones included, and each already has
    // the currency.
    for (const std::string& key : PAGE_KEYS) {
        ASSERT_NE(app->page(key), nullptr) << key;
        EXPECT_EQ(app->page(key)->currency, "EUR") << key;
    }
}

TEST_F(MainWindow, SidebarListsTheElevenPagesInThreeGroups) {
    open();
    std::vector<std::string> texts;
    // Tk returns the packed widgets from top to bottom, group headings and buttons alike, so one
    // list checks the grouping and the order: 3 headings and 11 entries.
    for (const std::string& widget : words(interp, {"pack", "slaves", ".sidebar.nav"})) {
        texts.push_back(cget(interp, widget, "-text"));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"ОБЩ ПРЕГЛЕД", "Обобщение", "ДОКУМЕНТИ И ПАРИ",
                                               "Покупки", "Продажби", "Други разходи",
                                               "Регулярни плащания", "Постъпления", "Плащания",
                                               "АНАЛИЗ И НАСТРОЙКИ", "Сметки и движения", "Справки",
                                               "Номенклатури", "Архивиране и база"}));

    // Pressing an entry shows its page.
    interp.call({app->nav_button("cash"), "invoke"});
    EXPECT_EQ(app->current_page(), "cash");
    EXPECT_EQ(visible_page(), "cash");
}

TEST_F(MainWindow, TabReachesTheSidebarEntriesAndARingShowsWhichHasTheKeyboard) {
    open();
    std::string widget = ".";
    for (const std::string& key : PAGE_KEYS) {
        // tk_focusNext tells which widget Tab would go to without moving the focus, so the walk
        // passes each result back in. PAGE_KEYS has to be in the order of the sidebar.
        widget = interp.text({"tk_focusNext", widget});
        const std::string button = app->nav_button(key);
        ASSERT_EQ(widget, button) << key;
        // With a thickness of 0 the ring would not be drawn, whatever its colour.
        EXPECT_GE(std::stoi(cget(interp, button, "-highlightthickness")), 1) << key;
        EXPECT_EQ(cget(interp, button, "-highlightcolor"), color("aqua")) << key;
    }
}

TEST_F(MainWindow, TabWalksTheSidebarAndThePageOnTopOnly) {
    open();
    for (const std::string shown : {"sales", "cash", "dashboard"}) {
        app->show_page(shown);
        // tk_focusNext skips widgets that are not viewable, so the page change has to reach the
        // screen before the walk starts.
        interp.update();
        // The closing dot limits the match to widgets inside the page. Without it, a page whose
        // path merely begins with the same letters would match too.
        const std::string page = app->page(shown)->path() + ".";
        std::string widget = app->nav_button("dashboard");
        int on_page = 0;
        // Once round the window, back to the first entry of the sidebar.
        for (int step = 0; step < 200; ++step) {
            widget = interp.text({"tk_focusNext", widget});
            if (widget == app->nav_button("dashboard")) break;
            const bool in_sidebar = widget.starts_with(".sidebar.");
            on_page += widget.starts_with(page);
            EXPECT_TRUE(in_sidebar || widget.starts_with(page)) << shown << ": " << widget;
        }
        EXPECT_EQ(widget, app->nav_button("dashboard")) << shown;
        // A page without a single stop would pass the loop above, so at least one is required.
        EXPECT_GT(on_page, 0) << shown;
    }
}

TEST_F(MainWindow, TheKeyboardLeavesAPageThatGoesForTheNewPagesEntry) {
    open();
    app->show_page("purchases");
    interp.update();
    interp.call({"focus", app->page("purchases")->path() + ".toolbar.search"});
    app->show_page("sales");
    // Asks which widget in the window last had the focus, which Tk answers even when the window is
    // not the active one on the desktop.
    EXPECT_EQ(interp.text({"focus", "-lastfor", "."}), app->nav_button("sales"));

    // A focus outside the pages stays where it is.
    interp.call({"focus", app->nav_button("cash")});
    app->show_page("master");
    EXPECT_EQ(interp.text({"focus", "-lastfor", "."}), app->nav_button("cash"));
}

TEST_F(MainWindow, ShowPageRaisesThePageAndMarksOnlyItsButton) {
    open();
    // The pages are shown one after another in the same window, so each round also checks that the
    // button marked before has gone back to its plain look.
    for (std::string shown : {"sales", "master", "dashboard", "backup"}) {
        app->show_page(shown);
        interp.update();
        EXPECT_EQ(app->current_page(), shown);
        EXPECT_EQ(visible_page(), shown);
        for (const std::string& key : PAGE_KEYS) {
            const std::string button = app->nav_button(key);
            bool active = key == shown;
            EXPECT_EQ(cget(interp, button, "-background"), color(active ? "aqua_light" : "surface"))
                << shown << " / " << key;
            EXPECT_EQ(cget(interp, button, "-foreground"), color(active ? "teal" : "text"))
                << shown << " / " << key;
            EXPECT_EQ(cget(interp, button, "-font"), active ? "Arial 9 bold" : "Arial 9")
                << shown << " / " << key;
            // The focus ring is invisible until the keyboard is on the entry.
            EXPECT_EQ(cget(interp, button, "-highlightbackground"),
                      cget(interp, button, "-background"))
                << shown << " / " << key;
        }
    }
}

TEST_F(MainWindow, UnknownPageKeyChangesNothing) {
    open();
    // Puts a status text in place that differs from the one a page change sets. If the unknown key
    // were treated as a page change, the text would give it away.
    app->refresh_all();
    app->show_page("settings");
    EXPECT_EQ(app->current_page(), "dashboard");
    EXPECT_EQ(app->status_text(), "Данните са актуални");
}

TEST_F(MainWindow, F5RefreshesAndAChosenPageSaysReadyAgain) {
    open();
    // The refreshing text is replaced before the key event returns, so reading the status
    // afterwards would miss it. Recording the writes catches both texts in order.
    auto statuses = record_writes(interp, status_variable());
    interp.call({"focus", "-force", "."});
    interp.call({"event", "generate", ".", "<F5>"});
    EXPECT_EQ(*statuses, (std::vector<std::string>{"Обновяване…", "Данните са актуални"}));
    EXPECT_EQ(app->status_text(), "Данните са актуални");

    app->show_page("sales");
    EXPECT_EQ(app->status_text(), PAGE_SHOWN);
}

// A change reloads the page that can be seen; a hidden page shows the change as
// soon as it is shown.
TEST_F(MainWindow, RefreshAllReloadsThePageOnTopAndAHiddenOneWhenShown) {
    open();
    auto* dashboard = dynamic_cast<DashboardPage*>(app->page("dashboard"));
    ASSERT_NE(dashboard, nullptr);
    const Id account = data.db().save_account("Банка", ACCOUNT_BANK);
    // Adds an incoming adjustment in minor units. The balance adds them up: 10000 shows as 100,00
    // and a further 5000 as 150,00.
    auto book = [&](Minor amount) {
        data.db().create_adjustment({data.db().today(), account, amount, true, "", false});
    };
    EXPECT_EQ(dashboard->card_value("balance"), "0,00 EUR");

    book(10000);
    app->refresh_all();
    EXPECT_EQ(dashboard->card_value("balance"), "100,00 EUR");

    app->show_page("sales");
    book(5000);
    app->refresh_all();
    // The store already holds 150,00. The old figure on the hidden page shows that refresh_all
    // left it alone.
    EXPECT_EQ(dashboard->card_value("balance"), "100,00 EUR") << "hidden: not reloaded";
    EXPECT_EQ(app->status_text(), "Данните са актуални");

    app->show_page("dashboard");
    // No refresh was called since the page was hidden, so showing it must have done the loading.
    EXPECT_EQ(dashboard->card_value("balance"), "150,00 EUR");
}

TEST_F(MainWindow, ControlNOnAnItemsPageOpensTheEditorForItsType) {
    open();
    app->show_page("sales");
    std::string title;
    // Queued before the key is sent, because the key's binding does not return while the editor is
    // open. Destroying the dialog ends that wait.
    when_dialog_opens(interp, [&](const std::string& dialog) {
        title = interp.text({"wm", "title", dialog});
        interp.call({"destroy", dialog});
    });
    interp.call({"focus", "-force", "."});
    interp.call({"event", "generate", ".", "<Control-n>"});
    EXPECT_EQ(title, "Нов запис: Продажба");
}

TEST_F(MainWindow, ControlNOnTheDashboardDoesNothing) {
    open();
    interp.call({"focus", "-force", "."});
    interp.call({"event", "generate", ".", "<Control-n>"});
    // Gives a window that was only scheduled the chance to appear before the search for one;
    // find_widget returns an empty text when there is none.
    interp.update();
    EXPECT_EQ(find_widget(interp, ".", tk::PROGRAM_WINDOW_CLASS), "");
    EXPECT_EQ(app->current_page(), "dashboard");
    EXPECT_EQ(app->status_text(), PAGE_SHOWN);
}

TEST_F(MainWindow, DatabaseResetBringsTheNewCurrencyAndTheMasterDataPage) {
    open();
    auto* master = dynamic_cast<MasterDataPage*>(app->page("master"));
    ASSERT_NE(master, nullptr);
    interp.call({master->notebook(), "select", 2});  // the last tab used: categories
    data.db().reset_database({"USD"});
    // The store has been emptied already, and this call brings the window into line with it:
    // caption, currency of the pages, chosen page and status. It has to come after the reset,
    // since the new currency is read from the store.
    app->handle_database_reset();
    EXPECT_EQ(app->currency_text(), "VELTRANO  ·  USD");
    for (const std::string& key : PAGE_KEYS) EXPECT_EQ(app->page(key)->currency, "USD") << key;
    EXPECT_EQ(app->current_page(), "master");
    EXPECT_EQ(cget(interp, app->nav_button("master"), "-font"), "Arial 9 bold");
    EXPECT_EQ(interp.text({master->notebook(), "index", "current"}), "0");  // the accounts
    EXPECT_EQ(app->status_text(), "Новата база е готова · добавете сметки и начални салда");

    // A plain refresh leaves the caption alone.
    app->refresh_all();
    EXPECT_EQ(app->currency_text(), "VELTRANO  ·  USD");
}

TEST_F(MainWindow, ResetFromTheBackupPageLandsOnMasterDataWithPassingChecks) {
    // With an account stored, the window does not ask its first-run question, which would
    // otherwise be counted among the prompts below. The account also shows later that the reset
    // removed the old data.
    data.db().save_account("Банка", ACCOUNT_BANK);
    open();
    app->show_page("backup");
    auto* backup = dynamic_cast<BackupPage*>(app->page("backup"));
    ASSERT_NE(backup, nullptr);
    // The dialog needs a currency, the confirming words typed in and then the button. The reset
    // runs inside the invoke further down, which returns when the dialog has gone.
    when_dialog_opens(interp, [&](const std::string& dialog) {
        interp.call({find_widget(interp, dialog, "TCombobox"), "set", "USD — Щатски долар"});
        interp.call({find_widget(interp, dialog, "TEntry"), "insert", 0, "нова база"});
        interp.call({find_widget(interp, dialog, "TButton", "Създай нова база"), "invoke"});
        // A button that did not close the dialog fails the test instead of hanging it.
        if (interp.exists(dialog)) interp.call({"destroy", dialog});
    });
    interp.call({backup->reset_button(), "invoke"});

    std::vector<std::string> safety_archives;
    for (const fs::directory_entry& entry : fs::directory_iterator(data.folder() / "Backups")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("преди-нова-база-") && name.ends_with(".krestalbackup")) {
            safety_archives.push_back(name);
        }
    }
    // The old data must have been archived exactly once before it was replaced. The name's start
    // and ending tell this archive from other files in the folder.
    EXPECT_EQ(safety_archives.size(), 1u);
    EXPECT_TRUE(data.db().list_accounts().empty());
    EXPECT_EQ(app->current_page(), "master");
    EXPECT_EQ(visible_page(), "master");
    EXPECT_EQ(app->currency_text(), "VELTRANO  ·  USD");
    EXPECT_EQ(app->status_text(), "Новата база е готова · добавете сметки и начални салда");
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].parent, ".");
    EXPECT_EQ(prompts->asked[0].title, "Новата база е готова");

    app->show_page("backup");
    // The checks are still running when the page appears, so the event loop has to turn until they
    // finish; their rows are read after that.
    ASSERT_TRUE(testing::run_event_loop_until(interp, [&] { return !backup->checking(); }));
    const std::vector<std::string> checks = words(interp, {backup->tree(), "children", ""});
    EXPECT_EQ(checks.size(), 3u);
    for (const std::string& id : checks) {
        EXPECT_EQ(words(interp, {backup->tree(), "item", id, "-values"}).at(1), "OK") << id;
    }
}

// The restored data brings its own base currency: amounts must not be shown
// with the code of the data they replaced.
TEST_F(MainWindow, RestoreOfAnArchiveInAnotherCurrencyShowsItsCodeEverywhere) {
    testing::TestDatabase other("USD");
    // The archive is made in the other database's folder, so it does not mix with the backups of
    // the data under test.
    const fs::path archive = BackupService(other.db()).create_backup(other.folder() / "usd");
    // Keeps the first-run question away, and its absence after the restore proves that the data
    // was replaced.
    data.db().save_account("Банка", ACCOUNT_BANK);
    open();
    app->show_page("backup");
    auto* backup = dynamic_cast<BackupPage*>(app->page("backup"));
    ASSERT_NE(backup, nullptr);
    // The restore asks for the archive's path first through a text prompt and then for a
    // confirmation; both answers are ready before the button is pressed.
    prompts->text_answers.push_back(archive.string());
    prompts->yes_no_answers.push_back(true);
    interp.call({backup->restore_button(), "invoke"});

    ASSERT_FALSE(prompts->asked.empty());
    EXPECT_EQ(prompts->asked.back().title, "Готово");
    EXPECT_TRUE(data.db().list_accounts().empty());
    EXPECT_EQ(app->currency_text(), "VELTRANO  ·  USD");
    for (const std::string& key : PAGE_KEYS) EXPECT_EQ(app->page(key)->currency, "USD") << key;
    // Unlike a reset, which leads to the master data, a restore leaves the user on the page it was
    // started from.
    EXPECT_EQ(app->current_page(), "backup");
    EXPECT_EQ(app->status_text(), "Данните са актуални");

    app->show_page("dashboard");
    auto* dashboard = dynamic_cast<DashboardPage*>(app->page("dashboard"));
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->card_value("balance"), "0,00 USD");
}

// One start of the window: whether an account is stored, the answer to give, the number of prompts
// expected and the page shown at the end. With an account the answer goes unused, since nothing is
// asked.
struct FirstRunCase {
    const char* name;
    bool has_account;
    bool answer;
    std::size_t questions;
    const char* page_after;
};

class FirstRunHint : public MainWindow, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRunHint, AsksOnlyWithoutAnAccount) {
    const FirstRunCase& param = GetParam();
    // Has to precede open(), so that the account is there when the window decides whether to ask.
    if (param.has_account) data.db().save_account("Разплащателна сметка", ACCOUNT_BANK);
    prompts->yes_no_answers.push_back(param.answer);
    open();
    // The hint is the only timer the window sets.
    run_events_until(interp, [&] {
        return !prompts->asked.empty() || interp.text({"after", "info"}).empty();
    });
    interp.update();

    // Stops the test on a wrong count, because the checks below read the first prompt.
    ASSERT_EQ(prompts->asked.size(), param.questions);
    if (param.questions > 0) {
        EXPECT_EQ(prompts->asked[0].kind, "yes_no");
        EXPECT_EQ(prompts->asked[0].parent, ".");
        EXPECT_EQ(prompts->asked[0].title, "Първа стъпка");
        EXPECT_EQ(prompts->asked[0].message,
                  "За да записвате плащания и наличности, първо добавете поне една банкова "
                  "сметка или каса.\n\nДа отворя ли Номенклатури?");
    }
    EXPECT_EQ(app->current_page(), param.page_after);
}

// The last argument names each test after its case. GoogleTest accepts letters and digits there
// and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(Cases, FirstRunHint,
                         ::testing::Values(FirstRunCase{"NoAccountYes", false, true, 1, "master"},
                                           FirstRunCase{"NoAccountNo", false, false, 1,
                                                        "dashboard"},
                                           FirstRunCase{"WithAccount", true, true, 0, "dashboard"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, ClosingMakesTheDaysCopyAndDestroysTheWindow) {
    open();
    // The copy is named after the computer's day, whatever the store's clock says.
    const fs::path copy =
        data.folder() / "Backups" / ("krestal-" + platform::local_date_compact() + ".db");
    // Checked before closing, so that the copy found afterwards can be put down to the close.
    ASSERT_FALSE(fs::exists(copy));
    close_through_the_window_manager();
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_FALSE(app->exists());
}

TEST_F(MainWindow, HintAfterTheWindowHasClosedAsksNothing) {
    open();
    close_through_the_window_manager();
    // No account is stored, so the hint would ask if it still ran. The events are worked off until
    // no timer is left, which gives it every chance to do so.
    run_events_until(interp, [&] { return interp.text({"after", "info"}).empty(); });
    EXPECT_TRUE(prompts->asked.empty());
}

TEST_F(MainWindow, ClosingWhenTheCopyFailsStillDestroysTheWindow) {
    open();
    // A plain file takes the folder's name, so the copy has nowhere to go. The temporary stream is
    // closed at the end of the statement, before the window closes.
    std::ofstream(data.folder() / "Backups") << "a file where the folder should be";
    close_through_the_window_manager();
    EXPECT_FALSE(app->exists());
}

// Damage found while the window is open: the pages after the first
// overwritten, as a disk or a copy gone wrong leaves them.
class DamagedWhileOpen : public MainWindow {
  protected:
    // Breaks the file while the window has it open. The checkpoint first moves everything from the
    // write-ahead log into the main file; otherwise SQLite could read intact pages from the log.
    // The first 4096 bytes, with the header and the schema's page, stay whole, and the bytes at
    // 4096, 8192 and so on are overwritten. 0xff is no valid type for a b-tree page, so reading a
    // table fails although the file still opens.
    void damage_the_pages() {
        data.db().read([](SQLite::Database& connection) {
            connection.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            return 0;
        });
        std::string bytes = testing::read_bytes(data.db().path);
        // Every page after the schema's loses the byte that says what it is.
        for (std::size_t page = 4096; page < bytes.size(); page += 4096) bytes[page] = '\xff';
        std::ofstream(data.db().path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // The title of the window that opens next, which is then closed.
    std::shared_ptr<std::string> close_what_opens() {
        // Shared between the caller and the queued action, because this function returns before
        // the window opens. The text stays empty if none does.
        auto title = std::make_shared<std::string>();
        when_dialog_opens(interp, [this, title](const std::string& dialog) {
            *title = interp.text({"wm", "title", dialog});
            interp.call({dialog + ".body.buttons.close", "invoke"});
        });
        return title;
    }
};

TEST_F(DamagedWhileOpen, APageThatFailsToLoadOffersTheWayBackOverTheWindow) {
    // The copy is made while the data is still whole, so there is something to go back to when the
    // window offers it.
    BackupService(data.db()).create_automatic_backup();
    open();
    damage_the_pages();
    const auto title = close_what_opens();
    // Showing the page loads it, which runs into the damage. The offer opens and is closed within
    // this call, so the title can be read on the next line.
    app->show_page("master");
    EXPECT_EQ(*title, "Veltrano — възстановяване на данните");
    // Declined, the window goes on, and the next damage found offers it again.
    EXPECT_TRUE(app->exists());
    EXPECT_FALSE(app->restart_requested());
    EXPECT_EQ(app->status_text(), "Данните не са заредени · F5 опитва отново");
    const auto again = close_what_opens();
    // Choosing the same page again reads the data again, so the offer is not limited to the first
    // failure.
    app->show_page("master");
    EXPECT_EQ(*again, "Veltrano — възстановяване на данните");
}

TEST_F(DamagedWhileOpen, TheChecksPageFindingDamageOffersTheWayBack) {
    open();
    damage_the_pages();
    const auto title = close_what_opens();
    app->show_page("backup");
    auto* backup = dynamic_cast<BackupPage*>(app->page("backup"));
    ASSERT_NE(backup, nullptr);
    // The damage is found by the checks, which finish after show_page has returned. The title is
    // therefore read once they are done.
    ASSERT_TRUE(testing::run_event_loop_until(interp, [&] { return !backup->checking(); }));
    EXPECT_EQ(*title, "Veltrano — възстановяване на данните");
}

TEST_F(DamagedWhileOpen, RecoveredDataEndTheWindowForAStartOnThem) {
    BackupService(data.db()).create_automatic_backup();
    open();
    damage_the_pages();
    // Chooses the copy made above, where the earlier test closes the same window without a choice.
    when_dialog_opens(interp, [this](const std::string& dialog) {
        interp.call({dialog + ".body.choices.copy", "invoke"});
    });
    app->show_page("master");
    // The window does not go on with the recovered file: it closes and leaves this flag for its
    // caller to start again on it.
    EXPECT_TRUE(app->restart_requested());
    EXPECT_FALSE(app->exists());
    EXPECT_FALSE(is_damaged_database(data.db().path));
}

TEST_F(MainWindow, LogoIsShownAtHalfSize) {
    open();
    ASSERT_TRUE(app->logo_image());
    EXPECT_EQ(cget(interp, ".sidebar.brand.logo", "-image"), *app->logo_image());
    // Loads the logo file once more at full size, to have something to measure the window's image
    // against.
    std::string full =
        interp.text({"image", "create", "photo", "-file", source_logo_file().string()});
    // Returns the size of the image it is given as it is; the halving is in the comparisons. They
    // round up, as Tk does when it takes every second pixel: 341 gives 171 and 340 gives 170.
    auto half = [&](const char* dimension, const std::string& image) {
        return interp.call({"image", dimension, image}).as_int();
    };
    EXPECT_EQ(half("width", *app->logo_image()), (half("width", full) + 1) / 2);
    EXPECT_EQ(half("height", *app->logo_image()), (half("height", full) + 1) / 2);
}

// A way to end up without a usable logo. The function receives the path the window will be given
// and may leave nothing there.
struct LogoCase {
    const char* name;
    std::function<void(Interp&, const fs::path&)> make;  // writes the logo file, or not
};

class LogoFallback : public MainWindow, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(LogoFallback, ShowsTheMakersNameInstead) {
    fs::path logo = data.folder() / "logo.png";
    // Runs before open(), since the window loads the logo while it is being built.
    GetParam().make(interp, logo);
    open(logo);
    EXPECT_FALSE(app->logo_image());
    EXPECT_EQ(cget(interp, ".sidebar.brand.logo", "-text"), "Tavessa LLC");
    EXPECT_EQ(cget(interp, ".sidebar.brand.logo", "-foreground"), color("navy"));
    EXPECT_EQ(cget(interp, ".sidebar.brand.logo", "-font"), "Arial 16 bold");
    // A Tk label shows its image in place of its text, so the name is visible only if no image is
    // set.
    EXPECT_EQ(cget(interp, ".sidebar.brand.logo", "-image"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogoFallback,
    ::testing::Values(LogoCase{"Missing", [](Interp&, const fs::path&) {}},
                      LogoCase{"NotAnImage",
                               [](Interp&, const fs::path& file) {
                                   // The file exists, so this fails when it is read as a picture
                                   // and not when it is looked for.
                                   std::ofstream(file) << "not a picture";
                               }},
                      // Too small for the 170 x 170 icon.
                      LogoCase{"SmallerThanTheIcon",
                               [](Interp& interp, const fs::path& file) {
                                   // 200 x 100 is wide enough for the icon but not high enough, so
                                   // both dimensions have to be checked.
                                   std::string image = interp.text(
                                       {"image", "create", "photo", "-width", 200, "-height", 100});
                                   interp.call({image, "put", "#1E7379", "-to", 0, 0, 200, 100});
                                   interp.call({image, "write", file.string(), "-format", "png"});
                                   // The file is all that is needed; deleting the image keeps it
                                   // from staying in the interpreter that the window is about to
                                   // use.
                                   interp.call({"image", "delete", image});
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts on a database that has no base currency yet. Each test builds KrestalApp itself, because
// the constructor asks for the currency and does not return until that dialog is gone; the action
// for the dialog must be queued first.
class FirstStart : public ::testing::Test {
  protected:
    testing::TestDatabase data{""};
    testing::ScriptedPromptsScope prompts;
    Interp interp;
};

TEST_F(FirstStart, AsksForTheBaseCurrencyWhileTheWindowIsHidden) {
    std::string state_during_dialog;
    when_dialog_opens(interp, [&](const std::string& dialog) {
        // Read while the dialog is open, because the window is back to normal by the time the
        // constructor returns.
        state_during_dialog = interp.text({"wm", "state", "."});
        // The close request only explains that a choice is needed.
        interp.call({interp.text({"wm", "protocol", dialog, "WM_DELETE_WINDOW"})});
        // The dialog is still there after the close request, so the choice can be made in it. The
        // one prompt counted below comes from that request.
        interp.call({find_widget(interp, dialog, "TCombobox"), "set", "USD — Щатски долар"});
        interp.call({find_widget(interp, dialog, "TButton", "Продължи"), "invoke"});
    });
    KrestalApp app(interp, data.db());

    EXPECT_EQ(state_during_dialog, "withdrawn");
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Необходима настройка");
    ASSERT_TRUE(data.db().base_currency());
    EXPECT_EQ(data.db().base_currency()->code, "USD");
    EXPECT_TRUE(app.exists());
    EXPECT_EQ(interp.text({"wm", "state", "."}), "normal");
    EXPECT_EQ(app.currency_text(), "VELTRANO  ·  USD");
    EXPECT_EQ(app.current_page(), "dashboard");
    EXPECT_EQ(app.status_text(), PAGE_SHOWN);
}

TEST_F(FirstStart, ClosingTheHiddenWindowDuringTheQuestionEndsItCleanly) {
    // A window manager or the session's end closes the main window itself.
    when_dialog_opens(interp, [&](const std::string&) {
        // Runs the main window's own close handler while the constructor is still waiting for the
        // dialog.
        interp.call({interp.text({"wm", "protocol", ".", "WM_DELETE_WINDOW"})});
    });
    // Held in an optional so that the construction can stand inside the check for exceptions and
    // the object can still be examined after it.
    std::optional<KrestalApp> app;
    EXPECT_NO_THROW(app.emplace(interp, data.db()));
    ASSERT_TRUE(app.has_value());
    EXPECT_FALSE(app->exists());
    EXPECT_FALSE(data.db().base_currency());
}

TEST_F(FirstStart, WithoutAChoiceTheWindowIsDestroyed) {
    // Destroys the dialog outright, unlike its close request, which explains and keeps it open.
    // The wait then ends with no currency chosen.
    when_dialog_opens(interp, [&](const std::string& dialog) { interp.call({"destroy", dialog}); });
    KrestalApp app(interp, data.db());
    EXPECT_FALSE(app.exists());
    // The window was given up before its pages were built, so a caller has to check exists()
    // before it uses one.
    EXPECT_EQ(app.page("dashboard"), nullptr);
    EXPECT_FALSE(data.db().base_currency());
}

}  // namespace
}  // namespace krestal
