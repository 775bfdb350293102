#include "pages/settlements_page.h"

namespace krestal {

SettlementsPage::SettlementsPage(tk::Interp& interp, const std::string& parent,
                                 const Database& database, PageHost& app, bool incoming)
    : BasePage(interp, parent, database, app), incoming_(incoming) {
    if (incoming) {
        title_block("Въвеждане на постъпления",
                    "Изберете неполучени продажби и въведете получените суми.");
    } else {
        title_block("Въвеждане на плащания",
                    "Изберете неплатени покупки и разходи и въведете платените суми.");
    }
}

}  // namespace krestal
