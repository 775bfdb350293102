#pragma once

#include <string>

#include "pages/base_page.h"

namespace krestal {

// Books money received (incoming) or paid against one or several open items.
class SettlementsPage : public BasePage {
  public:
    SettlementsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                    PageHost& app, bool incoming);

    bool incoming() const { return incoming_; }

  private:
    bool incoming_;
};

}  // namespace krestal
