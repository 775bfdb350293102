#pragma once

#include <string>

#include "pages/base_page.h"

namespace krestal {

// The reports page.
class ReportsPage : public BasePage {
  public:
    ReportsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                PageHost& app);
};

}  // namespace krestal
