#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/modal_dialog.h"

namespace krestal {

// :optional<Counterparty> existing = std::nullopt:A supplier, client or other recipient: add one,
// or edit the one given.
class CounterpartyDialog : public ModalDialog {
  public:
    CounterpartyDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                       std);
};

}  // namespace krestal
