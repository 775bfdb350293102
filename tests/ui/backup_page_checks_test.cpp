// The page's data checks: they run on a thread of their own, and their
// findings fill the table when they are in.

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/backup_page_fixture.h"
#include "support/page_support.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::BackupPageTest;
using testing::RESTORE_FAILED;
using Row = testing::TreeRow;

// Holds the checks on their thread, once their connection is open, until it
// is opened or the checks are stopped; counts the runs and the stops seen.
class Gate {
  public:
    // The returned function keeps a pointer to this gate, so the gate must outlive the checks that
    // were given it.
    std::function<void(std::stop_token)> hold() {
        return [this](std::stop_token stop) {
            std::unique_lock lock(mutex_);
            // Counted before the wait, so a run that is stopped at the gate counts as a run too.
            ++runs_;
            // Ends when the gate opens or when a stop is requested; the token wakes the wait by
            // itself, without a notify from here. The gate never closes again, so runs that start
            // after open() pass straight through.
            changed_.wait(lock, stop, [this] { return open_; });
            if (stop.stop_requested()) ++stops_;
        };
    }
    void open() {
        {
            // The flag changes under the mutex the wait uses, so a check that is just about to
            // sleep cannot miss it.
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

// A row is the tree item's id, its cells and its tag; the tag is what gives the row its colour.
const std::vector<Row> PASSING = {
    {"0", {"Цялост на базата", "OK", "без грешки"}, "paid"},
    {"1", {"Няма надплатени позиции", "OK", "0"}, "paid"},
    {"2", {"Балансирани трансфери", "OK", "0"}, "paid"},
};
// The same checks in the same order as in PASSING, with an empty result and no tag, so a running
// check looks neither passed nor failed.
const std::vector<Row> CHECKING = {
    {"0", {"Цялост на базата", "", "Проверява се…"}, ""},
    {"1", {"Няма надплатени позиции", "", "Проверява се…"}, ""},
    {"2", {"Балансирани трансфери", "", "Проверява се…"}, ""},
};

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
    // The rows carry just the tag's name; the colour is set on the tree, so it is asked for there.
    EXPECT_EQ(interp.text({page().tree(), "tag", "configure", "overdue", "-foreground"}),
              color("danger"));
    // An empty manager means that the label exists but is not laid out in the window.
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
    // The cell takes the first line of the finding and ends in an ellipsis for the lines left out;
    // the label below has them all.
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
    // The checks are still blocked at the gate here, so a page that waited for them in refresh()
    // or while drawing would hang at this point.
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
    // Added between the two refreshes, so the table tells which run it shows: PASSING would not
    // have the problem in its third row.
    add_one_leg_transfer();
    page().refresh();
    // Read straight after refresh() returns, with no event loop in between: the first run must
    // have left the gate by then, not merely been told to.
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
    // The cases share one database and their changes add up: the transfer with one leg is still
    // there when the page is damaged, and the last case overwrites the whole file.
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
        // Set back for each case, so that the report of one damaged file is not counted again for
        // the next.
        host.damage_reports = 0;
        item.prepare();
        check_now();
        EXPECT_EQ(host.damage_reports, item.reports);
    }
    // The checks run on another thread, but the report must reach the host on the thread that runs
    // the event loop, which is this one.
    EXPECT_EQ(host.damage_reported_on, std::this_thread::get_id());
}

TEST_F(BackupPageTest, LeavingThePageWhileItsChecksRunStopsThemAndReportsNothing) {
    // With a sound file there would be nothing to report anyway; the damage is what gives the zero
    // at the end its meaning.
    damage_a_page();
    Gate gate;
    page().hold_checks_with(gate.hold());
    page().refresh();
    // The gate is never opened: only the stop lets the checks end.
    page_.reset();
    EXPECT_EQ(gate.stops(), 1);
    // Gives a finding that was already on its way to the interpreter the chance to arrive after
    // the page is gone.
    interp.update();
    EXPECT_EQ(host.damage_reports, 0);
}

TEST_F(BackupPageTest, ARestoreThatFailsWhileTheChecksRunChecksTheFileAgain) {
    Gate gate;
    page().hold_checks_with(gate.hold());
    page().refresh();
    // The manifest lets the archive through to the question, and the bytes that are no database
    // make the restore fail after the yes. The restore has thus begun, and the first checks have
    // been stopped, by the time it fails.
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
    // One run was stopped for the restore and one was started after it failed; the passing rows
    // show that the old file is still in place and whole.
    EXPECT_EQ(gate.runs(), 2);
}

}  // namespace
}  // namespace krestal
