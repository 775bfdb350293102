#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/modal_dialog.h"

namespace krestal {

// Books an opening balance (opening) or a correction on one account.
class AdjustmentDialog : public ModalDialog {
  public:
    AdjustmentDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                     bool opening = false);
};

}  // namespace krestal
