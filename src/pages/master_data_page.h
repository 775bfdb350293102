#pragma once

#include <string>

#include "pages/base_page.h"

namespace krestal {

// The master data page: accounts, counterparties, categories and system lists.
class MasterDataPage : public BasePage {
  public:
    MasterDataPage(tk::Interp& interp, const std::string& parent, const Database& database,
                   PageHost& app);
};

}  // namespace krestal
