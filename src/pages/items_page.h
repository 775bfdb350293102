#pragma once

#include <string>

#include "pages/base_page.h"

namespace krestal {

// The list of the cash items of one type (purchases, sales or other expenses).
class ItemsPage : public BasePage {
  public:
    ItemsPage(tk::Interp& interp, const std::string& parent, const Database& database,
              PageHost& app, int item_type);

    bool is_items_page() const override { return true; }
    void _add() override {}

    int item_type() const { return item_type_; }

  private:
    int item_type_;
};

}  // namespace krestal
