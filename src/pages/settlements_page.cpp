/*
 * Lets the user tick open items, lower the amount settled now and book the ticked ones as one
 * settlement. The selection holds the ticks and amounts: handlers change it first and redraw
 * afterwards, one row after a single change or the whole table after a bulk one, because rows are
 * made by reading the selection back. The combo boxes hold display texts, and maps filled on
 * reload turn a chosen text into an id when a sum is distributed or a settlement is booked. The
 * constructor builds the widgets without data, so refresh() has to run before there is something
 * to choose.
 */
#include "pages/settlements_page.h"

#include <optional>
#include <utility>

#include "dialogs/amount_prompt.h"
#include "dialogs/refusal.h"
#include "pages/settlement_rows.h"
#include "tk/dropdown_width.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;
using tk::pad;

// The two texts of one button. keep_toggle_width() measures this pair and show_toggle_text()
// switches between them, so a further text has to be added to the measuring loop too.
constexpr const char* SELECT_ALL = "Избери всички";
constexpr const char* CLEAR_SELECTION = "Изчисти избора";
// Display columns count from the tick column as #1, so due is #2, remaining is #6 and the amount
// settled now is #7. Moving or inserting a column before it in build_table() changes this number.
constexpr const char* AMOUNT_COLUMN = "#7";

constexpr const char* AMOUNT_TITLE = "Частична сума";
constexpr const char* INVALID_AMOUNT_TITLE = "Невалидна сума";
// The distribution's target when no counterparty is chosen.
constexpr const char* SPREAD_OVER_TICKED = "Отметнатите позиции";

}  // namespace

// The counterparty variable starts with the fallback text, so a distribution goes to the ticked
// items until a counterparty is picked. The direction given here is kept by the selection, and
// incoming() reads it back from there.
SettlementsPage::SettlementsPage(tk::Interp& interp, const std::string& parent,
                                 const Database& database, PageHost& app, bool incoming)
    : BasePage(interp, parent, database, app),
      selection_(incoming),
      account_(std::make_unique<tk::Var>(interp)),
      method_(std::make_unique<tk::Var>(interp)),
      spread_sum_(std::make_unique<tk::Var>(interp)),
      spread_counterparty_(std::make_unique<tk::Var>(interp, SPREAD_OVER_TICKED)) {
    if (incoming) {
        title_block("Въвеждане на постъпления",
                    "Изберете неполучени продажби и въведете получените суми.");
    } else {
        title_block("Въвеждане на плащания",
                    "Изберете неплатени покупки и разходи и въведете платените суми.");
    }
    build_form();
    const std::string hint = path() + ".hint";
    interp.call({"ttk::label", hint, "-text",
                 "Щракнете в първата колона за избор. Двоен щрак върху „Сума сега“ позволява "
                 "частично плащане.",
                 "-style", "Subtitle.TLabel"});
    interp.call({"pack", hint, "-anchor", "w", "-pady", pad(0, 8)});
    build_table();
}

