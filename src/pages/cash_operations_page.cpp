#include "pages/cash_operations_page.h"

namespace krestal {

CashOperationsPage::CashOperationsPage(tk::Interp& interp, const std::string& parent,
                                       const Database& database, PageHost& app)
    : BasePage(interp, parent, database, app) {
    title_block("Сметки, каси и движения",
                "Начални салда, корекции, вътрешни трансфери и пълна история");
}

}  // namespace krestal
