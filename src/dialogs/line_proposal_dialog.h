#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/modal_dialog.h"
#include "models/settlement_selection.h"
#include "models/statement_review.h"
#include "widgets/ticked_table.h"

namespace krestal {

// What to do with one statement line: settle documents the user ticks (their
// amounts filled oldest due first from the line's sum, or typed), a
// correction, a transfer with another of our accounts, or skip the line.
class LineProposalDialog : public ModalDialog {
  public:
    LineProposalDialog(tk::Interp& interp, const std::string& parent, const StatementReview& review,
                       std::size_t line_index);

    // Shows the dialog; the user's choice, or absent when cancelled.
    std::optional<LineProposal> ask();

    // Handlers, for the tests as for the widgets.
    void _filter();
    void _toggle(const std::string& row);
    void _set_amount(const std::string& row);
    void _distribute();
    void _save();

    tk::Var& kind_variable() { return kind_; }
    tk::Var& search_variable() { return search_; }
    tk::Var& account_variable() { return other_account_; }
    const std::string& tree() const { return table_->tree(); }
    const SettlementSelection& selection() const { return selection_; }
    const std::optional<LineProposal>& answer() const { return answer_; }

  private:
    void build();
    void render();
    void show_total();
    TickedRow row_of(const CashItemView& item) const;
    LineProposal checked_proposal() const;

    const StatementReview& review_;
    const ReviewLine& line_;
    std::size_t line_index_;
    SettlementSelection selection_;
    std::map<std::string, Id> other_accounts_;
    tk::Var& kind_;
    tk::Var& search_;
    tk::Var& other_account_;
    std::string total_label_;
    std::unique_ptr<TickedTable> table_;
    std::optional<LineProposal> answer_;
};

}  // namespace krestal
