#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/modal_dialog.h"

namespace krestal {

// Moves an amount from one account to another.
class TransferDialog : public ModalDialog {
  public:
    TransferDialog(tk::Interp& interp, const std::string& parent, const Database& database);
};

}  // namespace krestal
