#pragma once

#include <string>
#include <utility>
#include <vector>

#include "db/database.h"
#include "dialogs/account_choices.h"
#include "dialogs/modal_dialog.h"
#include "tk/var.h"
#include "widgets/date_entry.h"

namespace krestal {

// Books an opening balance (opening) or a correction on one account.
class AdjustmentDialog : public ModalDialog {
  public:
    using AccountMap = AccountChoices;

    AdjustmentDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                     bool opening = false);

    bool opening() const { return opening_; }
    // "{name} ({currency_code})" to account id, in the store's list order.
    const AccountMap& account_map() const { return account_map_; }

    // The form's texts.
    tk::Var& account() { return account_; }
    DateEntry& tx_date() { return *tx_date_; }
    tk::Var& direction() { return direction_; }
    tk::Var& amount() { return amount_; }
    tk::Var& description() { return description_; }

    // Widget paths.
    std::string body() const { return path() + ".body"; }
    std::string account_combo() const { return body() + ".account"; }
    std::string direction_combo() const { return body() + ".direction"; }
    std::string save_button() const { return body() + ".buttons.save"; }
    std::string cancel_button() const { return body() + ".buttons.cancel"; }

    // Handler of "Запиши".
    void _save();

  private:
    void build();
    AdjustmentRequest checked_request();

    const Database& database;
    bool opening_;
    AccountMap account_map_;
    tk::Var& account_;
    tk::Var& direction_;
    tk::Var& amount_;
    tk::Var& description_;
    DateEntry* tx_date_ = nullptr;
};

}  // namespace krestal
