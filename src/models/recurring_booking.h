#pragma once

#include <string>
#include <string_view>

#include "db/records.h"

namespace krestal {

// A period in words: "всеки месец", "на 2 месеца", "на 3 месеца", "на 6 месеца",
// "всяка година".
std::string period_in_words(int every_months);

// The obligation's description with the month of the occurrence, as an item
// booked for it is named: "Заплати — декември 2026".
std::string description_for_month(std::string_view description, std::string_view occurrence_date);

// The item an occurrence books: the obligation's kind, counterparty, category,
// amounts and notes, the description with the month, the occurrence's date as
// the document date and its due date.
CashItemInput item_for_occurrence(const RecurringView& obligation,
                                  const PendingOccurrence& occurrence);

// What the editor would store for an obligation as it is stored.
RecurringInput input_of(const RecurringView& obligation);

}  // namespace krestal
