/*
 * Lists the main window's pages as a constant table and hands it out as a read-only view. A page
 * is constructed only when a caller runs its entry's `make`, so reading the table creates no
 * widgets.
 */
#include "app/page_table.h"

#include "pages/backup_page.h"
#include "pages/cash_operations_page.h"
#include "pages/dashboard_page.h"
#include "pages/items_page.h"
#include "pages/master_data_page.h"
#include "pages/recurring_page.h"
#include "pages/reports_page.h"
#include "pages/settlements_page.h"
#include "utils/codes.h"

namespace krestal {

namespace {

// A page of the given class; its constructor's further arguments are fixed here.
template <class Page, auto... arguments>
std::unique_ptr<BasePage> make_page(tk::Interp& interp, const std::string& host,
                                    const Database& database, PageHost& app) {
    // `make_page<SettlementsPage, true>` passes `true` after the four common arguments. Template
    // arguments leave nothing to capture, so each instance is a plain function that fits
    // `PageFactory`.
    return std::make_unique<Page>(interp, host, database, app, arguments...);
}

// Keep the entries of one group adjacent: the sidebar starts a heading wherever the group differs
// from the entry before.
constexpr PageEntry PAGE_TABLE[] = {
    {"dashboard", "ОБЩ ПРЕГЛЕД", "Обобщение", &make_page<DashboardPage>},
    {"purchases", "ДОКУМЕНТИ И ПАРИ", "Покупки", &make_page<ItemsPage, ITEM_PURCHASE>},
    {"sales", "ДОКУМЕНТИ И ПАРИ", "Продажби", &make_page<ItemsPage, ITEM_SALE>},
    {"expenses", "ДОКУМЕНТИ И ПАРИ", "Други разходи", &make_page<ItemsPage, ITEM_EXPENSE>},
    {"recurring", "ДОКУМЕНТИ И ПАРИ", "Регулярни плащания", &make_page<RecurringPage>},
    {"receipts", "ДОКУМЕНТИ И ПАРИ", "Постъпления", &make_page<SettlementsPage, true>},
    {"payments", "ДОКУМЕНТИ И ПАРИ", "Плащания", &make_page<SettlementsPage, false>},
    {"cash", "АНАЛИЗ И НАСТРОЙКИ", "Сметки и движения", &make_page<CashOperationsPage>},
    {"reports", "АНАЛИЗ И НАСТРОЙКИ", "Справки", &make_page<ReportsPage>},
    {"master", "АНАЛИЗ И НАСТРОЙКИ", "Номенклатури", &make_page<MasterDataPage>},
    {"backup", "АНАЛИЗ И НАСТРОЙКИ", "Архивиране и база", &make_page<BackupPage>},
};

}  // namespace

std::span<const PageEntry> page_table() {
    // The table has static storage, so the span stays valid for the whole run.
    return PAGE_TABLE;
}

}  // namespace krestal