// The card is one grid: headings in row 0, fields in row 1, row 2 left free for the buttons of a
// narrow window, and the distribution controls in row 3.
void SettlementsPage::build_form() {
    const std::string card = path() + ".form";
    interp.call({"ttk::frame", card, "-style", "Card.TFrame", "-padding", 14});
    interp.call({"pack", card, "-fill", "x", "-pady", pad(0, 12)});

    const char* headings[] = {"Дата", "Сметка/каса", "Начин"};
    for (int column = 0; column < 3; ++column) {
        const std::string label = card + ".heading" + std::to_string(column);
        interp.call({"ttk::label", label, "-text", headings[column], "-style", "Surface.TLabel"});
        interp.call({"grid", label, "-row", 0, "-column", column, "-sticky", "w"});
    }

    date_ =
        std::make_unique<DateEntry>(interp, card + ".date", "", 12,
                                    std::vector<Obj>{"-style", "Surface.TFrame"}, database.clock());
    interp.call({"grid", date_->path(), "-row", 1, "-column", 0, "-sticky", "w", "-padx",
                 pad(0, 12), "-pady", pad(4, 0)});

    account_combo_ = card + ".account";
    interp.call({"ttk::combobox", account_combo_, "-textvariable", account_->name(), "-state",
                 "readonly", "-width", 28});
    tk::fit_dropdown_to_entries(interp, account_combo_);
    interp.call({"grid", account_combo_, "-row", 1, "-column", 1, "-sticky", "ew", "-padx",
                 pad(0, 12), "-pady", pad(4, 0)});

    method_combo_ = card + ".method";
    interp.call({"ttk::combobox", method_combo_, "-textvariable", method_->name(), "-state",
                 "readonly", "-width", 20});
    tk::fit_dropdown_to_entries(interp, method_combo_);
    interp.call({"grid", method_combo_, "-row", 1, "-column", 2, "-sticky", "ew", "-padx",
                 pad(0, 12), "-pady", pad(4, 0)});

    toggle_button_ = card + ".toggle";
    interp.call({"ttk::button", toggle_button_, "-text", SELECT_ALL, "-style", "Secondary.TButton",
                 "-command", interp.command_for(toggle_button_, [this] { _toggle_all(); })});
    // Needs the button to exist already, since it sets the width on the widget itself.
    keep_toggle_width();

    selection_label_ = card + ".selection";
    interp.call({"ttk::label", selection_label_, "-style", "Surface.TLabel"});

    action_button_ = card + ".action";
    interp.call({"ttk::button", action_button_, "-text",
                 incoming() ? "Запиши постъплението" : "Запиши плащането", "-style",
                 "Accent.TButton", "-command",
                 interp.command_for(action_button_, [this] { _settle(); })});
    // The label and both buttons are created without a place in the grid; this first call gives
    // them one and brings buttons_below_ in line with it.
    place_buttons(false);

    build_spread_row(card);

    // The account column takes the spare width, because its entries carry both a name and a
    // balance.
    interp.call({"grid", "columnconfigure", card, 1, "-weight", 1});
    // The card's path is captured by value: the local string is gone by the time the first resize
    // event arrives.
    interp.call(
        {"bind", card, "<Configure>", interp.command_for(card, [this, card] { fit_form(card); })});
}

// A sum received or paid in one go, spread over the items it settles.
void SettlementsPage::build_spread_row(const std::string& card) {
    // Spans the five columns used by the one-row layout, so the width of these controls is not
    // forced on a single column above.
    const std::string row = card + ".spread";
    interp.call({"ttk::frame", row, "-style", "Surface.TFrame"});
    interp.call({"grid", row, "-row", 3, "-column", 0, "-columnspan", 5, "-sticky", "w", "-pady",
                 pad(10, 0)});
    const std::string sum_label = row + ".sum_label";
    interp.call(
        {"ttk::label", sum_label, "-text", "Сума за разпределяне", "-style", "Surface.TLabel"});
    const std::string sum = row + ".sum";
    interp.call({"ttk::entry", sum, "-textvariable", spread_sum_->name(), "-width", 16});
    const std::string counterparty_label = row + ".counterparty_label";
    interp.call(
        {"ttk::label", counterparty_label, "-text", "Контрагент", "-style", "Surface.TLabel"});
    spread_counterparty_combo_ = row + ".counterparty";
    interp.call({"ttk::combobox", spread_counterparty_combo_, "-textvariable",
                 spread_counterparty_->name(), "-state", "readonly", "-width", 30});
    const std::string button = row + ".distribute";
    interp.call({"ttk::button", button, "-text", "Разпредели", "-style", "Secondary.TButton",
                 "-command", interp.command_for(button, [this] { _distribute(); })});
    interp.call({"pack", sum_label, "-side", "left", "-padx", pad(0, 8)});
    interp.call({"pack", sum, "-side", "left", "-padx", pad(0, 16)});
    interp.call({"pack", counterparty_label, "-side", "left", "-padx", pad(0, 8)});
    interp.call({"pack", spread_counterparty_combo_, "-side", "left", "-padx", pad(0, 12)});
    interp.call({"pack", button, "-side", "left"});
    // Tk reports the main Enter key and the keypad one as different keys, so both are bound to do
    // what the button does.
    for (const char* key : {"<Return>", "<KP_Enter>"}) {
        interp.call({"bind", sum, key, interp.command_for(sum, [this] { _distribute(); })});
    }
}

// Offers the counterparties found among the open items, so it must run after the selection has
// been reloaded. Several items of one counterparty give one entry, as the map ignores a repeated
// name, and the map's order is also the order of the list.
void SettlementsPage::reload_spread_counterparties() {
    spread_counterparties_.clear();
    for (const CashItemView& item : selection_.items()) {
        // An item lacking an id or a name gives no choice here; it can still receive part of a sum
        // by being ticked.
        if (item.counterparty_id && item.counterparty_name) {
            spread_counterparties_.emplace(*item.counterparty_name, *item.counterparty_id);
        }
    }
    std::vector<Obj> labels{SPREAD_OVER_TICKED};
    for (const auto& [name, id] : spread_counterparties_) labels.emplace_back(name);
    interp.call({spread_counterparty_combo_, "configure", "-values", Obj::list(labels)});
    tk::fit_dropdown_to_entries(interp, spread_counterparty_combo_);
    // A chosen counterparty with no open items left would remain in the box as a text with no id
    // behind it, so the choice returns to the ticked items.
    if (!spread_counterparties_.contains(spread_counterparty_->get())) {
        spread_counterparty_->set(SPREAD_OVER_TICKED);
    }
}

