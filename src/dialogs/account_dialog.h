#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/master_data_dialog.h"
#include "tk/var.h"

namespace krestal {

// Bank account or cash desk: add one, or edit the one given. A new account
// takes the base currency in the store, so the currency is not shown.
class AccountDialog : public MasterDataDialog {
  public:
    AccountDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                  std::optional<AccountView> existing = std::nullopt);

    const std::optional<AccountView>& existing() const { return existing_; }
    // The selected label of the account type.
    tk::Var& account_type() { return kind(); }
    tk::Var& iban() { return iban_; }

    // Widget paths beside the shared ones.
    std::string notes() const { return body() + ".notes"; }

  private:
    int add_rows(FormGrid& form, int row) override;
    void write() override;

    std::optional<AccountView> existing_;
    tk::Var& iban_;
};

}  // namespace krestal
