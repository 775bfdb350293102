/*
 * Checks how a recurring obligation becomes a cash item, without a database. The first tests cover
 * the wording alone: the period as a phrase and the month added to a description. The others pass
 * one obligation and one March occurrence to item_for_occurrence and compare the resulting item
 * field by field. The kind of item decides whether the gross amount is carried over or left empty.
 */
#include "models/recurring_booking.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "utils/codes.h"

namespace krestal::testing {
namespace {

TEST(RecurringBooking, APeriodIsSaidInWords) {
    const std::vector<std::pair<int, std::string>> periods = {
        {1, "всеки месец"}, {2, "на 2 месеца"},   {3, "на 3 месеца"},
        {6, "на 6 месеца"}, {12, "всяка година"},
    };
    for (const auto& [months, words] : periods) EXPECT_EQ(period_in_words(months), words);
}

TEST(RecurringBooking, AnOccurrenceIsNamedByItsMonthAndYear) {
    // The day plays no part in the name: the 31st, the 1st and a leap day all give just the month
    // and year.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"2026-01-31", "Заплати — януари 2026"},
        {"2026-12-01", "Заплати — декември 2026"},
        {"2028-02-29", "Заплати — февруари 2028"},
        {"2027-09-15", "Заплати — септември 2027"},
    };
    for (const auto& [date, name] : names) EXPECT_EQ(description_for_month("Заплати", date), name);
}

// The first date is in January while the occurrence is in March, so an item dated from the
// obligation instead of the occurrence fails the tests.
RecurringView obligation(ItemType kind) {
    RecurringView view;
    view.id = 4;
    view.item_type = kind;
    view.counterparty_id = 12;
    view.counterparty_name = "Наемодател ЕООД";
    view.description = "Наем на склад";
    view.category_id = 3;
    view.net_amount_minor = 150000;
    view.vat_rate_id = 1;
    view.gross_amount_minor = 180000;
    view.first_date = "2026-01-05";
    view.every_months = 1;
    view.due_days = 10;
    view.notes = "по договор 17";
    return view;
}

PendingOccurrence occurrence_in_march() {
    PendingOccurrence occurrence;
    occurrence.recurring_id = 4;
    occurrence.occurrence_date = "2026-03-05";
    // Already worked out: 5 March plus the obligation's ten due_days.
    occurrence.due_date = "2026-03-15";
    return occurrence;
}

TEST(RecurringBooking, AnExpenseIsBookedWithItsGrossAmountOnTheOccurrencesDates) {
    const CashItemInput item = item_for_occurrence(obligation(ITEM_EXPENSE), occurrence_in_march());
    EXPECT_EQ(item.item_type, ITEM_EXPENSE);
    EXPECT_EQ(item.counterparty_name, "Наемодател ЕООД");
    EXPECT_EQ(item.description, "Наем на склад — март 2026");
    EXPECT_EQ(item.document_date, "2026-03-05");
    EXPECT_EQ(item.due_date, "2026-03-15");
    EXPECT_EQ(item.net_amount_minor, 150000);
    EXPECT_EQ(item.gross_amount_minor, 180000);
    EXPECT_EQ(item.vat_rate_id, 1);
    EXPECT_EQ(item.category_id, 3);
    EXPECT_EQ(item.notes, "по договор 17");
    EXPECT_EQ(item.document_number, std::nullopt);
}

TEST(RecurringBooking, APurchaseOrSaleLeavesItsGrossAmountToItsVatRate) {
    for (const ItemType kind : {ITEM_PURCHASE, ITEM_SALE}) {
        const CashItemInput item = item_for_occurrence(obligation(kind), occurrence_in_march());
        EXPECT_EQ(item.item_type, kind);
        EXPECT_EQ(item.net_amount_minor, 150000);
        // The net amount and rate are passed on, but the 180000 of the obligation is dropped.
        EXPECT_EQ(item.gross_amount_minor, std::nullopt);
        EXPECT_EQ(item.vat_rate_id, 1);
        EXPECT_EQ(item.description, "Наем на склад — март 2026");
    }
}

}  // namespace
}  // namespace krestal::testing
