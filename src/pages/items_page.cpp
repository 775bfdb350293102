#include "pages/items_page.h"

#include "utils/codes.h"

namespace krestal {
namespace {

struct Heading {
    std::string title;
    std::string subtitle;
};

Heading heading_for(int item_type) {
    switch (item_type) {
        case ITEM_PURCHASE:
            return {"Покупки", "Документи и очаквани плащания към доставчици"};
        case ITEM_SALE:
            return {"Продажби", "Документи и очаквани постъпления от клиенти"};
        default:
            return {"Други разходи",
                    "Данъци, осигуровки, заеми и други нетърговски изходящи потоци"};
    }
}

}  // namespace

ItemsPage::ItemsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                     PageHost& app, int item_type)
    : BasePage(interp, parent, database, app), item_type_(item_type) {
    const Heading heading = heading_for(item_type);
    title_block(heading.title, heading.subtitle);
}

}  // namespace krestal
