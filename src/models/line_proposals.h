#pragma once

#include <cstddef>
#include <optional>

#include "models/settlement_selection.h"
#include "models/statement_review.h"

// What the user may propose for one line of a statement review in place of
// what the matching found: the documents the line settles, a correction of
// the account, a transfer with another of our accounts, or no booking.

namespace krestal {

// The documents the user may tick for line `index`: the open items of the
// line's direction, oldest due first, those of the line's proposal ticked at
// their proposed amounts (never above what remains of them now).
SettlementSelection line_documents(const StatementReview& review, std::size_t index);

// Each proposal keeps the counterparty the line's own proposal found.

// Settles the ticked documents with line `index`, in the list's order. Throws
// ValidationError unless at least one is ticked and together they settle
// exactly the line's amount; StateError when their sum does not fit.
LineProposal documents_proposal(const StatementReview& review, std::size_t index,
                                const SettlementSelection& documents);
LineProposal correction_proposal(const ReviewLine& line);
// Throws ValidationError without the other account.
LineProposal transfer_proposal(const ReviewLine& line, std::optional<Id> other_account_id);
LineProposal skip_proposal(const ReviewLine& line);

}  // namespace krestal
