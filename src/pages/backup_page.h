#pragma once

#include <string>

#include "pages/base_page.h"

namespace krestal {

// The backup and database page.
class BackupPage : public BasePage {
  public:
    BackupPage(tk::Interp& interp, const std::string& parent, const Database& database,
               PageHost& app);
};

}  // namespace krestal
