#include "pages/backup_page.h"

namespace krestal {

BackupPage::BackupPage(tk::Interp& interp, const std::string& parent, const Database& database,
                       PageHost& app)
    : BasePage(interp, parent, database, app) {
    title_block("Архивиране и възстановяване",
                "Защитете локалната база и създайте преносимо копие на приложението");
}

}  // namespace krestal
