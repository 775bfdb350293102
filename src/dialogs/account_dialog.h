#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/modal_dialog.h"
#include "tk/var.h"

namespace krestal {

// Bank account or cash desk: add one, or edit the one given. A new account
// takes the base currency in the store, so the currency is not shown.
class AccountDialog : public ModalDialog {
  public:
    AccountDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                  std::optional<AccountView> existing = std::nullopt);

    const std::optional<AccountView>& existing() const { return existing_; }
    tk::Var& name() { return name_; }
    // The selected label of the account type.
    tk::Var& account_type() { return account_type_; }
    tk::Var& iban() { return iban_; }

    // Widget paths.
    std::string body() const { return path() + ".body"; }
    std::string type_combo() const { return body() + ".type"; }
    std::string notes() const { return body() + ".notes"; }
    std::string save_button() const { return body() + ".buttons.save"; }
    std::string cancel_button() const { return body() + ".buttons.cancel"; }

    // Handler of "Запази".
    void _save();

  private:
    void build();

    const Database& database;
    std::optional<AccountView> existing_;
    tk::Var& name_;
    tk::Var& account_type_;
    tk::Var& iban_;
};

}  // namespace krestal
