#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "models/settlement_selection.h"
#include "pages/base_page.h"
#include "tk/var.h"
#include "widgets/date_entry.h"
#include "widgets/ticked_table.h"

namespace krestal {

// Books money received (incoming) or paid against one or several open items:
// the user ticks items, may lower the amount settled now for any of them, and
// records one settlement with one allocation per ticked item. The choice itself
// is a SettlementSelection; the page shows it and passes the user's acts on.
class SettlementsPage : public BasePage {
  public:
    SettlementsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                    PageHost& app, bool incoming);

    bool incoming() const { return selection_.incoming(); }

    // Reloads the choices and the open items; ticks and amounts stay for the
    // items that are still open.
    void refresh() override;

    // Redraws the table from the held state, without a query.
    void _render_rows();
    // A press of the first mouse button on a row id and a display column
    // ("#1" is the tick column).
    void _click(const std::string& row, const std::string& column);
    // A double click; only the "#7" column (the amount now) opens the prompt.
    void _double_click(const std::string& row, const std::string& column);
    void _toggle_all();
    void _settle();
    // Spreads the sum to distribute over the chosen counterparty's items or
    // the ticked ones, oldest due first.
    void _distribute();

    // For inspection (tests, screenshots).
    const std::string& tree() const { return table_->tree(); }
    const std::string& toggle_button() const { return toggle_button_; }
    const std::string& action_button() const { return action_button_; }
    const std::string& account_combo() const { return account_combo_; }
    const std::string& method_combo() const { return method_combo_; }
    const SettlementSelection& selection() const { return selection_; }
    const std::set<Id>& ticked() const { return selection_.ticked(); }
    const std::map<Id, Minor>& amounts() const { return selection_.amounts(); }
    tk::Var& date_variable() { return date_->variable(); }
    tk::Var& account_variable() { return *account_; }
    tk::Var& method_variable() { return *method_; }
    tk::Var& spread_sum_variable() { return *spread_sum_; }
    tk::Var& spread_counterparty_variable() { return *spread_counterparty_; }
    const std::string& spread_counterparty_combo() const { return spread_counterparty_combo_; }
    std::string toggle_text() const;
    std::string selection_text() const;

  private:
    void build_form();
    void build_table();
    void build_spread_row(const std::string& card);
    void reload_spread_counterparties();
    void keep_toggle_width();
    void place_buttons(bool below);
    void fit_form(const std::string& card);
    // Whether the account choice fell back to the first account.
    bool reload_accounts();
    // Keeps the chosen method unless `to_default` or it is gone.
    void reload_methods(bool to_default);
    // The listed item of a table row, or null.
    const CashItemView* listed_item(const std::string& row) const;
    TickedRow row_of(const CashItemView& item) const;
    void show_row_state(const CashItemView& item);
    void show_toggle_text();
    std::optional<Id> chosen_account() const;
    std::optional<Id> chosen_method() const;
    // The checks, the question and the booking of `_settle`; a refusal is
    // thrown as a ValidationError for `_settle` to show.
    void book();

    SettlementSelection selection_;
    std::map<std::string, Id> account_choices_;
    std::map<std::string, Id> method_choices_;

    std::unique_ptr<tk::Var> account_;
    std::unique_ptr<tk::Var> method_;
    std::unique_ptr<tk::Var> toggle_text_;
    std::unique_ptr<tk::Var> spread_sum_;
    std::unique_ptr<tk::Var> spread_counterparty_;
    std::map<std::string, Id> spread_counterparties_;
    std::string spread_counterparty_combo_;
    std::unique_ptr<DateEntry> date_;
    std::string account_combo_;
    std::string method_combo_;
    std::string toggle_button_;
    std::string selection_label_;
    std::string action_button_;
    std::unique_ptr<TickedTable> table_;
    std::int64_t one_row_width_ = 0;  // what the form asks for with one row of controls
    bool buttons_below_ = false;
};

}  // namespace krestal
