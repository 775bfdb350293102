#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/modal_dialog.h"
#include "tk/var.h"

namespace krestal {

// A category of cash items: add one, or edit the one given.
class CategoryDialog : public ModalDialog {
  public:
    CategoryDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                   std::optional<Category> existing = std::nullopt);

    const std::optional<Category>& existing() const { return existing_; }
    tk::Var& name() { return name_; }
    // The selected label of the item type.
    tk::Var& item_type() { return item_type_; }

    // Widget paths.
    std::string body() const { return path() + ".body"; }
    std::string type_combo() const { return body() + ".type"; }
    std::string save_button() const { return body() + ".buttons.save"; }
    std::string cancel_button() const { return body() + ".buttons.cancel"; }

    // Handler of "Запази".
    void _save();

  private:
    void build();

    const Database& database;
    std::optional<Category> existing_;
    tk::Var& name_;
    tk::Var& item_type_;
};

}  // namespace krestal
