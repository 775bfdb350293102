// The recurring obligations page: an occurrence booked through the item
// editor, all that are due booked at once, one skipped.

#include "pages/recurring_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "models/recurring_booking.h"
#include "support/main_window_fixture.h"
#include "support/page_support.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::OnePageHost;
using testing::ScriptedPromptsScope;
using testing::TestDatabase;

// Today's day of the month `count` months back, or that month's last day.
std::string same_day_months_back(const std::string& today, int count) {
    using namespace std::chrono;
    // Only year and month are moved, and the day is put back afterwards, because month arithmetic
    // on a full date can land on a day that does not exist. The subtraction carries over the year:
    // January minus two is November of the year before.
    const year_month_day date = parse_iso_date(today);
    const year_month month = year_month(date.year(), date.month()) - months(count);
    const day last = year_month_day_last(month.year(), month_day_last(month.month())).day();
    // The day is capped at the length of the target month. For 2024-03-31 and a count of 1, the
    // month is 2024-02 and its last day 29, so min(31, 29) gives 2024-02-29; for 2024-03-15 the
    // day stays 15.
    return format_iso_date(year_month_day(month.year(), month.month(), std::min(date.day(), last)));
}

// Stores one monthly obligation per test and makes the page only when a test first asks for it.
// Member order matters: `today` and the database must exist before the constructor body uses them,
// and `page_` comes last so that it is destroyed first, while the interpreter, host and database
// it was built from are still alive.
class RecurringPageTest : public ::testing::Test {
  protected:
    RecurringPageTest() : today(testing::TEST_TODAY) {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1190x880"});
        // Salaries of 18 000,00 EUR on today's day of the month, from two months
        // back: three fall due up to today whatever the date.
        RecurringInput salaries;
        // The interval is left at its default. The tests count on it being one month, which gives
        // three occurrences: two months back, last month and today.
        salaries.item_type = ITEM_EXPENSE;
        salaries.description = "Заплати";
        salaries.net_amount_minor = 1800000;
        salaries.first_date = same_day_months_back(today, 2);
        // The id is kept because the table's row ids are built from it.
        salary_ = db().save_recurring(salaries);
    }

    Database& db() { return database.db(); }

    // The first call builds, packs and fills the page, and later calls return the same one. Data
    // stored before the first call is therefore shown at once; data written straight to the
    // database afterwards needs a refresh.
    RecurringPage& page() {
        if (!page_) {
            page_ = std::make_unique<RecurringPage>(interp, ".", db(), host);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
            // Set before the first refresh, so that a reload requested through the host reaches
            // the page. The lambda reads `page_` when it runs, and so needs the fixture to be
            // alive.
            host.reload = [this] { page_->refresh(); };
            page_->refresh();
        }
        return *page_;
    }

    std::vector<std::string> pending_rows() {
        // The empty item is the root of a Treeview, so this gives the ids of the top-level rows in
        // the order shown. An id has the form "obligation id/occurrence date".
        return testing::words(interp, {page().pending_tree(), "children", ""});
    }

    std::string today;
    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
    OnePageHost host;
    Id salary_ = 0;
    std::unique_ptr<RecurringPage> page_;
};

TEST_F(RecurringPageTest, AnOccurrenceIsBookedThroughTheFilledInEditor) {
    const std::vector<std::string> before = pending_rows();
    // At least three, not exactly three: the table also lists payments that are not due yet, such
    // as the fee ten days ahead in a later test.
    ASSERT_GE(before.size(), 3u);
    // Read before booking, since the occurrence is no longer pending afterwards. It is paired with
    // the first table row, so the table and the database must agree on which one comes first.
    const PendingOccurrence first = db().pending_occurrences(today).front();
    interp.call({page().pending_tree(), "selection", "set", before.front()});

    // Must be registered before the button is invoked, because the editor opens during that call.
    testing::when_dialog_opens(interp, [this](const std::string& dialog) {
        EXPECT_EQ(interp.text({"wm", "title", dialog}), "Нов запис: Друг разход");
        interp.call({testing::find_widget(interp, dialog, "TButton", "Запази"), "invoke"});
        // If saving was refused and the editor stayed open, it is closed here, so the test goes on
        // to fail on the number of items instead of waiting for input.
        if (interp.exists(dialog)) interp.call({"destroy", dialog});
    });
    interp.call({page().book_button(), "invoke"});

    const std::vector<CashItemView> items = db().list_cash_items();
    ASSERT_EQ(items.size(), 1u);
    // The month in the description comes from the occurrence, here two months back, and not from
    // the day of booking.
    EXPECT_EQ(items[0].description, description_for_month("Заплати", first.occurrence_date));
    EXPECT_EQ(items[0].document_date, first.occurrence_date);
    EXPECT_EQ(items[0].gross_amount_minor, 1800000);
    EXPECT_EQ(pending_rows().size(), before.size() - 1);
    // Two occurrences are still pending, so there is a front to read, and it must have moved on to
    // a later one.
    EXPECT_NE(db().pending_occurrences(today).front().occurrence_date, first.occurrence_date);
}

