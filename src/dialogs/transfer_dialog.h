/*
 * A modal form for a transfer between two accounts, driven either by its widgets or through its
 * accessors. The accessors hand out the same variables the widgets are bound to, so setting a text
 * and calling _save takes the same path as typing and pressing the button. The constructor builds
 * the whole form before it returns.
 */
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

// Moves an amount from one account to another.
class TransferDialog : public ModalDialog {
  public:
    using AccountMap = AccountChoices;

    TransferDialog(tk::Interp& interp, const std::string& parent, const Database& database);

    // "{name} ({currency_code})" to account id, in the store's list order.
    const AccountMap& account_map() const { return account_map_; }

    // The form's texts.
    tk::Var& source() { return source_; }
    tk::Var& destination() { return destination_; }
    DateEntry& tx_date() { return *tx_date_; }
    tk::Var& amount() { return amount_; }
    tk::Var& description() { return description_; }

    // Widget paths.
    std::string body() const { return path() + ".body"; }
    std::string source_combo() const { return body() + ".source"; }
    std::string destination_combo() const { return body() + ".destination"; }
    std::string save_button() const { return body() + ".buttons.save"; }
    std::string cancel_button() const { return body() + ".buttons.cancel"; }

    // Handler of "Прехвърли".
    void _save();

  private:
    void build();
    TransferRequest checked_request();

    // Held by reference, so it must outlive the dialog.
    const Database& database;
    // Must stay declared before source_ and destination_: their starting texts are computed from
    // it during construction.
    AccountMap account_map_;
    tk::Var& source_;
    tk::Var& destination_;
    tk::Var& amount_;
    tk::Var& description_;
    // Null until build sets it.
    DateEntry* tx_date_ = nullptr;
};

}  // namespace krestal
