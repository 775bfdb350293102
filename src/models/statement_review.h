#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/database.h"
#include "statements/statement.h"
#include "statements/statement_matching.h"

namespace krestal {

// Where a line of the statement stands.
enum class ReviewState {
    fresh,      // "Ново": not in the books; proposed or skipped
    imported,   // "Вече внесено": booked now or by an earlier import
    unmatched,  // "Без съвпадение": nothing proposed yet
    refused,    // "Отказано": the store refused it (`message` says why)
};

struct ReviewLine {
    StatementLine line;
    std::string key;
    LineProposal proposal;
    ReviewState state = ReviewState::unmatched;
    bool ticked = false;
    std::string message;
    bool foreign_currency = false;  // never booked on this account
};

// One statement of one account on its way into the books: each line with
// what is proposed for it, the user's changes and ticks, and the booking.
class StatementReview {
  public:
    // Matches the lines against the books. Throws ValidationError when the
    // statement is in another currency than the account.
    StatementReview(const Database& database, Statement statement, Id account_id);

    const Statement& statement() const { return statement_; }
    Id account_id() const { return account_.id; }
    const AccountView& account() const { return account_; }
    const std::vector<ReviewLine>& lines() const { return lines_; }
    // The open items a line of this direction may settle, oldest due first.
    std::vector<const CashItemView*> open_items(bool incoming) const;
    const CashItemView* open_item(Id id) const;
    const std::vector<AccountView>& other_accounts() const { return other_accounts_; }

    // Whether the statement names another account than the chosen one: its
    // IBAN is another account's, or not the chosen account's own, or it
    // names its account by something that is no IBAN. Until the user
    // confirms the choice, no line is ticked and none can be.
    bool names_another_account() const { return names_another_account_; }
    bool account_confirmed() const { return account_confirmed_; }
    // The user books the statement on the chosen account all the same: every
    // line that can be booked is ticked as proposed.
    void confirm_account();
    // The account the statement's IBAN names, when it is not the chosen one.
    std::optional<AccountView> named_account() const { return named_account_; }

    // Ticks a line that can be booked, or unticks it; false when it cannot be.
    bool toggle(std::size_t index);
    // The user's own choice for a line; a bookable one is ticked, a skipped one not.
    void set_proposal(std::size_t index, LineProposal proposal);
    std::size_t ticked_count() const;
    // What the ticked lines bring in all: money in less money out. Throws
    // StateError when the sum does not fit.
    Minor ticked_total() const;

    // Books every ticked line, each in a transaction of its own; a refused
    // line keeps the store's message and the others go on. Returns how many
    // were booked.
    std::size_t book_ticked();
    // How many lines the store refused; a line in another currency than the
    // account's is never offered to it, so it is not counted.
    std::size_t refused_count() const;

    // The statement's closing balance against the account's balance on the
    // statement's last day, in a sentence; empty when the file gives none. A
    // balance in another currency than the account's is said to be one and
    // not compared.
    std::string balance_comparison() const;
    // The statement's opening balance against the account's balance before
    // the statement's first day, when they differ; empty otherwise.
    std::string opening_comparison() const;
    // Whether the statement adds up, known before anything is booked: its
    // opening balance and its lines in the account's currency make its
    // closing balance. A sentence with both sums when they do not; empty when
    // they do, or when the file gives no opening or no closing balance in
    // the account's currency.
    std::string closing_mismatch() const;

    // What the user reads in the table.
    std::string proposal_label(const LineProposal& proposal) const;
    static std::string_view state_label(ReviewState state);
    // Why the line stands as it does: the store's refusal, that it is in the
    // books already, or why its proposal was made.
    static std::string reason(const ReviewLine& line);
    // The name the books give the counterparty of the line's proposal, among
    // the open items of the line's direction; empty when none is known.
    std::string counterparty_in_books(const ReviewLine& line) const;

    // The booking of a line as the store takes it.
    StatementBooking booking_of(const ReviewLine& line) const;

  private:
    // The accounts are read once, for the statement's account and the transfers.
    StatementReview(const Database& database, Statement statement, Id account_id,
                    const std::vector<AccountView>& accounts);
    bool bookable(const ReviewLine& line) const;

    const Database& database_;
    Statement statement_;
    AccountView account_;
    std::vector<AccountView> other_accounts_;
    StatementMatcher matcher_;  // its book holds the open items, oldest due first
    std::unordered_map<Id, std::size_t> item_index_;
    std::optional<Id> method_id_;
    std::optional<AccountView> named_account_;
    bool names_another_account_ = false;
    bool account_confirmed_ = true;
    std::vector<ReviewLine> lines_;
};

// The statement's balances as the window shows them: its opening and closing
// balances in `currency` ("—" when the file gives none), then those in other
// currencies, named as such and not compared. Without a currency, the first
// opening and closing ones, each in its own.
std::string statement_balances_text(const Statement& statement, std::string_view currency);

// Bank lines are paid by bank transfer, the first payment method the store
// seeds: a new file and a reset database number the seeded methods from 1 in
// their order, and the interface cannot change them. Absent when no such
// method is listed.
inline constexpr Id BANK_TRANSFER_METHOD_ID = 1;
std::optional<Id> bank_transfer_method(const std::vector<PaymentMethod>& methods);

// The active account that has this IBAN, if any.
std::optional<Id> account_with_iban(const std::vector<AccountView>& accounts,
                                    std::string_view iban);

}  // namespace krestal
