// Recurring obligations: when they fall, what becomes of each occurrence, and
// how the projection counts them.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/migrations.h"
#include "models/recurring_booking.h"
#include "platform/temporary_folder.h"
#include "support/failure_message.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/recurrence.h"

namespace krestal {
namespace {

using testing::TestDatabase;
using Dates = std::vector<std::string>;

constexpr Id VAT_NONE = 1;  // the seeded "Без ДДС"
// The expected sums depend on this rate being 20 %: a net amount of 100000 must come out as
// 120000.
constexpr Id VAT_20 = 4;
constexpr const char* ALREADY_DONE = "Това плащане вече е осчетоводено или пропуснато.";

// Each date is counted from the first one, not from the date before it. From 31 January the series
// goes to 28 February and back to 31 March; stepping from February would stay on the 28th. Both
// the last date and up_to are inclusive, and a period that is not offered, such as four months,
// gives an empty list instead of an error.
TEST(OccurrenceDates, FallOnTheFirstDaysDateOrTheMonthsLastDay) {
    struct Case {
        const char* what;
        const char* first;
        int every;
        std::optional<std::string> last;
        const char* up_to;
        Dates expected;
    };
    const std::vector<Case> cases = {
        {"month ends, a common year",
         "2027-01-31",
         1,
         {},
         "2027-04-30",
         {"2027-01-31", "2027-02-28", "2027-03-31", "2027-04-30"}},
        {"month ends, a leap year",
         "2028-01-31",
         1,
         {},
         "2028-03-31",
         {"2028-01-31", "2028-02-29", "2028-03-31"}},
        {"the 29th of February, yearly",
         "2024-02-29",
         12,
         {},
         "2028-03-01",
         {"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"}},
        {"every two months across a year end",
         "2026-11-15",
         2,
         {},
         "2027-05-15",
         {"2026-11-15", "2027-01-15", "2027-03-15", "2027-05-15"}},
        {"quarterly from the 30th",
         "2026-11-30",
         3,
         {},
         "2027-08-31",
         {"2026-11-30", "2027-02-28", "2027-05-30", "2027-08-30"}},
        {"half-yearly",
         "2026-03-14",
         6,
         {},
         "2027-09-13",
         {"2026-03-14", "2026-09-14", "2027-03-14"}},
        {"the last date is inclusive",
         "2026-01-25",
         1,
         "2026-03-25",
         "2026-12-31",
         {"2026-01-25", "2026-02-25", "2026-03-25"}},
        {"nothing before the first date", "2026-05-01", 1, {}, "2026-04-30", {}},
        {"no such period", "2026-05-01", 4, {}, "2027-05-01", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(occurrence_dates(c.first, c.every, c.last, c.up_to), c.expected);
    }
    // The shortened date counts as the real occurrence of its month: 28 February stands for the
    // 31st, while the 27th is no occurrence. The third check has the right day of the month but
    // lies past the last date.
    EXPECT_TRUE(is_occurrence_date("2027-01-31", 1, std::nullopt, "2027-02-28"));
    EXPECT_FALSE(is_occurrence_date("2027-01-31", 1, std::nullopt, "2027-02-27"));
    EXPECT_FALSE(is_occurrence_date("2026-01-25", 1, "2026-03-25", "2026-04-25"));
}

// GoogleTest builds the fixture anew for each test. The counts and lists below rely on that, as
// they expect no items or obligations other than those the test saved itself.
class RecurringTest : public ::testing::Test {
  protected:
    RecurringTest() : account_(db().save_account("Банка", ACCOUNT_BANK)) {}

    Database& db() { return fixture_.db(); }

    // Leaves the period, the VAT rate and the days until payment at the defaults of
    // RecurringInput. The tests count on these meaning every month and no VAT on top: 1800000 net
    // is also 1800000 gross.
    static RecurringInput salaries(std::string first_date = "2026-11-25") {
        RecurringInput input;
        input.item_type = ITEM_EXPENSE;
        input.description = "Заплати";
        input.net_amount_minor = 1800000;
        input.first_date = std::move(first_date);
        return input;
    }

    // The counterpart to salaries(), with a counterparty, VAT and a due date of its own. The
    // occurrence of 2026-12-01 is due five days later, on 2026-12-06, and 100000 net becomes
    // 120000 gross.
    static RecurringInput rent() {
        RecurringInput input;
        input.item_type = ITEM_PURCHASE;
        input.counterparty_name = "Наемодател ООД";
        input.description = "Наем";
        input.net_amount_minor = 100000;
        input.vat_rate_id = VAT_20;
        input.first_date = "2026-12-01";
        input.due_days = 5;
        return input;
    }

    // The occurrence's amount already includes VAT, so it goes in as the net amount at the rate
    // without VAT. With the obligation's own rate the tax would be added a second time, turning
    // 120000 into 144000.
    static CashItemInput item_for(const PendingOccurrence& occurrence) {
        CashItemInput item;
        item.item_type = occurrence.item_type;
        item.counterparty_name = occurrence.counterparty_name;
        item.description = occurrence.description;
        item.document_date = occurrence.occurrence_date;
        item.due_date = occurrence.due_date;
        item.net_amount_minor = occurrence.gross_amount_minor;
        item.vat_rate_id = VAT_NONE;
        return item;
    }

    // Keeps the order of the list, so comparing the result with expected dates also checks how the
    // database sorted the occurrences.
    static Dates dates_of(const std::vector<PendingOccurrence>& pending) {
        Dates dates;
        for (const PendingOccurrence& occurrence : pending)
            dates.push_back(occurrence.occurrence_date);
        return dates;
    }

    // Must stay declared before account_. Members are initialised in the order of declaration, and
    // the initialiser of account_ already saves through db(), which needs this one to exist.
    TestDatabase fixture_;
    Id account_;
};

TEST_F(RecurringTest, PendingOccurrencesLeaveOutWhatIsBookedOrSkipped) {
    const Id salary = db().save_recurring(salaries());
    const Id rent_id = db().save_recurring(rent());

    // The occurrences of both obligations come back in one list sorted by date, so index 0 is the
    // November salary and index 1 the December rent.
    std::vector<PendingOccurrence> pending = db().pending_occurrences("2027-01-31");
    EXPECT_EQ(dates_of(pending),
              (Dates{"2026-11-25", "2026-12-01", "2026-12-25", "2027-01-01", "2027-01-25"}));
    EXPECT_EQ(pending[1].recurring_id, rent_id);
    EXPECT_EQ(pending[1].due_date, "2026-12-06");
    EXPECT_EQ(pending[1].gross_amount_minor, 120000) << "net and 20 % VAT, as for an item";
    EXPECT_EQ(pending[1].display_name, "Наемодател ООД");
    // The salary has no counterparty, so its description is shown where the rent shows the
    // counterparty's name.
    EXPECT_EQ(pending[0].display_name, "Заплати");

    // The vector pending is a copy from before the booking, so pending[0] can be used again below
    // to try the same occurrence a second time.
    const Id item = db().book_occurrence(salary, "2026-11-25", item_for(pending[0]));
    db().skip_occurrence(rent_id, "2026-12-01");
    EXPECT_EQ(dates_of(db().pending_occurrences("2027-01-31")),
              (Dates{"2026-12-25", "2027-01-01", "2027-01-25"}));
    ASSERT_TRUE(db().get_cash_item(item).has_value());
    EXPECT_EQ(db().get_cash_item(item)->gross_amount_minor, 1800000);
    EXPECT_EQ(db().get_recurring(salary)->next_date, "2026-12-25");

    // Each occurrence is settled once, and only a real occurrence at all.
    EXPECT_EQ(testing::message_of<StateError>(
                  [&] { db().book_occurrence(salary, "2026-11-25", item_for(pending[0])); }),
              ALREADY_DONE);
    EXPECT_EQ(testing::message_of<StateError>([&] { db().skip_occurrence(rent_id, "2026-12-01"); }),
              ALREADY_DONE);
    // 24 December is a day off the schedule, which is a different error from an occurrence that is
    // already settled: ValidationError here, StateError above.
    EXPECT_THROW(db().skip_occurrence(salary, "2026-12-24"), ValidationError);
    EXPECT_EQ(db().list_cash_items().size(), 1u) << "a refused booking adds no item";

    // An obligation that is stopped has nothing pending.
    RecurringInput stopped = salaries();
    stopped.is_active = false;
    db().save_recurring(stopped, salary);
    // Only the January rent is left: the December rent was skipped, and the salary dates of
    // December and January go with the stopped obligation.
    EXPECT_EQ(dates_of(db().pending_occurrences("2027-01-31")), (Dates{"2027-01-01"}));
}

// Salaries from 25 September, each month's booked or skipped: September
// booked, October skipped, November booked.
class RecurringHistoryTest : public RecurringTest {
  protected:
    RecurringHistoryTest() {
        salary_ = db().save_recurring(salaries("2026-09-25"));
        for (const char* booked : {"2026-09-25", "2026-11-25"}) {
            PendingOccurrence occurrence;
            occurrence.item_type = ITEM_EXPENSE;
            occurrence.description = "Заплати";
            occurrence.occurrence_date = booked;
            occurrence.due_date = booked;
            occurrence.gross_amount_minor = 1800000;
            // Booked in date order, so items_[0] is September's item and items_[1] November's. The
            // tests below pick the November item by that index.
            items_.push_back(db().book_occurrence(salary_, booked, item_for(occurrence)));
        }
        db().skip_occurrence(salary_, "2026-10-25");
    }

    // The months pending up to the end of January.
    Dates pending() { return dates_of(db().pending_occurrences("2027-01-31")); }

    Id salary_ = 0;
    std::vector<Id> items_;
};

// September to November are done, so whatever the edit, pending occurrences may only start in
// December. An edit changes the day on which the open months fall, not which months are open.
// Earlier months that a new first date brings in, such as June to August, are passed over and do
// not become pending.
TEST_F(RecurringHistoryTest, NoEditOfTheScheduleRevivesADoneMonth) {
    struct Case {
        const char* what;
        std::function<void(RecurringInput&)> edit;
        Dates pending;
    };
    const std::vector<Case> cases = {
        {"the first date a day later",
         [](RecurringInput& r) { r.first_date = "2026-09-26"; },
         {"2026-12-26", "2027-01-26"}},
        {"the first date a day earlier",
         [](RecurringInput& r) { r.first_date = "2026-09-24"; },
         {"2026-12-24", "2027-01-24"}},
        {"the first date months earlier: the months before are passed over",
         [](RecurringInput& r) { r.first_date = "2026-06-10"; },
         {"2026-12-10", "2027-01-10"}},
        {"the first date after what was done",
         [](RecurringInput& r) { r.first_date = "2026-12-05"; },
         {"2026-12-05", "2027-01-05"}},
        {"every two months", [](RecurringInput& r) { r.every_months = 2; }, {"2027-01-25"}},
        {"every two months from a day later",
         [](RecurringInput& r) {
             // From 30 August the dates are 30 August, 30 October and 30 December, and the next
             // falls after January. August lies before what was done and October was skipped, so
             // one date remains.
             r.every_months = 2;
             r.first_date = "2026-08-30";
         },
         {"2026-12-30"}},
        {"a last date in November", [](RecurringInput& r) { r.last_date = "2026-11-30"; }, {}},
        {"a last date in January",
         [](RecurringInput& r) { r.last_date = "2027-01-10"; },
         {"2026-12-25"}},
    };
    // The cases share one obligation and run one after the other, so each has to put the schedule
    // back before the next begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecurringView before = *db().get_recurring(salary_);
        // Starting from the stored obligation means that a case changes only the fields it names,
        // and the save does not reset the rest.
        RecurringInput input = input_of(before);
        c.edit(input);
        db().save_recurring(input, salary_);
        EXPECT_EQ(pending(), c.pending);
        // Every month counted once: what is pending never shares a month
        // with what was done.
        for (const std::string& date : c.pending) {
            // The first seven characters are the year and month, as in "2026-12". In this format
            // the order of the text is the order of time, so a plain comparison is enough.
            EXPECT_GT(date.substr(0, 7), std::string("2026-11")) << date;
        }
        // Back to the first schedule, for the next edit.
        db().save_recurring(input_of(before), salary_);
        // Also shows that an edit loses nothing for good: a last date in November empties the
        // list, and taking it away brings December and January back.
        EXPECT_EQ(pending(), (Dates{"2026-12-25", "2027-01-25"}));
    }
}

// Reopens October and November first, so September is the only month still done. Moving the first
// date to the 26th must then carry the four open months along without bringing back September on
// its new date.
TEST_F(RecurringHistoryTest, AnEditKeepsTheMonthsLeftUnpaidOnTheirNewDates) {
    db().cancel_cash_item(items_[1]);
    db().restore_occurrence(salary_, "2026-10-25");
    ASSERT_EQ(pending(), (Dates{"2026-10-25", "2026-11-25", "2026-12-25", "2027-01-25"}));
    RecurringInput input = input_of(*db().get_recurring(salary_));
    input.first_date = "2026-09-26";
    db().save_recurring(input, salary_);
    EXPECT_EQ(pending(), (Dates{"2026-10-26", "2026-11-26", "2026-12-26", "2027-01-26"}));
    // The edit must not settle an open month by recording it as skipped, which would also take it
    // off the pending list.
    EXPECT_TRUE(db().skipped_occurrences().empty());
}

// A period longer than a month is done once, though an edit moves its date
// into the next calendar month or year.
TEST_F(RecurringTest, AnEditDoesNotReviveALongerPeriod) {
    struct Case {
        const char* what;
        std::string first;
        int every;
        std::string booked;
        std::string moved_to;
        std::string up_to;
        Dates pending;
    };
    // In the first case the booked 30 September becomes 1 October. A comparison by calendar month
    // would take that for a new occurrence, though it is the same quarter, so the next one pending
    // is 1 January. In the last case 2026 is booked, while 2024 and 2025 were open before the edit
    // and stay open on 1 March.
    const std::vector<Case> cases = {
        {"quarterly, a day later into the next month",
         "2026-09-30",
         3,
         "2026-09-30",
         "2026-10-01",
         "2027-04-30",
         {"2027-01-01", "2027-04-01"}},
        {"quarterly, a day earlier into the month before",
         "2026-10-01",
         3,
         "2026-10-01",
         "2026-09-30",
         "2027-03-31",
         {"2026-12-30", "2027-03-30"}},
        {"yearly from a leap day, the earlier years left unpaid",
         "2024-02-29",
         12,
         "2026-02-28",
         "2024-03-01",
         "2027-03-31",
         {"2024-03-01", "2025-03-01", "2027-03-01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecurringInput input = salaries(c.first);
        input.description = c.what;
        input.every_months = c.every;
        const Id id = db().save_recurring(input);
        PendingOccurrence occurrence;
        occurrence.item_type = ITEM_EXPENSE;
        occurrence.description = c.what;
        occurrence.occurrence_date = c.booked;
        occurrence.due_date = c.booked;
        occurrence.gross_amount_minor = 1800000;
        // Occurrences can be booked out of order: in the yearly case 2026 is booked while 2024 and
        // 2025 are still open.
        db().book_occurrence(id, c.booked, item_for(occurrence));
        input.first_date = c.moved_to;
        db().save_recurring(input, id);
        Dates pending;
        // All cases save into the same database, so the list is narrowed to the obligation of this
        // case.
        for (const PendingOccurrence& open : db().pending_occurrences(c.up_to)) {
            if (open.recurring_id == id) pending.push_back(open.occurrence_date);
        }
        EXPECT_EQ(pending, c.pending);
        input.is_active = false;  // out of the next case's way
        db().save_recurring(input, id);
    }
}

TEST_F(RecurringHistoryTest, ACancelledItemOrAnUndoneSkipGivesTheMonthBack) {
    ASSERT_EQ(pending(), (Dates{"2026-12-25", "2027-01-25"}));
    // A booked item leads back to its occurrence, with the obligation's own description.
    // Cancelling the item ends that link, as the check after it shows.
    const std::optional<OccurrenceOfItem> of = db().occurrence_of_item(items_[1]);
    ASSERT_TRUE(of.has_value());
    EXPECT_EQ(of->occurrence_date, "2026-11-25");
    EXPECT_EQ(of->description, "Заплати");

    db().cancel_cash_item(items_[1]);
    EXPECT_EQ(pending(), (Dates{"2026-11-25", "2026-12-25", "2027-01-25"}));
    EXPECT_FALSE(db().occurrence_of_item(items_[1]).has_value());

    const std::vector<PendingOccurrence> skipped = db().skipped_occurrences();
    ASSERT_EQ(dates_of(skipped), (Dates{"2026-10-25"}));
    EXPECT_TRUE(skipped[0].skipped);
    EXPECT_FALSE(skipped[0].note.has_value()) << "skipped by the user";
    db().restore_occurrence(salary_, "2026-10-25");
    EXPECT_EQ(pending(), (Dates{"2026-10-25", "2026-11-25", "2026-12-25", "2027-01-25"}));
    EXPECT_TRUE(db().skipped_occurrences().empty());

    // What is booked or no skip is not given back that way.
    EXPECT_THROW(db().restore_occurrence(salary_, "2026-09-25"), ValidationError);
    // December is still open and was not skipped, so there is nothing to undo.
    EXPECT_THROW(db().restore_occurrence(salary_, "2026-12-25"), ValidationError);
}

TEST_F(RecurringTest, PaymentsBeforeTheProgramAreSkippedOnceWhenTheUserSaysSo) {
    RecurringInput paid = salaries("2026-01-25");
    // One day after the November payment, so the 25th of each month from January to November
    // counts as paid. These eleven are stored as skipped, and December is the first one pending.
    paid.paid_before = "2026-11-26";
    db().save_recurring(paid);
    EXPECT_EQ(dates_of(db().pending_occurrences("2026-12-31")), (Dates{"2026-12-25"}));
    const std::vector<PendingOccurrence> skipped = db().skipped_occurrences();
    ASSERT_EQ(skipped.size(), 11u);
    EXPECT_EQ(skipped.front().occurrence_date, "2026-01-25");
    EXPECT_EQ(skipped.back().occurrence_date, "2026-11-25");
    // The note tells these skips from the user's own, which carry none.
    EXPECT_EQ(skipped.front().note, "преди програмата");

    // Without it, the past stays pending; an edit never asks again.
    RecurringInput unpaid = salaries("2026-01-25");
    unpaid.description = "Осигуровки";
    const Id without = db().save_recurring(unpaid);
    // One is December of the first obligation; the twelve are January to December of the second,
    // which was saved without paid_before.
    EXPECT_EQ(db().pending_occurrences("2026-12-31").size(), 1u + 12u);
    unpaid.paid_before = "2026-11-26";
    db().save_recurring(unpaid, without);
    // Still the eleven of the first obligation. Had the edit acted on paid_before, the second
    // would have added eleven more.
    EXPECT_EQ(db().skipped_occurrences().size(), 11u);
}

TEST_F(RecurringTest, InputIsCheckedBeforeAnythingIsStored) {
    struct Case {
        const char* what;
        std::function<void(RecurringInput&)> change;
        const char* message;
    };
    // Several values sit just past their limit: 366 days where 365 are allowed, and a last date of
    // 30 November against a first date of 1 December. Names made up of spaces count as missing.
    const std::vector<Case> cases = {
        {"a purchase without a counterparty", [](RecurringInput& r) { r.counterparty_name = " "; },
         "Контрагентът е задължителен."},
        {"no description", [](RecurringInput& r) { r.description = "  "; },
         "Описанието е задължително."},
        {"a period of four months", [](RecurringInput& r) { r.every_months = 4; },
         "Изберете през колко месеца се повтаря плащането."},
        {"a due date a year and a day on", [](RecurringInput& r) { r.due_days = 366; },
         "Падежът трябва да бъде от 0 до 365 дни след датата на плащането."},
        {"a last date before the first", [](RecurringInput& r) { r.last_date = "2026-11-30"; },
         "Последната дата не може да бъде преди първата."},
        {"no VAT rate", [](RecurringInput& r) { r.vat_rate_id = std::nullopt; },
         "Изберете валидна ставка за ДДС."},
        {"a first date that is no day", [](RecurringInput& r) { r.first_date = "2026-02-30"; },
         "Датата трябва да бъде във формат ГГГГ-ММ-ДД."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a valid rent each time and spoils a single field, so the message can only
        // come from that field.
        RecurringInput input = rent();
        c.change(input);
        EXPECT_EQ(testing::message_of<ValidationError>([&] { db().save_recurring(input); }),
                  c.message);
    }
    EXPECT_TRUE(db().list_recurring().empty());
}

// Figures worked out by hand: 100 000,00 EUR in the bank on 1 December 2026,
// a salary of 18 000,00 EUR on the 25th, from 25 November and not yet booked
// for November; VAT of 5 000,00 EUR every quarter from 14 October.
TEST_F(RecurringTest, TheProjectionCountsPendingOccurrencesOnceAndOnTheirDueDays) {
    // Amounts are in minor units, so 10000000 is the 100 000,00 EUR of the figures above.
    db().create_adjustment(AdjustmentRequest{"2026-11-01", account_, 10000000, true, "", true});
    const Id salary = db().save_recurring(salaries());
    RecurringInput vat;
    vat.item_type = ITEM_EXPENSE;
    vat.description = "ДДС";
    vat.net_amount_minor = 500000;
    vat.first_date = "2026-10-14";
    vat.every_months = 3;
    db().save_recurring(vat);
    // December's salary is booked: from now on it is an item, not a plan.
    PendingOccurrence december;
    // Booked while November is still open, so that the window holds both an overdue plan and a
    // booked item of the same obligation.
    december.item_type = ITEM_EXPENSE;
    december.description = "Заплати — декември 2026";
    december.occurrence_date = "2026-12-25";
    december.due_date = "2026-12-25";
    december.gross_amount_minor = 1800000;
    db().book_occurrence(salary, "2026-12-25", item_for(december));

    const std::vector<ForecastDay> days = db().forecast("2026-12-01", "2027-01-31");

    // A date missing from the forecast throws and so fails the test, instead of passing for a day
    // without payments. The returned reference points into days, which must outlive it.
    auto on = [&](const std::string& date) -> const ForecastDay& {
        for (const ForecastDay& day : days) {
            if (day.date == date) return day;
        }
        throw std::out_of_range(date);
    };
    // October's VAT fell due before the window (never booked): on its first day, with November's
    // salary.
    EXPECT_EQ(on("2026-12-01").outgoing_minor, 1800000 + 500000);
    // The planned amount is a part of the outgoing one, not an addition to it. Here the two are
    // equal because nothing booked falls on this day; on 25 December the whole amount is booked
    // and the planned part is zero.
    EXPECT_EQ(on("2026-12-01").planned_outgoing_minor, 1800000 + 500000);
    EXPECT_EQ(on("2026-12-01").projected_balance_minor, 10000000 - 2300000);
    EXPECT_EQ(on("2026-12-25").outgoing_minor, 1800000) << "the booked salary, once";
    EXPECT_EQ(on("2026-12-25").planned_outgoing_minor, 0);
    EXPECT_EQ(on("2027-01-14").planned_outgoing_minor, 500000);
    EXPECT_EQ(on("2027-01-25").planned_outgoing_minor, 1800000);
    // The overdue 2300000, the booked December salary, January's VAT and January's salary leave
    // 3600000.
    EXPECT_EQ(days.back().projected_balance_minor, 10000000 - 2300000 - 1800000 - 500000 - 1800000);
    EXPECT_EQ(on("2026-12-02").planned_incoming_minor, 0);

    // The dashboard's item sums count documents only.
    EXPECT_EQ(db().dashboard_stats().payables_minor, 1800000);
}

TEST(RecurringMigration, AVersionTwoFileWithDataOpensWithItsFiguresUnchanged) {
    platform::TemporaryFolder folder("krestal-test-");
    Database database(folder.path() / "v2.db");
    // Builds the old schema by running just the first two migrations and setting the version by
    // hand, so that initialize() below finds a version 2 file and has to upgrade it.
    database.transaction([](SQLite::Database& connection) {
        Database::_migration_1(connection);
        Database::_migration_2(connection);
        connection.exec("PRAGMA user_version = 2");
        Database::_seed_reference_data(connection);
    });
    // Has to come before the account is added: that statement takes its currency from the
    // settings, and an INSERT from a SELECT without rows adds no account.
    database.set_base_currency("EUR");
    // Written as that version wrote it: its accounts had no IBAN yet.
    const Id bank = database.transaction([](SQLite::Database& connection) {
        connection.exec(
            "INSERT INTO accounts (name, account_type, currency_id) "
            "SELECT 'Банка', 1, value FROM settings WHERE key = 'base_currency_id'");
        return connection.getLastInsertRowid();
    });
    database.create_adjustment(AdjustmentRequest{"2026-11-01", bank, 500000, true, "", true});
    CashItemInput sale;
    sale.item_type = ITEM_SALE;
    sale.counterparty_name = "Клиент АД";
    sale.document_date = "2026-11-10";
    sale.due_date = "2026-12-10";
    sale.net_amount_minor = 100000;
    sale.vat_rate_id = VAT_20;
    database.add_cash_item(sale);
    // Taken before the upgrade, as the figure that must not change.
    const Minor balance_before = database.total_balance();

    // Upgrades the file in place, with the account, the adjustment and the sale already in it.
    database.initialize();

    EXPECT_EQ(database.connect()->execAndGet("PRAGMA user_version").getInt(), SCHEMA_VERSION);
    EXPECT_TRUE(database.list_recurring().empty());
    // What the old file did not know starts out empty: no IBAN on the account, and no statement
    // lines in its history.
    EXPECT_EQ(database.list_accounts().at(0).iban, std::nullopt);
    EXPECT_TRUE(database.statement_history(bank).line_keys.empty());
    EXPECT_EQ(database.total_balance(), balance_before);
    const std::vector<CashItemView> items_after = database.list_cash_items();
    ASSERT_EQ(items_after.size(), 1u);
    EXPECT_EQ(items_after[0].remaining_minor, 120000);
    const std::vector<ForecastDay> days = database.forecast("2026-12-01", "2026-12-31");
    // The sale is due on 10 December, inside the window, so its 120000 with VAT is added to the
    // 500000 in the bank.
    EXPECT_EQ(days.back().projected_balance_minor, 500000 + 120000);
}

}  // namespace
}  // namespace krestal
