#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/modal_dialog.h"

namespace krestal {

// :optional<AccountView> existing = std::nullopt:Bank account or cash desk: add one, or edit the
// one given.
class AccountDialog : public ModalDialog {
  public:
    AccountDialog(tk::Interp& interp, const std::string& parent, const Database& database, std);
};

}  // namespace krestal