// Beside the choices, or on a row of their own under them.
// As wide as the longer of its two texts, so the form does not move when the
// text changes.
void SettlementsPage::keep_toggle_width() {
    // Measured in the font of the button's own style, so the result follows the theme.
    const std::string font = interp.text({"ttk::style", "lookup", "Secondary.TButton", "-font"});
    const std::int64_t zero = interp.call({"font", "measure", font, "0"}).as_int();
    std::int64_t widest = 0;
    for (const char* text : {SELECT_ALL, CLEAR_SELECTION}) {
        widest = std::max(widest, interp.call({"font", "measure", font, text}).as_int());
    }
    // A ttk button's width is given in widths of the character 0, not in pixels, hence the
    // division, rounded up so the longer text is not cut: 100 pixels at 7 per character give 106 /
    // 7 = 15, where plain division would give 14.
    interp.call({toggle_button_, "configure", "-width", (widest + zero - 1) / zero});
}

// Moves the same three widgets between two layouts. Grid keeps the earlier value of an option that
// is left out for a widget it already manages, so spans, stickiness and padding that differ are
// written out in both branches, even where they equal Tk's defaults.
void SettlementsPage::place_buttons(bool below) {
    if (below) {
        interp.call({"grid", selection_label_, "-row", 2, "-column", 0, "-columnspan", 1, "-sticky",
                     "w", "-pady", pad(10, 0)});
        interp.call({"grid", toggle_button_, "-row", 2, "-column", 0, "-columnspan", 2, "-sticky",
                     "e", "-padx", pad(0, 8), "-pady", pad(10, 0)});
        interp.call({"grid", action_button_, "-row", 2, "-column", 2, "-columnspan", 1, "-sticky",
                     "e", "-pady", pad(10, 0)});
    } else {
        interp.call({"grid", selection_label_, "-row", 0, "-column", 3, "-columnspan", 2, "-sticky",
                     "e", "-pady", 0});
        interp.call({"grid", toggle_button_, "-row", 1, "-column", 3, "-columnspan", 1, "-sticky",
                     "", "-padx", pad(0, 8), "-pady", pad(4, 0)});
        interp.call({"grid", action_button_, "-row", 1, "-column", 4, "-columnspan", 1, "-sticky",
                     "", "-pady", pad(4, 0)});
    }
    buttons_below_ = below;
}

// In a narrow window one row cannot hold the form: rather than cutting the
// account's name and balance, the buttons move under the choices.
void SettlementsPage::fit_form(const std::string& card) {
    // The width needed by the one-row layout is measured on the first resize event and then kept.
    // It has to be taken with the buttons in that row, as the stacked layout asks for less and
    // would give a wrong threshold.
    if (one_row_width_ == 0) {
        if (buttons_below_) place_buttons(false);
        // Tk works out requested sizes when idle; without this the card could still report the
        // size from before its widgets were placed.
        interp.update_idletasks();
        one_row_width_ = interp.call({"winfo", "reqwidth", card}).as_int();
    }
    // Compared with the stored width and not with the current request, which changes with the
    // layout and could make the buttons jump back and forth. With 900 stored, a card 899 wide
    // stacks them and one 900 wide does not.
    const bool below = interp.call({"winfo", "width", card}).as_int() < one_row_width_;
    if (below != buttons_below_) place_buttons(below);
}

// The order of these columns is the order of the cells in row_of(); the two have to change
// together. The tick column is given apart and is not among the cells.
void SettlementsPage::build_table() {
    table_ = std::make_unique<TickedTable>(
        interp, path(), TickColumn{"selected", 60},
        std::vector<ColumnSpec>{
            {"due", "Падеж", 92, "center"},
            {"name", "Контрагент/описание", 220, "w"},
            {"number", "№/референция", 120, "w"},
            {"type", "Вид", 95, "w"},
            {"remaining", "Остатък", 125, "e"},
            {"amount", "Сума сега", 125, "e"},
            {"status", "Статус", 125, "center"},
        },
        12, [this](const std::string& row) { _click(row, TICK_COLUMN); });
    // A double click on the amount now, or Enter, asks the row's amount.
    table_->on_cell_open(AMOUNT_COLUMN,
                         [this](const std::string& row) { _double_click(row, AMOUNT_COLUMN); });
}

