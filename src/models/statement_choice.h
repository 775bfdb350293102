#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "db/records.h"
#include "statements/statement.h"

namespace krestal {

// The statements of one bank file and the one under review. The user moves
// between them by their place in the file, since two statements may read
// alike; each keeps the account the user confirmed for it, so that coming
// back to a statement asks nothing again.
class StatementChoice {
  public:
    explicit StatementChoice(StatementFile file) : file_(std::move(file)) {}

    const StatementFile& file() const { return file_; }
    bool empty() const { return file_.statements.empty(); }
    std::size_t index() const { return index_; }
    // The statement under review; the file must have one.
    const Statement& statement() const { return file_.statements.at(index_); }

    // Reviews the statement at `index` from now on; an index outside the file
    // changes nothing and gives false.
    bool choose(std::int64_t index);

    // The account the user confirmed for the statement under review.
    std::optional<Id> confirmed_account() const;
    void confirm_account(Id account_id) { confirmed_accounts_[index_] = account_id; }

    // The account the statement under review starts on: the one confirmed for
    // it, else the active account with the statement's IBAN.
    std::optional<Id> starting_account(const std::vector<AccountView>& accounts) const;

  private:
    StatementFile file_;
    std::size_t index_ = 0;
    std::map<std::size_t, Id> confirmed_accounts_;  // by the statement's index
};

}  // namespace krestal
