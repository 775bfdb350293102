#include "pages/reports_page.h"

namespace krestal {

ReportsPage::ReportsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                         PageHost& app)
    : BasePage(interp, parent, database, app) {
    title_block("Справки", "Филтрирани таблици и графики за планирани и реални парични потоци");
}

}  // namespace krestal