// ---- reload ----

void SettlementsPage::refresh() {
    // The method goes with the account: a cash payment's "В брой" must not
    // stay behind for the bank account the choice falls back to.
    const bool account_reset = reload_accounts();
    reload_methods(account_reset);
    selection_.reload(database.list_open_items(incoming()));
    // The table makes its rows from the selection: it takes the new list at once.
    _render_rows();
    // Reads the items just loaded, so it comes after the selection's reload.
    reload_spread_counterparties();
}

// Rebuilds the list and the label-to-id map together, so a label in the box can be looked up again
// when booking.
bool SettlementsPage::reload_accounts() {
    std::vector<Obj> labels;
    account_choices_.clear();
    for (const AccountView& account : database.list_accounts()) {
        std::string label =
            account.name + " — " + format_money(account.balance_minor, account.currency_code);
        account_choices_.emplace(label, account.id);
        labels.emplace_back(std::move(label));
    }
    interp.call({account_combo_, "configure", "-values", Obj::list(labels)});
    // The label carries the balance, so any change of it falls back to the first account.
    if (account_choices_.contains(account_->get())) return false;
    // With no accounts the box is emptied, and chosen_account() then finds nothing and gives no
    // id.
    account_->set(labels.empty() ? std::string() : labels.front().str());
    return true;
}

void SettlementsPage::reload_methods(bool to_default) {
    std::vector<Obj> names;
    method_choices_.clear();
    for (const PaymentMethod& method : database.list_payment_methods()) {
        method_choices_.emplace(method.name, method.id);
        names.emplace_back(method.name);
    }
    interp.call({method_combo_, "configure", "-values", Obj::list(names)});
    // The first method in the database's order is the default. Without a reset, the user's choice
    // survives the reload as long as a method of that name is still listed.
    if (to_default || !method_choices_.contains(method_->get())) {
        method_->set(names.empty() ? std::string() : names.front().str());
    }
}

// ---- table ----

void SettlementsPage::_render_rows() {
    // The highlighted row, which has nothing to do with the ticks, stays
    // highlighted while its item is listed.
    table_->show(std::make_unique<SettlementRows>(
        selection_, [this](const CashItemView& item) { return row_of(item); }));
    // A full redraw follows changes that can touch many ticks, so the button's text and the totals
    // are brought up to date here as well.
    show_toggle_text();
}

// Ties a table row to its item through row_id(), which listed_item() later undoes with
// id_of_row(). The tick and the amount come from the selection, the rest from the item, so a
// change has to reach the selection before this is called.
TickedRow SettlementsPage::row_of(const CashItemView& item) const {
    return TickedRow{row_id(item.id),
                     selection_.is_ticked(item.id),
                     {
                         item.due_date,
                         item.display_name,
                         or_dash(item.document_number),
                         std::string(label_for(ITEM_LABELS, item.item_type)),
                         format_money(item.remaining_minor, currency),
                         format_money(selection_.amount_of(item), currency),
                         item.status,
                     },
                     std::string(status_tag(item.status))};
}

// A press or a new amount changes one row: redrawing just that row gives what
// a whole redraw would, without its cost on a long list.
void SettlementsPage::show_row_state(const CashItemView& item) {
    table_->update_row(row_of(item));
    show_toggle_text();
}

// Derives both texts from the selection on each call, so they cannot drift from the ticks. The
// count is written first: when the total throws, nothing has been appended and the label reads as
// the count alone.
void SettlementsPage::show_toggle_text() {
    interp.call({toggle_button_, "configure", "-text",
                 selection_.all_ticked() ? CLEAR_SELECTION : SELECT_ALL});
    std::string shown = "Избрани: " + std::to_string(selection_.ticked().size());
    try {
        shown += ", " + format_money(selection_.ticked_total(), currency);
    } catch (const StateError&) {
        // A sum beyond 64 bits cannot be booked either; the count still helps.
    }
    interp.call({selection_label_, "configure", "-text", shown});
}

// Null covers two cases, a row id that yields no item id and an item that the selection no longer
// holds, so callers need a single check.
const CashItemView* SettlementsPage::listed_item(const std::string& row) const {
    const std::optional<Id> id = id_of_row(row);
    return id ? selection_.item(*id) : nullptr;
}

// Asks the widget for its text instead of working it out again, so the answer is what the user
// sees.
std::string SettlementsPage::toggle_text() const {
    return interp.text({toggle_button_, "cget", "-text"});
}

