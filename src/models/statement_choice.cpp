/*
 * Moves the review between a file's statements by position and picks the account each one starts
 * on, a confirmed account going before an IBAN match.
 */
#include "models/statement_choice.h"

#include "models/statement_review.h"

namespace krestal {

bool StatementChoice::choose(std::int64_t index) {
    // In a file without statements even index 0 is refused, and index_ keeps its value.
    if (index < 0 || static_cast<std::size_t>(index) >= file_.statements.size()) return false;
    index_ = static_cast<std::size_t>(index);
    return true;
}

std::optional<Id> StatementChoice::confirmed_account() const {
    auto found = confirmed_accounts_.find(index_);
    if (found == confirmed_accounts_.end()) return std::nullopt;
    return found->second;
}

std::optional<Id> StatementChoice::starting_account(
    const std::vector<AccountView>& accounts) const {
    if (const std::optional<Id> confirmed = confirmed_account()) return confirmed;
    return account_with_iban(accounts, statement().account_iban);
}

}  // namespace krestal
