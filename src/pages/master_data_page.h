#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/base_page.h"
#include "utils/column_spec.h"
#include "widgets/tree_rows.h"

namespace krestal {

// The master data page: accounts with their balances, counterparties and
// categories, each added and edited through its editor, and the read-only
// system lists (VAT rates and payment methods), in four tabs.
class MasterDataPage : public BasePage {
  public:
    MasterDataPage(tk::Interp& interp, const std::string& parent, const Database& database,
                   PageHost& app);

    // Reloads the four tables; the notebook stays on its tab.
    void refresh() override;

    // Brings the accounts tab forward: where a new database starts.
    void show_accounts_tab();

    // Open the editor for a new record (absent) or for the one given.
    void _account_dialog(std::optional<AccountView> record);
    void _counterparty_dialog(std::optional<Counterparty> record);
    void _category_dialog(std::optional<Category> record);

    // Open the editor for the selected row of their tab.
    void _edit_account();
    void _edit_counterparty();
    void _edit_category();

    // For inspection (tests, screenshots).
    const std::string& notebook() const { return notebook_; }
    const std::string& accounts_tree() const { return accounts_tree_; }
    const std::string& counterparties_tree() const { return counterparties_tree_; }
    const std::string& categories_tree() const { return categories_tree_; }
    const std::string& system_tree() const { return system_tree_; }

  private:
    // The record whose id names the table's selected row; absent when no row
    // is selected.
    template <class Record>
    static std::optional<Record> _selected(TreeRows& table, const std::map<Id, Record>& records);

    // A padded frame added to the notebook as a tab with this text.
    std::string add_tab(const std::string& name, const std::string& text);
    void _tab_toolbar(const std::string& tab, std::function<void()> add,
                      std::function<void()> edit);
    // An editable tab's table: a double click edits its selected row.
    std::string editable_tree(const std::string& tab, const std::vector<ColumnSpec>& columns,
                              std::function<void()> edit);

    void _build_accounts();
    void _build_counterparties();
    void _build_categories();
    void _build_system();

    void _refresh_accounts();
    void _refresh_counterparties();
    void _refresh_categories();
    void _refresh_system();

    std::string notebook_;
    std::string accounts_tree_;
    std::string counterparties_tree_;
    std::string categories_tree_;
    std::string system_tree_;
    std::unique_ptr<TreeRows> accounts_rows_;
    std::unique_ptr<TreeRows> counterparties_rows_;
    std::unique_ptr<TreeRows> categories_rows_;
    std::unique_ptr<TreeRows> system_rows_;

    // The records last listed, by id: what an editor is handed for a selected row.
    std::map<Id, AccountView> accounts_;
    std::map<Id, Counterparty> counterparties_;
    std::map<Id, Category> categories_;
};

}  // namespace krestal
