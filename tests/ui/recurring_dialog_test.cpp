// The dialog of a recurring obligation: what the form stores, and a refused
// field that keeps the form open.

#include "dialogs/recurring_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/recurrence.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::ScriptedPromptsScope;
using testing::TestDatabase;

// Tests fill the form through its field accessors, press the save button and compare what the
// database then holds. The scripted prompts record any question or error raised on the way.
class RecurringDialogTest : public ::testing::Test {
  protected:
    RecurringDialogTest() { configure_styles(interp); }

    // Fills a complete, valid form, so a test needs to change only the field it is about.
    void fill_rent(RecurringDialog& dialog) {
        dialog.kind().set("Покупка");
        // Called by hand after the kind is set, and before the remaining fields are filled, so
        // that anything it adjusts cannot overwrite them.
        dialog._kind_changed();
        dialog.counterparty().set("Наемодател ООД");
        dialog.description().set("Наем");
        dialog.amount().set("1000,00");
        dialog.period().set("на 3 месеца");
        dialog.first_date().set("31.01.2027");
        dialog.due_days().set("5");
    }

    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
};

TEST_F(RecurringDialogTest, StoresWhatTheFormSays) {
    RecurringDialog dialog(interp, ".", database.db());
    EXPECT_EQ(dialog.category().get(), "—") << "no category unless one is chosen";
    fill_rent(dialog);
    interp.call({dialog.save_button(), "invoke"});

    EXPECT_TRUE(dialog.result);
    const std::vector<RecurringView> stored = database.db().list_recurring();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].item_type, ITEM_PURCHASE);
    EXPECT_EQ(stored[0].counterparty_name, "Наемодател ООД");
    // 1000,00 is entered without tax: 100000 in minor units plus 20 % (20000) makes 120000.
    EXPECT_EQ(stored[0].gross_amount_minor, 120000) << "20 % VAT by default";
    // The form takes day, month and year, while the database keeps the ISO order.
    EXPECT_EQ(stored[0].first_date, "2027-01-31");
    EXPECT_EQ(stored[0].every_months, 3);
    EXPECT_EQ(stored[0].due_days, 5);
    // The dash shown in the form is stored as no category, not as a category with that name.
    EXPECT_EQ(stored[0].category_id, std::nullopt);
    EXPECT_EQ(stored[0].last_date, std::nullopt);
    EXPECT_TRUE(stored[0].is_active);
}

TEST_F(RecurringDialogTest, ARefusedFieldIsNamedAndTheFormStaysOpen) {
    RecurringDialog dialog(interp, ".", database.db());
    fill_rent(dialog);
    // A word where a number is expected; the message must state the allowed range, 0 to 365.
    dialog.due_days().set("пет");
    interp.call({dialog.save_button(), "invoke"});

    EXPECT_TRUE(dialog.exists());
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].kind, "error");
    EXPECT_EQ(prompts->asked[0].message,
              "Падежът трябва да бъде от 0 до 365 дни след датата на плащането.");
    // Saving is all or nothing: one refused field leaves no partial obligation behind.
    EXPECT_TRUE(database.db().list_recurring().empty());
}

TEST_F(RecurringDialogTest, PastPaymentsOfANewObligationAreAskedAboutOnce) {
    // Monthly from a hundred days back: three or four payments already past.
    const std::string first = add_days(database.db().today(), -100);
    // The limit is yesterday, so a payment falling today is not counted as past. The count comes
    // from the same recurrence rules instead of a fixed number, as month lengths vary with the day
    // the test runs.
    const std::size_t past =
        occurrence_dates(first, 1, std::nullopt, add_days(database.db().today(), -1)).size();
    for (const bool before_the_program : {true, false}) {
        SCOPED_TRACE(before_the_program ? "yes" : "no");
        // Cleared in each round, so the check for a single prompt counts this dialog alone.
        prompts->asked.clear();
        prompts->yes_no_answers = {before_the_program};
        RecurringDialog dialog(interp, ".", database.db());
        fill_rent(dialog);
        dialog.description().set(before_the_program ? "Наем" : "Охрана");
        dialog.period().set("всеки месец");
        dialog.first_date().set(first);
        interp.call({dialog.save_button(), "invoke"});
        // Yes and no both save the obligation; the answer decides only what becomes of the past
        // payments.
        ASSERT_TRUE(dialog.result);
        ASSERT_EQ(prompts->asked.size(), 1u);
        EXPECT_EQ(prompts->asked[0].title, "Минали плащания");
        EXPECT_NE(prompts->asked[0].message.find(std::to_string(past) + " плащания"),
                  std::string::npos)
            << prompts->asked[0].message;
    }
    // Cancelled: back to the form, nothing saved.
    prompts->asked.clear();
    // The next prompt is answered with cancel, the third choice beside yes and no.
    prompts->cancel_next = true;
    RecurringDialog cancelled(interp, ".", database.db());
    fill_rent(cancelled);
    cancelled.description().set("Застраховка");
    // The period is still three months here, so forty days back leaves just the first payment in
    // the past, which is enough to raise the question.
    cancelled.first_date().set(add_days(database.db().today(), -40));
    interp.call({cancelled.save_button(), "invoke"});
    EXPECT_TRUE(cancelled.exists());
    EXPECT_FALSE(cancelled.result);
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].kind, "yes_no_cancel");
    // The two obligations saved in the loop, and no third one.
    EXPECT_EQ(database.db().list_recurring().size(), 2u);

    const std::vector<PendingOccurrence> skipped = database.db().skipped_occurrences();
    // Both obligations have the same past dates, so a total of one set shows that answering no
    // skipped nothing.
    EXPECT_EQ(skipped.size(), past) << "only the obligation answered yes";
    for (const PendingOccurrence& occurrence : skipped) {
        EXPECT_EQ(occurrence.note, "преди програмата");
    }
    // An edit asks nothing.
    prompts->asked.clear();
    // Passing an id opens a stored obligation. Both stored ones began a hundred days ago, so a new
    // obligation with that date would have raised the question.
    RecurringDialog edit(interp, ".", database.db(), database.db().list_recurring().front().id);
    interp.call({edit.save_button(), "invoke"});
    EXPECT_TRUE(prompts->asked.empty());
}

}  // namespace
}  // namespace krestal
