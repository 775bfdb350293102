#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/records.h"
#include "db/statement_records.h"
#include "statements/statement.h"

namespace krestal {

// What the program proposes to do with a statement line.
enum class ProposalKind {
    settlement,  // settle the open items in `allocations`
    correction,  // a correction of the account by the line's amount
    transfer,    // a transfer with our account `other_account_id`
    existing,    // the movement `existing_transaction_id` is this line already
    skip,        // leave the line out of the books
    none,        // nothing found; the user decides
};

struct LineProposal {
    ProposalKind kind = ProposalKind::none;
    std::vector<std::pair<Id, Minor>> allocations;  // (item id, amount), in booking order
    std::optional<Id> counterparty_id;
    Id other_account_id = 0;
    Id existing_transaction_id = 0;
    std::string reason;  // why, in a sentence the user reads
};

// What the lines of one account's statement are matched against.
struct MatchBook {
    Id account_id = 0;
    std::vector<CashItemView> open_items;  // both directions
    std::vector<Counterparty> counterparties;
    std::vector<AccountView> accounts;
    StatementHistory history;  // with the account's unlinked movements of the period
};

// Proposes what each line of a statement settles, the surest kind of match
// first over all the lines: the documents a line names with their exact sum
// (those of the line's own counterparty before any other's), then a named
// document of the line's counterparty with its others, then a movement
// already in the books of the line's own party, day and sum, then the
// counterparty's document of the same sum, then its documents oldest first,
// then a movement of no known party of the same day and sum, then a transfer
// with another of our accounts. What one line takes — an item's remaining
// amount, an existing movement — is no longer offered to the others; since
// each kind of match goes over every line before the next kind, and the
// lines go in an order of their own (by day, larger sums first), a line's
// place in the file does not decide what it gets.
class StatementMatcher {
  public:
    explicit StatementMatcher(MatchBook book);

    // One proposal per line; a line whose `wanted` is false gets none.
    std::vector<LineProposal> propose_all(const std::vector<StatementLine>& lines,
                                          const std::vector<bool>& wanted);

    // The counterparty the line names by IBAN or by name, if any.
    // A reversal's party is looked for on both sides of it.
    std::optional<Id> counterparty_of(const StatementLine& line) const;
    const MatchBook& book() const { return book_; }

  private:
    std::optional<Id> counterparty_named(const std::string& iban, const std::string& name) const;
    std::optional<LineProposal> by_own_named_total(const StatementLine& line,
                                                   std::optional<Id> counterparty);
    std::optional<LineProposal> by_named_total(const StatementLine& line,
                                               std::optional<Id> counterparty);
    std::optional<LineProposal> by_named_of_counterparty(const StatementLine& line,
                                                         std::optional<Id> counterparty);
    std::optional<LineProposal> by_counterparty_sum(const StatementLine& line,
                                                    std::optional<Id> counterparty);
    std::optional<LineProposal> by_counterparty_oldest(const StatementLine& line,
                                                       std::optional<Id> counterparty);
    std::optional<LineProposal> by_own_account(const StatementLine& line) const;
    std::map<std::string, std::vector<std::size_t>> waiting_by_key(
        const std::vector<StatementLine>& lines, const std::vector<std::size_t>& order,
        const std::vector<std::optional<LineProposal>>& proposals) const;
    LineProposal take_movement(std::size_t movement, std::optional<Id> counterparty);
    void link_own_movements(const std::vector<StatementLine>& lines,
                            const std::vector<std::size_t>& order,
                            const std::vector<std::optional<Id>>& counterparties,
                            std::vector<std::optional<LineProposal>>& proposals);
    void link_anyones_movements(const std::vector<StatementLine>& lines,
                                const std::vector<std::size_t>& order,
                                const std::vector<std::optional<Id>>& counterparties,
                                std::vector<std::optional<LineProposal>>& proposals);
    bool may_be_of(const UnlinkedMovement& movement, const std::vector<Id>& parties,
                   std::optional<Id> counterparty) const;
    std::string why_nothing(const StatementLine& line, std::optional<Id> counterparty) const;
    std::vector<Id> counterparties_named_in(std::string_view text) const;
    std::vector<std::size_t> named_items(const StatementLine& line) const;
    std::vector<std::size_t> open_items_of(Id counterparty, bool incoming) const;
    // Takes up to `amount` from the items in order, the last one partly;
    // empty when they cannot take it all.
    std::vector<std::pair<Id, Minor>> take_in_order(const std::vector<std::size_t>& items,
                                                    Minor amount);
    LineProposal settle(std::vector<std::pair<Id, Minor>> allocations,
                        std::optional<Id> counterparty, std::string reason);

    MatchBook book_;
    std::vector<Minor> remaining_;  // per open item, after the lines before
    std::unordered_map<std::string, std::vector<std::size_t>> items_by_number_;
    std::unordered_map<Id, std::vector<std::size_t>> items_by_counterparty_;  // oldest due first
    std::unordered_map<std::string, Id> counterparty_by_iban_;
    std::unordered_map<std::string, Id> counterparty_by_name_;
    // The unlinked movements: whose each is, which are taken, and by date,
    // direction and amount.
    std::vector<std::vector<Id>> movement_parties_;
    std::vector<bool> taken_movements_;
    std::unordered_map<std::string, std::vector<std::size_t>> movements_by_key_;
};

}  // namespace krestal
