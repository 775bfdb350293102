#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/modal_dialog.h"

namespace krestal {

// :optional<Category> existing = std::nullopt:A category of cash items: add one, or edit the one
// given.
class CategoryDialog : public ModalDialog {
  public:
    CategoryDialog(tk::Interp& interp, const std::string& parent, const Database& database, std);
};

}  // namespace krestal
