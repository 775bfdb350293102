/*
 * Builds a searchable table of the cash items of one type, with buttons that add, edit and cancel
 * them. Loading goes through refresh(): the database returns the ids that match the search text,
 * and an ItemRows source reads the records by id. The handlers that act on an existing item start
 * from the selected row and stop with a message when there is none. After a change they call
 * app.refresh_all() instead of the page's own refresh(), so the reload is not limited to this
 * table.
 */
#include "pages/items_page.h"

#include <vector>

#include "dialogs/item_edit_dialog.h"
#include "dialogs/refusal.h"
#include "pages/item_rows.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/table.h"
#include "widgets/theme.h"
#include "widgets/tree_rows.h"

namespace krestal {
namespace {

using tk::Obj;

struct Heading {
    std::string title;
    std::string subtitle;
};

// Any type other than a purchase or a sale falls to the default, so a newly added type would
// appear here under the heading of other expenses.
Heading heading_for(ItemType item_type) {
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

// Both variables exist before the body runs because build_toolbar() passes their names to Tk. The
// toolbar is packed before the table, which puts it above. The body reads no items; the table
// fills on refresh().
ItemsPage::ItemsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                     PageHost& app, ItemType item_type)
    : BasePage(interp, parent, database, app),
      item_type_(item_type),
      search_(std::make_unique<tk::Var>(interp)),
      count_(std::make_unique<tk::Var>(interp)) {
    const Heading heading = heading_for(item_type);
    const std::string block = title_block(heading.title, heading.subtitle);
    interp.call({"ttk::button", block + ".add", "-text", "Нов запис", "-style", "Accent.TButton",
                 "-command", interp.command_for(block + ".add", [this] { _add(); })});
    interp.call({"pack", block + ".add", "-side", "right"});
    build_toolbar();
    build_table();
}

void ItemsPage::build_toolbar() {
    const std::string bar = path() + ".toolbar";
    interp.call(
        {"ttk::frame", bar, "-style", "Toolbar.TFrame", "-padding", Obj::list({12, 10, 12, 10})});
    interp.call({"pack", bar, "-fill", "x", "-pady", tk::pad(0, 10)});

    interp.call({"ttk::label", bar + ".label", "-text", "Търсене", "-style", "Toolbar.TLabel"});
    interp.call({"pack", bar + ".label", "-side", "left"});
    search_entry_ = bar + ".search";
    // The entry writes into search_, so by the time a key is released refresh() already reads the
    // new text from the variable.
    interp.call({"ttk::entry", search_entry_, "-textvariable", search_->name(), "-width", 30});
    interp.call({"pack", search_entry_, "-side", "left", "-padx", tk::pad(7, 12)});
    // Every key release searches at once: no delay, no minimum length.
    interp.call({"bind", search_entry_, "<KeyRelease>",
                 interp.command_for(search_entry_, [this] { refresh(); })});
    interp.call({"ttk::button", bar + ".edit", "-text", "Редактирай", "-style", "Secondary.TButton",
                 "-command", interp.command_for(bar + ".edit", [this] { _edit(); })});
    interp.call({"pack", bar + ".edit", "-side", "left"});
    interp.call({"ttk::button", bar + ".cancel", "-text", "Анулирай", "-style", "Danger.TButton",
                 "-command", interp.command_for(bar + ".cancel", [this] { _cancel(); })});
    interp.call({"pack", bar + ".cancel", "-side", "left", "-padx", tk::pad(7, 0)});

    // Widgets packed to the right line up from the edge inwards: this button takes the edge and
    // the count stands to its left.
    interp.call({"ttk::button", bar + ".refresh", "-text", "Обнови", "-command",
                 interp.command_for(bar + ".refresh", [this] { refresh(); })});
    interp.call({"pack", bar + ".refresh", "-side", "right"});
    interp.call({"ttk::label", bar + ".count", "-textvariable", count_->name(), "-style",
                 "Toolbar.TLabel", "-foreground", color("muted")});
    interp.call({"pack", bar + ".count", "-side", "right", "-padx", 12});
}

void ItemsPage::build_table() {
    // The order must match the cells of item_row(), which are placed by position; ItemRows also
    // overwrites cells 1 and 5 to 8 by index. The keys matter too: "name" and "category" are among
    // those that stretch, and "number" may be narrowed as a last resort.
    tree_ = make_tree(interp, path(),
                      {
                          {"issued", "Дата", 92, "center"},
                          {"number", "№/референция", 115, "w"},
                          {"name", "Контрагент/описание", 205, "w"},
                          {"category", "Категория", 155, "w"},
                          {"due", "Падеж", 92, "center"},
                          {"total", "Общо", 115, "e"},
                          {"paid", "Платено", 115, "e"},
                          {"remaining", "Остатък", 115, "e"},
                          {"status", "Статус", 125, "center"},
                      });
    rows_ = std::make_unique<TreeRows>(interp, tree_);
    on_row_activate(interp, tree_, [this] { _edit(); });
}

void ItemsPage::refresh() {
    ListedItems listed = database.list_cash_item_ids(item_type_, search_->get());
    // Taken before listed is moved into ItemRows, after which its ids can no longer be counted.
    const std::size_t count = listed.ids.size();
    rows_->show(std::make_unique<ItemRows>(database, std::move(listed), currency));
    // The selection does not survive a reload.
    rows_->clear_selection();
    count_->set(std::to_string(count) + " записа");
}

std::optional<Id> ItemsPage::selected_id() {
    return rows_->selected_id();
}

void ItemsPage::_add() {
    ItemEditDialog dialog(interp, path(), database, item_type_);
    // When show() returns false nothing is reloaded, so the table keeps its selection.
    if (dialog.show()) app.refresh_all();
}

// Runs from the button and from a double click or Enter in the table, so it checks the selection
// itself.
void ItemsPage::_edit() {
    const std::optional<Id> id = selected_id();
    if (!id) return ask_for_selection("Изберете ред за редактиране.");
    ItemEditDialog dialog(interp, path(), database, item_type_, *id);
    if (dialog.show()) app.refresh_all();
}

void ItemsPage::_cancel() {
    // The id is copied before the question opens, so the item cancelled is the one that was asked
    // about, whatever is selected by then.
    const std::optional<Id> id = selected_id();
    if (!id) return ask_for_selection("Изберете ред за анулиране.");
    std::string question = "Да бъде ли анулиран избраният запис?";
    // An item of a recurring obligation gives its month back.
    if (const std::optional<OccurrenceOfItem> occurrence = database.occurrence_of_item(*id)) {
        question += "\n\nЗаписът е създаден от регулярното плащане „" + occurrence->description +
                    "“ за " + occurrence->occurrence_date +
                    ". След анулирането плащането отново ще се очаква: в „Предстоящи и "
                    "пропуснати“ и в прогнозата.";
    }
    if (!tk::prompts().ask_yes_no(path(), "Анулиране", question)) return;
    // A refused cancellation skips the reload and leaves the rows and the selection as they were.
    if (unless_refused(path(), "Записът не може да бъде анулиран",
                       [&] { database.cancel_cash_item(*id); })) {
        app.refresh_all();
    }
}

}  // namespace krestal
