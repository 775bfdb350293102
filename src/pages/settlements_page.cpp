#include "pages/settlements_page.h"

#include <charconv>
#include <optional>
#include <utility>

#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TICKED = "☑";
constexpr const char* UNTICKED = "☐";
constexpr const char* SELECT_ALL = "Избери всички";
constexpr const char* CLEAR_SELECTION = "Изчисти избора";
constexpr const char* TICK_COLUMN = "#1";
constexpr const char* AMOUNT_COLUMN = "#7";

constexpr const char* AMOUNT_TITLE = "Частична сума";
constexpr const char* AMOUNT_REFUSED = "Сумата трябва да е положителна и да не надвишава остатъка.";
constexpr const char* INVALID_AMOUNT_TITLE = "Невалидна сума";
constexpr const char* CHECK_DATA_TITLE = "Проверете данните";
constexpr const char* NO_ACCOUNT = "Първо създайте и изберете сметка или каса.";
constexpr const char* NO_ROW = "Изберете поне един ред.";

Obj pad(int before, int after) {
    return Obj::list({before, after});
}

std::string row_id(Id id) {
    return std::to_string(id);
}

std::optional<Id> id_of_row(const std::string& row) {
    Id id = 0;
    const char* end = row.data() + row.size();
    auto [stop, failure] = std::from_chars(row.data(), end, id);
    if (failure != std::errc() || stop != end) return std::nullopt;
    return id;
}

// Ids start again at 1 after a database reset, so an id alone does not tell
// that a hidden page's tick still belongs to the same item.
bool same_item(const CashItemView& before, const CashItemView& now) {
    return before.created_at == now.created_at && before.item_type == now.item_type;
}

}  // namespace

SettlementsPage::SettlementsPage(tk::Interp& interp, const std::string& parent,
                                 const Database& database, PageHost& app, bool incoming)
    : BasePage(interp, parent, database, app),
      incoming_(incoming),
      account_(std::make_unique<tk::Var>(interp)),
      method_(std::make_unique<tk::Var>(interp)) {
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

    date_ = std::make_unique<DateEntry>(interp, card + ".date", "", 12,
                                        std::vector<Obj>{"-style", "Surface.TFrame"});
    interp.call({"grid", date_->path(), "-row", 1, "-column", 0, "-sticky", "w", "-padx",
                 pad(0, 12), "-pady", pad(4, 0)});

    account_combo_ = card + ".account";
    interp.call({"ttk::combobox", account_combo_, "-textvariable", account_->name(), "-state",
                 "readonly", "-width", 28});
    interp.call({"grid", account_combo_, "-row", 1, "-column", 1, "-sticky", "ew", "-padx",
                 pad(0, 12), "-pady", pad(4, 0)});

    method_combo_ = card + ".method";
    interp.call({"ttk::combobox", method_combo_, "-textvariable", method_->name(), "-state",
                 "readonly", "-width", 20});
    interp.call({"grid", method_combo_, "-row", 1, "-column", 2, "-sticky", "ew", "-padx",
                 pad(0, 12), "-pady", pad(4, 0)});

    toggle_button_ = card + ".toggle";
    interp.call({"ttk::button", toggle_button_, "-text", SELECT_ALL, "-style", "Secondary.TButton",
                 "-command", interp.command_for(toggle_button_, [this] { _toggle_all(); })});

    action_button_ = card + ".action";
    interp.call({"ttk::button", action_button_, "-text",
                 incoming_ ? "Запиши постъплението" : "Запиши плащането", "-style",
                 "Accent.TButton", "-command",
                 interp.command_for(action_button_, [this] { _settle(); })});
    place_buttons(false);

    interp.call({"grid", "columnconfigure", card, 1, "-weight", 1});
    interp.call(
        {"bind", card, "<Configure>", interp.command_for(card, [this, card] { fit_form(card); })});
}

