#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pages/base_page.h"
#include "tk/var.h"
#include "widgets/tree_rows.h"

namespace krestal {

// The list of the cash items of one type (purchases, sales or other expenses),
// where they are searched, added, edited and cancelled.
class ItemsPage : public BasePage {
  public:
    ItemsPage(tk::Interp& interp, const std::string& parent, const Database& database,
              PageHost& app, ItemType item_type);

    void refresh() override;
    bool is_items_page() const override { return true; }
    void _add() override;
    void _edit();
    void _cancel();

    // The id of the selected row, absent when none is selected.
    std::optional<Id> selected_id();

    ItemType item_type() const { return item_type_; }

    // For inspection (tests, screenshots).
    const std::string& tree() const { return tree_; }
    const std::string& search_entry() const { return search_entry_; }
    tk::Var& search() { return *search_; }
    std::string count_text() const { return count_->get(); }

  private:
    void build_toolbar();
    void build_table();

    ItemType item_type_;
    std::unique_ptr<tk::Var> search_;
    std::unique_ptr<tk::Var> count_;
    std::string search_entry_;
    std::string tree_;
    std::unique_ptr<TreeRows> rows_;
};

}  // namespace krestal
