/*
 * Converts between a statement line's proposal and the choices a user makes for it. line_documents
 * turns the proposal into a selection that can be edited, and documents_proposal turns the edited
 * selection back into a proposal after checking its sum. The other functions build proposals that
 * carry no documents. None of them changes the review; each returns a new value for the caller to
 * use.
 */
#include "models/line_proposals.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "utils/errors.h"
#include "utils/money.h"

namespace krestal {

namespace {

LineProposal chosen_by_user(const ReviewLine& line, ProposalKind kind, const char* reason) {
    LineProposal proposal;
    proposal.kind = kind;
    proposal.counterparty_id = line.proposal.counterparty_id;
    proposal.reason = reason;
    return proposal;
}

}  // namespace

SettlementSelection line_documents(const StatementReview& review, std::size_t index) {
    const ReviewLine& line = review.lines().at(index);
    std::vector<CashItemView> items;
    for (const CashItemView* item : review.open_items(line.line.credit)) items.push_back(*item);
    SettlementSelection documents(line.line.credit);
    // The items must be loaded before the loop below, which looks each one up by id.
    documents.reload(std::move(items));
    for (const auto& [id, amount] : line.proposal.allocations) {
        // A proposed document that is no longer among the open items is left out.
        if (const CashItemView* item = documents.item(id)) {
            // With 50000 minor units proposed and 30000 remaining, the amount set is 30000; the
            // selection may then sum to less than the line.
            documents.set_amount(id, minor_to_decimal(std::min(amount, item->remaining_minor)));
        }
    }
    return documents;
}

LineProposal documents_proposal(const StatementReview& review, std::size_t index,
                                const SettlementSelection& documents) {
    const ReviewLine& line = review.lines().at(index);
    LineProposal proposal =
        chosen_by_user(line, ProposalKind::settlement, "Документи, избрани от потребителя.");
    Minor total = 0;
    for (const CashItemView& item : documents.items()) {
        if (!documents.is_ticked(item.id)) continue;
        const Minor amount = documents.amount_of(item);
        proposal.allocations.emplace_back(item.id, amount);
        add_to(total, amount);
        // The line's own counterparty wins; without one, it is taken from the ticked documents in
        // list order.
        if (!proposal.counterparty_id) proposal.counterparty_id = item.counterparty_id;
    }
    // Tested before the sum, so that ticking nothing gets its own message instead of a mismatch
    // with zero.
    if (proposal.allocations.empty()) throw ValidationError("Отметнете поне един документ.");
    // The match is exact in minor units: for a line of 10000, documents of 6000 and 4000 pass,
    // while 6000 and 3000 throw.
    if (total != line.line.amount_minor) {
        const std::string& currency = review.account().currency_code;
        throw ValidationError("Сумата по избраните документи (" + format_money(total, currency) +
                              ") трябва да е равна на сумата на реда (" +
                              format_money(line.line.amount_minor, currency) +
                              "). Използвайте „Разпредели сумата на реда“.");
    }
    return proposal;
}

LineProposal correction_proposal(const ReviewLine& line) {
    return chosen_by_user(line, ProposalKind::correction, "Корекция, избрана от потребителя.");
}

LineProposal transfer_proposal(const ReviewLine& line, std::optional<Id> other_account_id) {
    if (!other_account_id) throw ValidationError("Изберете другата сметка на трансфера.");
    LineProposal proposal =
        chosen_by_user(line, ProposalKind::transfer, "Трансфер, избран от потребителя.");
    // Dereferencing is valid here because the empty case has thrown above.
    proposal.other_account_id = *other_account_id;
    return proposal;
}

LineProposal skip_proposal(const ReviewLine& line) {
    return chosen_by_user(line, ProposalKind::skip, "Пропуснат от потребителя.");
}

}  // namespace krestal
