#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "pages/base_page.h"
#include "pages/tree_rows.h"
#include "tk/var.h"
#include "widgets/date_entry.h"

namespace krestal {

// Books money received (incoming) or paid against one or several open items:
// the user ticks items, may lower the amount settled now for any of them, and
// records one settlement with one allocation per ticked item.
class SettlementsPage : public BasePage {
  public:
    SettlementsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                    PageHost& app, bool incoming);

    bool incoming() const { return incoming_; }

    // Reloads the choices and the open items; ticks and amounts stay for the
    // items that are still open.
    void refresh() override;

    // Redraws the table from the held state, without a query.
    void _render_rows();
    // A press of the first mouse button at a pixel of the table, and the same
    // for a row id and a display column ("#1" is the tick column).
    void _click(int x, int y);
    void _click(const std::string& row, const std::string& column);
    // A double click; only the "#7" column (the amount now) opens the prompt.
    void _double_click(int x, int y);
    void _double_click(const std::string& row, const std::string& column);
    void _toggle_all();
    void _settle();

    // For inspection (tests, screenshots).
    const std::string& tree() const { return tree_; }
    const std::string& toggle_button() const { return toggle_button_; }
    const std::string& action_button() const { return action_button_; }
    const std::string& account_combo() const { return account_combo_; }
    const std::string& method_combo() const { return method_combo_; }
    const std::set<Id>& ticked() const { return ticked_; }
    const std::map<Id, Minor>& amounts() const { return amounts_; }
    tk::Var& date_variable() { return date_->variable(); }
    tk::Var& account_variable() { return *account_; }
    tk::Var& method_variable() { return *method_; }
    std::string toggle_text() const;

  private:
    void build_form();
    void build_table();
    void place_buttons(bool below);
    void fit_form(const std::string& card);
    void reload_accounts();
    void reload_methods();
    void reload_items();
    // The row and display column under a pixel of the table.
    std::pair<std::string, std::string> cell_at(int x, int y);
    const CashItemView* open_item(Id id) const;
    const CashItemView* open_item(const std::string& row) const;
    Minor amount_of(const CashItemView& item) const;
    TableRow row_of(const CashItemView& item) const;
    void show_row_state(const CashItemView& item);
    void show_toggle_text();
    bool all_ticked() const;
    // The checks, the question and the booking of `_settle`; a refusal is
    // thrown as a ValidationError for `_settle` to show.
    void book();

    bool incoming_;
    std::set<Id> ticked_;
    std::map<Id, Minor> amounts_;
    // The open items in the data store's order, and each id's place in it.
    std::vector<CashItemView> open_items_;
    std::unordered_map<Id, std::size_t> open_index_;
    std::map<std::string, Id> account_choices_;
    std::map<std::string, Id> method_choices_;

    std::unique_ptr<tk::Var> account_;
    std::unique_ptr<tk::Var> method_;
    std::unique_ptr<tk::Var> toggle_text_;
    std::unique_ptr<DateEntry> date_;
    std::string account_combo_;
    std::string method_combo_;
    std::string toggle_button_;
    std::string action_button_;
    std::string tree_;
    std::unique_ptr<TreeRows> rows_;
    std::int64_t one_row_width_ = 0;  // what the form asks for with one row of controls
    bool buttons_below_ = false;
};

}  // namespace krestal