std::string SettlementsPage::selection_text() const {
    return interp.text({selection_label_, "cget", "-text"});
}

// ---- ticks and amounts ----

void SettlementsPage::_click(const std::string& row, const std::string& column) {
    if (column != TICK_COLUMN) return;
    const CashItemView* item = listed_item(row);
    if (item == nullptr) return;
    // Toggled before the redraw, because the new row is made from the selection's state.
    selection_.toggle(item->id);
    show_row_state(*item);
}

void SettlementsPage::_double_click(const std::string& row, const std::string& column) {
    if (column != AMOUNT_COLUMN) return;
    const CashItemView* item = listed_item(row);
    if (item == nullptr) return;
    // Copied now, so the item can still be recognised after a reload has replaced the one the
    // pointer refers to.
    const Id id = item->id;
    const AmountPrompt prompt{AMOUNT_TITLE,
                              [this, &item] {
                                  return "Въведете сума до " +
                                         format_money(item->remaining_minor, currency) + ":";
                              },
                              INVALID_AMOUNT_TITLE};
    // The entry starts with the amount currently set for the item. The callbacks capture the
    // pointer by reference, so once the item has been looked up again, the prompt's text and the
    // redraw below use the new one.
    const bool taken = ask_amount(path(), prompt, format_money(selection_.amount_of(*item)),
                                  [this, &item, &row, id](const std::string& text) {
                                      // F5 works while the prompt is open, so the held items
                                      // may have been reloaded meanwhile: look the item up again.
                                      item = listed_item(row);
                                      if (item == nullptr || item->id != id) return false;
                                      selection_.set_amount(id, text);
                                      return true;
                                  });
    // A taken amount means the callback has just found the item, so the pointer is not null here.
    if (taken) show_row_state(*item);
}

void SettlementsPage::_toggle_all() {
    selection_.toggle_all();
    _render_rows();
}

// Parsing and distributing come before the redraw, so a sum refused by either leaves the table as
// drawn. Whatever the items cannot absorb is reported and not booked; this step changes amounts in
// the selection and writes nothing to the database.
void SettlementsPage::_distribute() {
    unless_refused(path(), INVALID_AMOUNT_TITLE, [this] {
        const Minor sum = money_to_minor(spread_sum_->get());
        auto chosen = spread_counterparties_.find(spread_counterparty_->get());
        // The fallback text is not a key of the map, so its lookup fails and the missing id
        // selects the ticked items.
        const Minor left = selection_.distribute(sum, chosen == spread_counterparties_.end()
                                                          ? std::nullopt
                                                          : std::optional<Id>(chosen->second));
        _render_rows();
        // For a sum of 10000 minor units with 2500 left over, the message says that the items take
        // 7500 and 2500 stay undistributed.
        if (left > 0) {
            tk::prompts().information(path(), "Разпределяне",
                                      "Позициите поемат " + format_money(sum - left, currency) +
                                          "; остават неразпределени " +
                                          format_money(left, currency) + ".");
        }
    });
}

// ---- settlement ----

void SettlementsPage::_settle() {
    unless_refused(path(), CHECK_THE_DATA, [this] { book(); });
}

std::optional<Id> SettlementsPage::chosen_account() const {
    auto found = account_choices_.find(account_->get());
    if (found == account_choices_.end()) return std::nullopt;
    return found->second;
}

std::optional<Id> SettlementsPage::chosen_method() const {
    auto found = method_choices_.find(method_->get());
    if (found == method_choices_.end()) return std::nullopt;
    return found->second;
}

// The request is built once, before the question, so the total and the count the user confirms
// belong to exactly what is stored. A refusal while building it leaves the ticks and amounts in
// place for correction.
void SettlementsPage::book() {
    const SettlementRequest request =
        selection_.request(date_->checked("Дата"), chosen_account(), chosen_method());
    const std::string question = std::string("Да се запише ") +
                                 (incoming() ? "постъпление" : "плащане") + " за " +
                                 format_money(SettlementSelection::total(request), currency) +
                                 " по " + std::to_string(request.allocations.size()) + " позиции?";
    if (!tk::prompts().ask_yes_no(path(), "Потвърждение", question)) return;

    database.create_settlement(request);
    // Cleared only after the settlement is stored, so a failure there keeps the choice. It also
    // precedes the refresh, because a reload keeps the ticks of items still open, and a partly
    // settled item would otherwise come back ticked.
    selection_.clear();
    app.refresh_all();
    tk::prompts().information(path(), "Готово", "Операцията е записана успешно.");
}

}  // namespace krestal
