#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "dialogs/account_choices.h"
#include "dialogs/modal_dialog.h"
#include "models/statement_choice.h"
#include "models/statement_review.h"
#include "statements/statement.h"
#include "widgets/ticked_table.h"

namespace krestal {

// "Импорт на извлечение": one statement of a file at a time, its account
// (found by the statement's IBAN, else chosen), period and balances, and its
// lines with what each one settles. The user ticks, changes a proposal, and
// books the ticked lines; the statement's closing balance is then compared
// with the account's. A statement whose lines do not make its closing
// balance is said to be so before anything is booked.
class StatementImportWindow : public ModalDialog {
  public:
    StatementImportWindow(tk::Interp& interp, const std::string& parent, const Database& database,
                          StatementFile file, std::optional<Id> account_id = std::nullopt);

    // Whether anything was booked, so the caller reloads the pages.
    bool booked_any() const { return booked_any_; }

    // Handlers, for the tests as for the widgets.
    void _choose_statement();
    void _choose_account();
    void _toggle(const std::string& row);
    void _change_proposal();
    void _book();

    const std::string& tree() const { return table_->tree(); }
    tk::Var& account_variable() { return account_; }
    tk::Var& statement_variable() { return statement_choice_; }
    StatementReview* review() { return review_.get(); }
    std::string result_text() const;
    // What is said of a statement that does not add up; empty when it does.
    std::string mismatch_text() const;
    std::string book_button() const { return path() + ".body.buttons.book"; }

  private:
    void build();
    void fit_to_owner();
    void build_header(const std::string& body);
    void build_table(const std::string& body);
    void build_buttons(const std::string& body);
    const Statement& statement() const { return statements_.statement(); }
    void match();
    void show_statement();
    void show_mismatch();
    void confirm_account_choice();
    // The label of the account with this id among the choices; empty for none.
    std::string account_label(std::optional<Id> account_id) const;
    void render();
    void keep_the_text_before_the_proposal(const std::vector<std::string>& texts);
    TickedRow row_of(std::size_t index) const;
    void show_reason();
    void show_counts();
    std::optional<std::size_t> index_of(const std::string& row) const;

    const Database& database;
    StatementChoice statements_;
    AccountChoices accounts_;
    std::unique_ptr<StatementReview> review_;
    std::unique_ptr<TickedTable> table_;
    tk::Var& statement_choice_;
    tk::Var& account_;
    std::string period_label_;
    std::string mismatch_label_;
    std::string reason_label_;
    std::string count_label_;
    std::string result_label_;
    bool booked_any_ = false;
};

}  // namespace krestal
