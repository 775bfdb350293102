/*
 * Builds a notebook of four tabs over the database and keeps their tables in step with it. For
 * accounts, counterparties and categories a reload fills both the table rows and a map of the same
 * records by id, so a selected row can be turned back into the record its editor needs. When an
 * editor reports a change, the host is asked to reload its pages, which replaces rows and maps
 * together. The fourth tab lists VAT rates and payment methods and has no editing. The constructor
 * builds all tabs first, because a reload writes through the table objects made there.
 */
#include "pages/master_data_page.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "dialogs/account_dialog.h"
#include "dialogs/category_dialog.h"
#include "dialogs/counterparty_dialog.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/table.h"

namespace krestal {
namespace {

using tk::Obj;

// Joins the labels of the bits set in roles, in the order of ROLE_LABELS and not in the order the
// roles were given. With the first and third labels' bits set, the text is those two labels with
// one comma between them. A bit without a label adds nothing, and no bits at all give an empty
// text.
std::string role_text(std::int64_t roles) {
    std::string text;
    for (const auto& [bit, name] : ROLE_LABELS) {
        if ((roles & bit) == 0) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// A rate in basis points as per cent with a point and two decimals: 900 gives "9.00%".
std::string percent_text(std::int64_t basis_points) {
    // Basis points are hundredths of a per cent, so the formatter for amounts with two decimals
    // serves here as well.
    return minor_to_decimal(basis_points) + "%";
}

// The listed records by id, refilled in the order the store returns them.
template <class Record>
std::map<Id, Record> by_id(const std::vector<Record>& records) {
    std::map<Id, Record> result;
    // The map sorts by id, so the order seen on screen has to come from the rows and not from
    // here. If an id came twice, emplace would keep the first record.
    for (const Record& record : records) result.emplace(record.id, record);
    return result;
}

// A row that stays would keep its selection; a reload empties it, so an edit
// never acts on a row the user chose before the data changed.
void show_unselected(TreeRows& table, std::vector<TableRow> rows) {
    // The rows go in first and the selection is cleared after, so a selection that outlives the
    // reload is dropped too.
    table.show(std::move(rows));
    table.clear_selection();
}

}  // namespace

// Joins the two halves of a reload: the table gives the id of the selected row, the map gives the
// record. The result is a copy, so it stays valid when a later reload replaces the map. The
// template is private and its uses are all in this source file, which is why it can be defined
// here.
template <class Record>
std::optional<Record> MasterDataPage::_selected(TreeRows& table,
                                                const std::map<Id, Record>& records) {
    const std::optional<Id> id = table.selected_id();
    if (!id) return std::nullopt;
    auto found = records.find(*id);
    // An id that is not in the map is treated like no selection, so the caller asks the user to
    // choose a row.
    if (found == records.end()) return std::nullopt;
    return found->second;
}

MasterDataPage::MasterDataPage(tk::Interp& interp, const std::string& parent,
                               const Database& database, PageHost& app)
    : BasePage(interp, parent, database, app) {
    // The title is placed before the notebook, which is packed below it and takes the remaining
    // space.
    title_block("Номенклатури", "Сметки и каси, контрагенти, категории и системни списъци");
    notebook_ = path() + ".notebook";
    interp.call({"ttk::notebook", notebook_});
    interp.call({"pack", notebook_, "-fill", "both", "-expand", 1});
    // The order of these calls is the order of the tabs. Accounts must stay first, because
    // show_accounts_tab selects by position.
    _build_accounts();
    _build_counterparties();
    _build_categories();
    _build_system();
}

void MasterDataPage::show_accounts_tab() {
    // Tabs count from 0 in the order they were added.
    interp.call({notebook_, "select", 0});
}

// ---- building ----

std::string MasterDataPage::add_tab(const std::string& name, const std::string& text) {
    // Tk reads the parent from the path, so a tab's frame must carry the notebook's path as its
    // prefix. The name must be unique within the notebook.
    const std::string tab = notebook_ + "." + name;
    interp.call({"ttk::frame", tab, "-padding", 12});
    interp.call({notebook_, "add", tab, "-text", text});
    return tab;
}

// Call this before the tab's table is made: pack hands out space in the order of the calls, so the
// bar takes its strip at the top first. The callbacks belong to the two buttons and run on each
// click.
void MasterDataPage::_tab_toolbar(const std::string& tab, std::function<void()> add,
                                  std::function<void()> edit) {
    const std::string bar = tab + ".toolbar";
    interp.call({"ttk::frame", bar});
    interp.call({"pack", bar, "-fill", "x", "-pady", tk::pad(0, 10)});
    // The command is registered under the button's own path, so the two buttons of a bar, and the
    // bars of different tabs, do not share one.
    interp.call({"ttk::button", bar + ".add", "-text", "Добави", "-style", "Accent.TButton",
                 "-command", interp.command_for(bar + ".add", std::move(add))});
    interp.call({"pack", bar + ".add", "-side", "left", "-padx", tk::pad(0, 7)});
    interp.call({"ttk::button", bar + ".edit", "-text", "Редактирай", "-style", "Secondary.TButton",
                 "-command", interp.command_for(bar + ".edit", std::move(edit))});
    interp.call({"pack", bar + ".edit", "-side", "left"});
}

std::string MasterDataPage::editable_tree(const std::string& tab,
                                          const std::vector<ColumnSpec>& columns,
                                          std::function<void()> edit) {
    const std::string tree = make_tree(interp, tab, columns);
    // The same action serves the row and the toolbar's edit button, so both go through the
    // selection check in the edit method.
    on_row_activate(interp, tree, std::move(edit));
    return tree;
}

void MasterDataPage::_build_accounts() {
    const std::string tab = add_tab("accounts", "Сметки и каси");
    // An absent record opens the editor for a new account. The callbacks hold this page by pointer
    // and may run only while it exists.
    _tab_toolbar(
        tab, [this] { _account_dialog(std::nullopt); }, [this] { _edit_account(); });
    // The order of the columns is the order in which _refresh_accounts fills the cells; change
    // both together.
    accounts_tree_ = editable_tree(tab,
                                   {
                                       {"name", "Наименование", 240, "w"},
                                       {"type", "Тип", 140, "w"},
                                       {"currency", "Валута", 80, "center"},
                                       {"balance", "Наличност", 150, "e"},
                                       {"iban", "IBAN", 180, "w"},
                                       {"description", "Бележки", 200, "w"},
                                   },
                                   [this] { _edit_account(); });
    // The row object works on the tree by its path, so the tree is created first.
    accounts_rows_ = std::make_unique<TreeRows>(interp, accounts_tree_);
}

void MasterDataPage::_build_counterparties() {
    const std::string tab = add_tab("counterparties", "Контрагенти");
    _tab_toolbar(
        tab, [this] { _counterparty_dialog(std::nullopt); }, [this] { _edit_counterparty(); });
    // Two columns, matched by the two cells in _refresh_counterparties.
    counterparties_tree_ = editable_tree(tab,
                                         {
                                             {"name", "Име", 330, "w"},
                                             {"roles", "Роли", 310, "w"},
                                         },
                                         [this] { _edit_counterparty(); });
    counterparties_rows_ = std::make_unique<TreeRows>(interp, counterparties_tree_);
}

void MasterDataPage::_build_categories() {
    const std::string tab = add_tab("categories", "Категории");
    _tab_toolbar(
        tab, [this] { _category_dialog(std::nullopt); }, [this] { _edit_category(); });
    // The second column shows the label of the category's item type, not its stored value.
    categories_tree_ = editable_tree(tab,
                                     {
                                         {"name", "Категория", 360, "w"},
                                         {"type", "Използва се за", 220, "w"},
                                     },
                                     [this] { _edit_category(); });
    categories_rows_ = std::make_unique<TreeRows>(interp, categories_tree_);
}

// No toolbar and no row action are attached here, which is what keeps this tab read-only.
void MasterDataPage::_build_system() {
    const std::string tab = add_tab("system", "ДДС и начини");
    const std::string note = tab + ".note";
    interp.call({"ttk::label", note, "-text",
                 "Системните списъци са отделени в базата и могат да бъдат разширени в следваща "
                 "версия.",
                 "-style", "Subtitle.TLabel"});
    interp.call({"pack", note, "-anchor", "w", "-pady", tk::pad(0, 10)});
    // Both lists share these three columns; the first one tells which list a row belongs to.
    system_tree_ = make_tree(interp, tab,
                             {
                                 {"group", "Списък", 190, "w"},
                                 {"value", "Стойност", 250, "w"},
                                 {"technical", "Техническа стойност", 180, "w"},
                             });
    system_rows_ = std::make_unique<TreeRows>(interp, system_tree_);
}

// ---- reload ----

void MasterDataPage::refresh() {
    _refresh_accounts();
    _refresh_counterparties();
    _refresh_categories();
    _refresh_system();
}

// Rows and map are made from one reading of the store, so every row shown has its record in the
// map under the same id.
void MasterDataPage::_refresh_accounts() {
    const std::vector<AccountView> accounts = database.list_accounts();
    std::vector<TableRow> rows;
    rows.reserve(accounts.size());
    for (const AccountView& account : accounts) {
        // Cells follow the column order of _build_accounts. The balance is formatted in the
        // account's own currency.
        rows.push_back({row_id(account.id),
                        {
                            account.name,
                            std::string(label_for(ACCOUNT_LABELS, account.account_type)),
                            account.currency_code,
                            format_money(account.balance_minor, account.currency_code),
                            or_dash(account.iban),
                            or_dash(account.notes),
                        },
                        ""});
    }
    // The map is replaced before the table is shown, so a selected id is looked up among the new
    // records.
    accounts_ = by_id(accounts);
    show_unselected(*accounts_rows_, std::move(rows));
}

void MasterDataPage::_refresh_counterparties() {
    const std::vector<Counterparty> counterparties = database.list_counterparties();
    std::vector<TableRow> rows;
    rows.reserve(counterparties.size());
    for (const Counterparty& counterparty : counterparties) {
        // One counterparty can hold several roles, and they share a single cell.
        rows.push_back(
            {row_id(counterparty.id), {counterparty.name, role_text(counterparty.roles)}, ""});
    }
    counterparties_ = by_id(counterparties);
    show_unselected(*counterparties_rows_, std::move(rows));
}

void MasterDataPage::_refresh_categories() {
    const std::vector<Category> categories = database.list_categories();
    std::vector<TableRow> rows;
    rows.reserve(categories.size());
    for (const Category& category : categories) {
        rows.push_back({row_id(category.id),
                        {category.name, std::string(label_for(ITEM_LABELS, category.item_type))},
                        ""});
    }
    categories_ = by_id(categories);
    show_unselected(*categories_rows_, std::move(rows));
}

void MasterDataPage::_refresh_system() {
    std::vector<TableRow> rows;
    for (const VatRate& rate : database.list_vat_rates()) {
        // Ids of the two lists can coincide, so a prefix keeps the row keys apart: rate 1 is
        // "vat-1" and method 1 is "method-1".
        rows.push_back({"vat-" + std::to_string(rate.id),
                        {"ДДС", rate.label, percent_text(rate.rate_basis_points)},
                        ""});
    }
    for (const PaymentMethod& method : database.list_payment_methods()) {
        rows.push_back(
            {"method-" + std::to_string(method.id), {"Начин на плащане", method.name, "—"}, ""});
    }
    // Nothing acts on a selection in this table, so it needs no clearing.
    system_rows_->show(rows);
}

// ---- editors ----

void MasterDataPage::_account_dialog(std::optional<AccountView> record) {
    // The record is moved into the dialog, which holds an absent one for a new account. Only a
    // true result leads to a reload; otherwise tables and selection stay as they were.
    AccountDialog dialog(interp, path(), database, std::move(record));
    if (dialog.show()) app.refresh_all();
}

void MasterDataPage::_counterparty_dialog(std::optional<Counterparty> record) {
    CounterpartyDialog dialog(interp, path(), database, std::move(record));
    if (dialog.show()) app.refresh_all();
}

void MasterDataPage::_category_dialog(std::optional<Category> record) {
    CategoryDialog dialog(interp, path(), database, std::move(record));
    if (dialog.show()) app.refresh_all();
}

// Works on the record as last listed, without reading the store again. Both the edit button and
// the row action arrive here.
void MasterDataPage::_edit_account() {
    std::optional<AccountView> record = _selected(*accounts_rows_, accounts_);
    // With no usable selection the user is asked for one and no editor opens.
    if (!record) return ask_for_selection("Изберете сметка или каса.");
    _account_dialog(std::move(record));
}

void MasterDataPage::_edit_counterparty() {
    std::optional<Counterparty> record = _selected(*counterparties_rows_, counterparties_);
    if (!record) return ask_for_selection("Изберете контрагент.");
    _counterparty_dialog(std::move(record));
}

void MasterDataPage::_edit_category() {
    std::optional<Category> record = _selected(*categories_rows_, categories_);
    if (!record) return ask_for_selection("Изберете категория.");
    _category_dialog(std::move(record));
}

}  // namespace krestal
