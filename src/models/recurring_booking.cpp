/*
 * Turns a stored recurring obligation into the records and texts used around it. An occurrence
 * becomes a cash item whose description gains the Bulgarian month name and the year, and an
 * obligation can be copied back into the form the editor stores. The functions keep no state, and
 * a date text the parser refuses ends the call with its exception.
 */
#include "models/recurring_booking.h"

#include <array>

#include "utils/dates.h"

namespace krestal {

namespace {

constexpr std::array<const char*, 12> MONTHS = {"януари",    "февруари", "март",    "април",
                                                "май",       "юни",      "юли",     "август",
                                                "септември", "октомври", "ноември", "декември"};

}  // namespace

std::string period_in_words(int every_months) {
    if (every_months == 1) return "всеки месец";
    if (every_months == 12) return "всяка година";
    // Periods other than 1 and 12 end here, so 3 gives "на 3 месеца" and 24 is worded in months
    // too, not in years.
    return "на " + std::to_string(every_months) + " месеца";
}

std::string description_for_month(std::string_view description, std::string_view occurrence_date) {
    const std::chrono::year_month_day date = parse_iso_date(occurrence_date);
    // For 2026-12-05 the month is 12, so index 11 picks "декември". A parsed date is a real day,
    // which keeps the index within 0 to 11.
    return std::string(description) + " — " + MONTHS[static_cast<unsigned>(date.month()) - 1] +
           " " + std::to_string(static_cast<int>(date.year()));
}

CashItemInput item_for_occurrence(const RecurringView& obligation,
                                  const PendingOccurrence& occurrence) {
    CashItemInput item;
    item.item_type = obligation.item_type;
    item.counterparty_name = obligation.counterparty_name;
    item.description = description_for_month(obligation.description, occurrence.occurrence_date);
    item.document_date = occurrence.occurrence_date;
    item.net_amount_minor = obligation.net_amount_minor;
    // Only an expense carries its gross amount over; for another type the field stays absent,
    // which is not the same as zero.
    item.gross_amount_minor = obligation.item_type == ITEM_EXPENSE
                                  ? std::optional<Minor>(obligation.gross_amount_minor)
                                  : std::nullopt;
    item.vat_rate_id = obligation.vat_rate_id;
    item.due_date = occurrence.due_date;
    item.category_id = obligation.category_id;
    item.notes = obligation.notes;
    return item;
}

// A field left out here would come back with its default. The net amount and the VAT rate are
// copied, the gross amount is not.
RecurringInput input_of(const RecurringView& obligation) {
    RecurringInput input;
    input.item_type = obligation.item_type;
    input.counterparty_name = obligation.counterparty_name;
    input.description = obligation.description;
    input.category_id = obligation.category_id;
    input.net_amount_minor = obligation.net_amount_minor;
    input.vat_rate_id = obligation.vat_rate_id;
    input.first_date = obligation.first_date;
    input.every_months = obligation.every_months;
    input.due_days = obligation.due_days;
    input.last_date = obligation.last_date;
    input.notes = obligation.notes;
    input.is_active = obligation.is_active;
    return input;
}

}  // namespace krestal
