#include "pages/master_data_page.h"

namespace krestal {

MasterDataPage::MasterDataPage(tk::Interp& interp, const std::string& parent,
                               const Database& database, PageHost& app)
    : BasePage(interp, parent, database, app) {
    title_block("Номенклатури", "Сметки и каси, контрагенти, категории и системни списъци");
}

}  // namespace krestal
