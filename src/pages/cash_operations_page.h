#pragma once

#include <string>

#include "pages/base_page.h"

namespace krestal {

// The accounts and movements page.
class CashOperationsPage : public BasePage {
  public:
    CashOperationsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                       PageHost& app);
};

}  // namespace krestal
