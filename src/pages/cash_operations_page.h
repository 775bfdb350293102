#pragma once

#include <memory>
#include <string>

#include "pages/base_page.h"
#include "widgets/tree_rows.h"

namespace krestal {

// The history of every cash transaction on every account, newest first, and
// where opening balances, corrections and internal transfers are entered.
class CashOperationsPage : public BasePage {
  public:
    CashOperationsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                       PageHost& app);

    // Reloads the movements table.
    void refresh() override;

    // Books an opening balance (opening) or a correction, once an account exists.
    void _adjust(bool opening);
    // Books an internal transfer, once two accounts exist.
    void _transfer();
    // Reads a bank statement file and opens it for review.
    void _import_statement();

    // For inspection (tests, screenshots).
    const std::string& tree() const { return tree_; }
    const std::string& toolbar() const { return toolbar_; }

  private:
    void build_toolbar();
    void build_table();

    std::string toolbar_;
    std::string tree_;
    std::unique_ptr<TreeRows> rows_;
};

}  // namespace krestal