// Beside the choices, or on a row of their own under them.
void SettlementsPage::place_buttons(bool below) {
    if (below) {
        interp.call({"grid", toggle_button_, "-row", 2, "-column", 0, "-columnspan", 2, "-sticky",
                     "e", "-padx", pad(0, 8), "-pady", pad(10, 0)});
        interp.call({"grid", action_button_, "-row", 2, "-column", 2, "-columnspan", 1, "-sticky",
                     "e", "-pady", pad(10, 0)});
    } else {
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
    if (one_row_width_ == 0) {
        if (buttons_below_) place_buttons(false);
        interp.update_idletasks();
        one_row_width_ = interp.call({"winfo", "reqwidth", card}).as_int();
    }
    const bool below = interp.call({"winfo", "width", card}).as_int() < one_row_width_;
    if (below != buttons_below_) place_buttons(below);
}

void SettlementsPage::build_table() {
    tree_ = make_tree(interp, path(),
                      {
                          {"selected", "Избор", 60, "center"},
                          {"due", "Падеж", 92, "center"},
                          {"name", "Контрагент/описание", 220, "w"},
                          {"number", "№/референция", 120, "w"},
                          {"type", "Вид", 95, "w"},
                          {"remaining", "Остатък", 125, "e"},
                          {"amount", "Сума сега", 125, "e"},
                          {"status", "Статус", 125, "center"},
                      });
    rows_ = std::make_unique<TreeRows>(interp, tree_);
    // Tk puts the pointer's position in place of %x and %y; the rest is our
    // own command name.
    const std::string press =
        interp.command_for(tree_, tk::Handler([this](const std::vector<Obj>& arguments) {
                               _click(static_cast<int>(arguments.at(0).as_int()),
                                      static_cast<int>(arguments.at(1).as_int()));
                               return Obj();
                           }));
    const std::string double_press =
        interp.command_for(tree_, tk::Handler([this](const std::vector<Obj>& arguments) {
                               _double_click(static_cast<int>(arguments.at(0).as_int()),
                                             static_cast<int>(arguments.at(1).as_int()));
                               return Obj();
                           }));
    interp.call({"bind", tree_, "<ButtonPress-1>", Obj::list({press, "%x", "%y"})});
    interp.call({"bind", tree_, "<Double-ButtonPress-1>", Obj::list({double_press, "%x", "%y"})});
}

// ---- reload ----

void SettlementsPage::refresh() {
    reload_accounts();
    reload_methods();
    reload_items();
    _render_rows();
}

void SettlementsPage::reload_accounts() {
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
    if (!account_choices_.contains(account_->get())) {
        account_->set(labels.empty() ? std::string() : labels.front().str());
    }
}

void SettlementsPage::reload_methods() {
    std::vector<Obj> names;
    method_choices_.clear();
    for (const PaymentMethod& method : database.list_payment_methods()) {
        method_choices_.emplace(method.name, method.id);
        names.emplace_back(method.name);
    }
    interp.call({method_combo_, "configure", "-values", Obj::list(names)});
    if (!method_choices_.contains(method_->get())) {
        method_->set(names.empty() ? std::string() : names.front().str());
    }
}

void SettlementsPage::reload_items() {
    std::vector<CashItemView> items = database.list_open_items(incoming_);
    std::unordered_map<Id, std::size_t> index;
    index.reserve(items.size());
    for (std::size_t place = 0; place < items.size(); ++place) {
        index.emplace(items[place].id, place);
    }

    auto still_open = [&](Id id) {
        auto found = index.find(id);
        if (found == index.end()) return false;
        const CashItemView* before = open_item(id);
        return before == nullptr || same_item(*before, items[found->second]);
    };
    std::erase_if(ticked_, [&](Id id) { return !still_open(id); });
    std::erase_if(amounts_, [&](const auto& entry) { return !still_open(entry.first); });

    open_items_ = std::move(items);
    open_index_ = std::move(index);
    // A held amount stays even when the remaining amount has changed since.
    for (const CashItemView& item : open_items_) {
        amounts_.try_emplace(item.id, item.remaining_minor);
    }
}

// ---- table ----

void SettlementsPage::_render_rows() {
    // Removing the rows drops the highlighted row, which has nothing to do with
    // the ticks; it comes back when its item is still listed.
    const std::string selected = interp.text({tree_, "selection"});
    const std::string focused = interp.text({tree_, "focus"});

    std::vector<TableRow> rows;
    rows.reserve(open_items_.size());
    for (const CashItemView& item : open_items_) rows.push_back(row_of(item));
    rows_->show(rows);

    if (!selected.empty() && open_item(selected) != nullptr) {
        interp.call({tree_, "selection", "set", selected});
    }
    if (!focused.empty() && open_item(focused) != nullptr) interp.call({tree_, "focus", focused});
    show_toggle_text();
}

TableRow SettlementsPage::row_of(const CashItemView& item) const {
    const std::string number = item.document_number.value_or("");
    return TableRow{row_id(item.id),
                    {
                        ticked_.contains(item.id) ? TICKED : UNTICKED,
                        item.due_date,
                        item.display_name,
                        number.empty() ? std::string("—") : number,
                        std::string(label_for(ITEM_LABELS, static_cast<int>(item.item_type))),
                        format_money(item.remaining_minor, currency),
                        format_money(amount_of(item), currency),
                        item.status,
                    },
                    item.status == STATUS_OVERDUE   ? "overdue"
                    : item.status == STATUS_PARTIAL ? "partial"
                                                    : ""};
}

// A press or a new amount changes one row: redrawing just that row gives what
// a whole redraw would, without its cost on a long list.
void SettlementsPage::show_row_state(const CashItemView& item) {
    rows_->update_row(row_of(item));
    show_toggle_text();
}

void SettlementsPage::show_toggle_text() {
    interp.call(
        {toggle_button_, "configure", "-text", all_ticked() ? CLEAR_SELECTION : SELECT_ALL});
}

Minor SettlementsPage::amount_of(const CashItemView& item) const {
    auto found = amounts_.find(item.id);
    return found == amounts_.end() ? item.remaining_minor : found->second;
}

const CashItemView* SettlementsPage::open_item(Id id) const {
    auto found = open_index_.find(id);
    return found == open_index_.end() ? nullptr : &open_items_[found->second];
}

const CashItemView* SettlementsPage::open_item(const std::string& row) const {
    const std::optional<Id> id = id_of_row(row);
    return id ? open_item(*id) : nullptr;
}

bool SettlementsPage::all_ticked() const {
    return !open_items_.empty() && ticked_.size() == open_items_.size();
}

std::string SettlementsPage::toggle_text() const {
    return interp.text({toggle_button_, "cget", "-text"});
}

std::pair<std::string, std::string> SettlementsPage::cell_at(int x, int y) {
    const std::string column = interp.text({tree_, "identify", "column", x, y});
    // Over the headings Tk still names the row scrolled beneath them.
    if (interp.text({tree_, "identify", "region", x, y}) != "cell") return {"", column};
    return {interp.text({tree_, "identify", "row", x, y}), column};
}

// ---- ticks and amounts ----

void SettlementsPage::_click(int x, int y) {
    const auto [row, column] = cell_at(x, y);
    _click(row, column);
}

void SettlementsPage::_click(const std::string& row, const std::string& column) {
    if (column != TICK_COLUMN) return;
    const CashItemView* item = open_item(row);
    if (item == nullptr) return;
    if (!ticked_.erase(item->id)) ticked_.insert(item->id);
    show_row_state(*item);
}

void SettlementsPage::_double_click(int x, int y) {
    const auto [row, column] = cell_at(x, y);
    _double_click(row, column);
}

void SettlementsPage::_double_click(const std::string& row, const std::string& column) {
    if (column != AMOUNT_COLUMN) return;
    const CashItemView* item = open_item(row);
    if (item == nullptr) return;
    const Id id = item->id;
    const std::optional<std::string> text = tk::prompts().ask_string(
        path(), AMOUNT_TITLE,
        "Въведете сума до " + format_money(item->remaining_minor, currency) + ":",
        minor_to_decimal(amount_of(*item)));
    if (!text) return;
    // F5 works while the prompt is open, so the held items may have been
    // reloaded meanwhile: look the item up again.
    item = open_item(row);
    if (item == nullptr || item->id != id) return;
    try {
        const Minor amount = money_to_minor(*text);
        if (amount <= 0 || amount > item->remaining_minor) throw ValidationError(AMOUNT_REFUSED);
        amounts_[id] = amount;
        ticked_.insert(id);
    } catch (const ValidationError& refusal) {
        tk::prompts().error(path(), INVALID_AMOUNT_TITLE, refusal.what());
        return;
    }
    show_row_state(*item);
}

void SettlementsPage::_toggle_all() {
    if (all_ticked()) {
        ticked_.clear();
    } else {
        for (const CashItemView& item : open_items_) ticked_.insert(item.id);
    }
    _render_rows();
}

// ---- settlement ----

void SettlementsPage::_settle() {
    try {
        book();
    } catch (const ValidationError& refusal) {
        tk::prompts().error(path(), CHECK_DATA_TITLE, refusal.what());
    }
}

void SettlementsPage::book() {
    parse_iso_date(date_->get());
    auto account = account_choices_.find(account_->get());
    if (account == account_choices_.end()) throw ValidationError(NO_ACCOUNT);
    if (ticked_.empty()) throw ValidationError(NO_ROW);

    SettlementRequest request;
    request.incoming = incoming_;
    request.transaction_date = date_->get();
    request.account_id = account->second;
    if (auto method = method_choices_.find(method_->get()); method != method_choices_.end()) {
        request.payment_method_id = method->second;
    }
    Minor total = 0;
    for (const CashItemView& item : open_items_) {
        if (!ticked_.contains(item.id)) continue;
        request.allocations.emplace_back(item.id, amount_of(item));
        total += amount_of(item);
    }
    const std::size_t count = request.allocations.size();

    const std::string question =
        std::string("Да се запише ") + (incoming_ ? "постъпление" : "плащане") + " за " +
        format_money(total, currency) + " по " + std::to_string(count) + " позиции?";
    if (!tk::prompts().ask_yes_no(path(), "Потвърждение", question)) return;

    if (count > 1) request.description = incoming_ ? "Масово постъпление" : "Масово плащане";
    database.create_settlement(request);

    ticked_.clear();
    amounts_.clear();
    app.refresh_all();
    tk::prompts().information(path(), "Готово", "Операцията е записана успешно.");
}

}  // namespace krestal
