#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/database.h"
#include "dialogs/modal_dialog.h"
#include "tk/var.h"

namespace krestal {

// The first dialog of a new database: stores the chosen base currency. It
// cannot be dismissed without a choice.
class CurrencySetupDialog : public ModalDialog {
  public:
    // `logo_image` names a Tk image shown above the title when it exists.
    CurrencySetupDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                        std::optional<std::string> logo_image = std::nullopt);

    // Display label ("EUR — Евро") to currency code, in the order of list_currencies.
    const std::vector<std::pair<std::string, std::string>>& currency_map() const {
        return currency_map_;
    }
    // The selected label.
    tk::Var& currency() { return currency_; }
    const std::string& combo() const { return combo_; }

    // Handler of the close request: the user is told to choose.
    void _must_choose();
    // Handler of "Продължи".
    void _save();

  private:
    void build_currency_map();
    std::string preselected_label() const;

    const Database& database;
    std::vector<std::pair<std::string, std::string>> currency_map_;
    tk::Var& currency_;
    std::string combo_;
};

}  // namespace krestal