TEST_F(RecurringPageTest, CancellingTheEditorBooksNothing) {
    interp.call({page().pending_tree(), "selection", "set", pending_rows().front()});
    testing::when_dialog_opens(interp, [this](const std::string& dialog) {
        interp.call({testing::find_widget(interp, dialog, "TButton", "Отказ"), "invoke"});
        if (interp.exists(dialog)) interp.call({"destroy", dialog});
    });
    interp.call({page().book_button(), "invoke"});
    EXPECT_TRUE(db().list_cash_items().empty());
}

TEST_F(RecurringPageTest, AllDueUpToTodayAreBookedAfterOneConfirmationAndOneIsSkipped) {
    const std::size_t due = db().pending_occurrences(today).size();
    ASSERT_EQ(due, 3u) << "two months back, last month and today";
    // One answer is enough for all three bookings: the question is asked once for the whole batch.
    prompts->yes_no_answers = {true};
    interp.call({page().book_all_button(), "invoke"});

    ASSERT_GE(prompts->asked.size(), 1u);
    // The total is 3 × 18 000,00 = 54 000,00. Only the first prompt is checked, so the page may
    // show others after it.
    EXPECT_EQ(prompts->asked[0].message,
              "Ще бъдат създадени 3 позиции за общо 54 000,00 EUR. Продължаваме ли?");
    EXPECT_EQ(db().list_cash_items().size(), 3u);
    EXPECT_TRUE(db().pending_occurrences(today).empty());

    // An obligation due in ten days is skipped after a question.
    RecurringInput fee;
    fee.item_type = ITEM_EXPENSE;
    fee.description = "Такса";
    fee.net_amount_minor = 5000;
    fee.first_date = add_days(today, 10);
    // With a yearly interval the next occurrence falls far outside the 30-day window checked
    // below, so any fee found there could only be the skipped one.
    fee.every_months = 12;
    const Id fee_id = db().save_recurring(fee);
    // The fee went straight into the database, so the table does not know it until it is
    // refreshed.
    page().refresh();
    const std::string row = std::to_string(fee_id) + "/" + fee.first_date;
    ASSERT_TRUE(interp.call({page().pending_tree(), "exists", row}).as_bool());
    interp.call({page().pending_tree(), "selection", "set", row});
    prompts->yes_no_answers = {true};
    interp.call({page().skip_button(), "invoke"});
    EXPECT_FALSE(interp.call({page().pending_tree(), "exists", row}).as_bool());
    for (const PendingOccurrence& occurrence : db().pending_occurrences(add_days(today, 30))) {
        EXPECT_NE(occurrence.recurring_id, fee_id);
    }
    // Skipping creates no item: the count is still the three salaries.
    EXPECT_EQ(db().list_cash_items().size(), 3u);
}

TEST_F(RecurringPageTest, ASkippedPaymentIsShownMutedAndComesBackWithRestore) {
    const PendingOccurrence first = db().pending_occurrences(today).front();
    // Skipped in the database before the page exists, so the first fill of the table has to leave
    // it out.
    db().skip_occurrence(salary_, first.occurrence_date);
    const std::string row = std::to_string(salary_) + "/" + first.occurrence_date;
    EXPECT_FALSE(interp.call({page().pending_tree(), "exists", row}).as_bool());

    // Invoking the check button flips its variable and also runs its command, as a click does;
    // setting the variable alone would not run the command.
    interp.call({page().show_skipped_check(), "invoke"});
    EXPECT_EQ(page().show_skipped().get(), "1");
    ASSERT_TRUE(interp.call({page().pending_tree(), "exists", row}).as_bool());
    EXPECT_EQ(interp.text({page().pending_tree(), "set", row, "status"}), "Пропуснато");
    EXPECT_EQ(interp.text({page().pending_tree(), "item", row, "-tags"}), "planned");

    // A skipped payment is neither booked nor skipped again.
    interp.call({page().pending_tree(), "selection", "set", row});
    interp.call({page().book_button(), "invoke"});
    // Exactly one prompt: the skip above bypassed the page, so the refusal is the first thing the
    // user is told.
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Пропуснато плащане");
    EXPECT_TRUE(db().list_cash_items().empty());

    // Acts on the row selected before the refused booking, so that refusal must leave the
    // selection in place.
    interp.call({page().restore_button(), "invoke"});
    EXPECT_EQ(db().pending_occurrences(today).front().occurrence_date, first.occurrence_date);
    // The row returns under the same id. Its date is two months before today, so it is overdue
    // rather than merely planned.
    EXPECT_EQ(interp.text({page().pending_tree(), "set", row, "status"}), "Просрочено");
}

}  // namespace
}  // namespace krestal
