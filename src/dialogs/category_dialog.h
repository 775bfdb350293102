#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/master_data_dialog.h"
#include "tk/var.h"

namespace krestal {

// A category of cash items: add one, or edit the one given.
class CategoryDialog : public MasterDataDialog {
  public:
    CategoryDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                   std::optional<Category> existing = std::nullopt);

    const std::optional<Category>& existing() const { return existing_; }
    // The selected label of the item type.
    tk::Var& item_type() { return kind(); }

  private:
    void write() override;

    std::optional<Category> existing_;
};

}  // namespace krestal
