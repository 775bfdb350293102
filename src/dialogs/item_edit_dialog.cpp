#include "dialogs/item_edit_dialog.h"

#include "dialogs/notes_area.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* CHECK_THE_DATA = "Проверете данните";
constexpr const char* NO_VAT = "Без ДДС";
constexpr const char* DEFAULT_VAT = "20%";
constexpr const char* EM_DASH = "—";

std::string title_for(int item_type, const std::optional<Id>& item_id) {
    const std::string prefix = item_id ? "Редактиране: " : "Нов запис: ";
    return prefix + std::string(label_for(ITEM_LABELS, item_type));
}

int height_for(int item_type) {
    return item_type == ITEM_EXPENSE ? 610 : 660;
}

std::string counterparty_label(int item_type) {
    if (item_type == ITEM_PURCHASE) return "Доставчик *";
    if (item_type == ITEM_SALE) return "Клиент *";
    return "Получател (незадължително)";
}

std::optional<Id> find_id(const ItemEditDialog::NameIds& map, const std::string& name) {
    for (const auto& [key, id] : map) {
        if (key == name) return id;
    }
    return std::nullopt;
}

const VatRate* find_vat(const ItemEditDialog::VatMap& map, const std::string& label) {
    for (const auto& [key, rate] : map) {
        if (key == label) return &rate;
    }
    return nullptr;
}

template <class Map>
Obj keys_of(const Map& map) {
    std::vector<Obj> keys;
    for (const auto& entry : map) keys.emplace_back(entry.first);
    return Obj::list(keys);
}

// Places a field or label with the form's 6 pixels above and below.
void place(tk::Interp& interp, const std::string& widget, int row, int column, int columnspan,
           const char* sticky, Obj padx = 0) {
    interp.call({"grid", widget, "-row", row, "-column", column, "-columnspan", columnspan,
                 "-sticky", sticky, "-padx", padx, "-pady", 6});
}

// SQLite names the columns, not the index, when a unique index refuses a row.
bool is_duplicate_document(const std::string& message) {
    return message.find("ux_cash_items_document") != std::string::npos ||
           message.find("UNIQUE constraint") != std::string::npos;
}

}  // namespace

ItemEditDialog::ItemEditDialog(tk::Interp& interp, const std::string& parent,
                               const Database& database, int item_type, std::optional<Id> item_id)
    : ModalDialog(interp, parent, title_for(item_type, item_id), 660, height_for(item_type)),
      database(database),
      item_type_(item_type),
      item_id_(item_id),
      description_(std::make_unique<tk::Var>(interp)),
      counterparty_(std::make_unique<tk::Var>(interp)),
      document_number_(std::make_unique<tk::Var>(interp)),
      amount_(std::make_unique<tk::Var>(interp)),
      vat_(std::make_unique<tk::Var>(interp, has_vat() ? DEFAULT_VAT : "")),
      category_(std::make_unique<tk::Var>(interp)) {
    if (item_id_) existing_ = database.get_cash_item(*item_id_);
    if (std::optional<Currency> base = database.base_currency()) currency_ = base->code;
    for (const Counterparty& counterparty : database.list_counterparties()) {
        counterparty_map_.emplace_back(counterparty.name, counterparty.id);
    }
    for (const Category& category : database.list_categories(item_type_)) {
        category_map_.emplace_back(category.name, category.id);
    }
    for (const VatRate& rate : database.list_vat_rates()) vat_map_.emplace_back(rate.label, rate);
    _build();
    _load();
}

ItemEditDialog::~ItemEditDialog() {
    try {
        // The widgets are bound to this object's variables and date fields,
        // which go before the base class would close the window.
        destroy();
    } catch (...) {
        // A destructor never throws; the window goes with the interpreter anyway.
    }
}

bool ItemEditDialog::has_vat() const {
    return item_type_ != ITEM_EXPENSE;
}

std::string ItemEditDialog::gross_text() {
    return has_vat() ? interp.text({body() + ".gross", "cget", "-text"}) : std::string();
}

void ItemEditDialog::add_label(int row, const std::string& text) {
    const std::string label = body() + ".label" + std::to_string(row);
    interp.call({"ttk::label", label, "-text", text});
    place(interp, label, row, 0, 1, "w", Obj::list({0, 12}));
}

void ItemEditDialog::_build() {
    interp.call({"ttk::frame", body(), "-padding", 22});
    interp.call({"pack", body(), "-fill", "both", "-expand", 1});
    interp.call({"grid", "columnconfigure", body(), 1, "-weight", 1});
    build_title(0);

    int row = 1;
    if (!has_vat()) {
        add_label(row, "Наименование/описание *");
        interp.call({"ttk::entry", body() + ".description", "-textvariable", description_->name()});
        place(interp, body() + ".description", row++, 1, 2, "ew");
    }
    add_label(row, counterparty_label(item_type_));
    interp.call({"ttk::combobox", counterparty_combo(), "-textvariable", counterparty_->name(),
                 "-values", keys_of(counterparty_map_)});
    place(interp, counterparty_combo(), row++, 1, 2, "ew");

    add_label(row, "Дата *");
    document_date_ = std::make_unique<DateEntry>(interp, body() + ".document_date");
    place(interp, document_date_->path(), row++, 1, 1, "w");

    add_label(row, has_vat() ? "Номер на документ" : "Референтен номер");
    interp.call(
        {"ttk::entry", body() + ".document_number", "-textvariable", document_number_->name()});
    place(interp, body() + ".document_number", row++, 1, 2, "ew");

    row = build_amount_rows(row);

    add_label(row, "Падеж *");
    due_date_ = std::make_unique<DateEntry>(interp, body() + ".due_date");
    place(interp, due_date_->path(), row++, 1, 1, "w");

    add_label(row, "Категория *");
    interp.call({"ttk::combobox", category_combo(), "-textvariable", category_->name(), "-values",
                 keys_of(category_map_), "-state", "readonly"});
    place(interp, category_combo(), row++, 1, 2, "ew");

    build_notes(row++);
    build_buttons(row);
    wire_gross();
}

void ItemEditDialog::build_title(int row) {
    const std::string title = body() + ".title";
    interp.call({"ttk::label", title, "-text", std::string(label_for(ITEM_LABELS, item_type_)),
                 "-style", "Title.TLabel"});
    interp.call({"grid", title, "-row", row, "-column", 0, "-columnspan", 3, "-sticky", "w",
                 "-pady", Obj::list({0, 18})});
}

// The amount with its currency, and for purchases and sales the VAT and gross rows.
int ItemEditDialog::build_amount_rows(int row) {
    add_label(row, has_vat() ? "Сума без ДДС *" : "Сума *");
    interp.call({"ttk::entry", amount_entry(), "-textvariable", amount_->name()});
    place(interp, amount_entry(), row, 1, 1, "ew");
    interp.call({"ttk::label", body() + ".currency", "-text", currency_});
    place(interp, body() + ".currency", row++, 2, 1, "w", Obj::list({8, 0}));
    if (!has_vat()) return row;

    add_label(row, "ДДС *");
    interp.call({"ttk::combobox", vat_combo(), "-textvariable", vat_->name(), "-values",
                 keys_of(vat_map_), "-state", "readonly"});
    place(interp, vat_combo(), row++, 1, 1, "ew");

    add_label(row, "Сума с ДДС");
    interp.call({"ttk::label", body() + ".gross", "-text", format_money(0, currency_), "-font",
                 arial_bold(10)});
    place(interp, body() + ".gross", row++, 1, 1, "w");
    return row;
}

void ItemEditDialog::build_notes(int row) {
    const std::string label = body() + ".label" + std::to_string(row);
    interp.call({"ttk::label", label, "-text", "Бележки"});
    // Top-aligned, so the label stays beside the first line of a tall area.
    place(interp, label, row, 0, 1, "nw", Obj::list({0, 12}));
    make_notes_area(interp, notes());
    place(interp, notes(), row, 1, 2, "nsew");
    interp.call({"grid", "rowconfigure", body(), row, "-weight", 1});
}

void ItemEditDialog::build_buttons(int row) {
    const std::string buttons = body() + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"grid", buttons, "-row", row, "-column", 0, "-columnspan", 3, "-sticky", "e",
                 "-pady", Obj::list({18, 0})});
    interp.call({"ttk::button", save_button(), "-text", "Запази", "-style", "Accent.TButton",
                 "-command", interp.command_for(path(), [this] { _save(); })});
    interp.call({"ttk::button", cancel_button(), "-text", "Отказ", "-style", "Secondary.TButton",
                 "-command", interp.command_for(path(), [this] { destroy(); })});
    interp.call({"pack", save_button(), "-side", "left"});
    interp.call({"pack", cancel_button(), "-side", "left", "-padx", Obj::list({8, 0})});
}

// Wired before the form is filled, so an existing item shows its gross at once.
void ItemEditDialog::wire_gross() {
    if (!has_vat()) return;
    amount_->on_change([this] { _update_gross(); });
    vat_->on_change([this] { _update_gross(); });
}

void ItemEditDialog::_load() {
    if (existing_) {
        load_existing(*existing_);
    } else if (!category_map_.empty()) {
        category_->set(category_map_.front().first);
    }
}

void ItemEditDialog::load_existing(const CashItemView& item) {
    counterparty_->set(item.counterparty_name.value_or(""));
    if (!has_vat()) description_->set(item.description.value_or(""));
    document_date_->set(item.document_date);
    document_number_->set(item.document_number.value_or(""));
    amount_->set(minor_to_decimal(has_vat() ? item.net_amount_minor : item.gross_amount_minor));
    if (has_vat()) vat_->set(item.vat_label.value_or(NO_VAT));
    due_date_->set(item.due_date);
    category_->set(item.category_name.value_or(""));
    if (item.notes) interp.call({notes(), "insert", "1.0", *item.notes});
}

void ItemEditDialog::_update_gross() {
    // The variables outlive the window until this object goes.
    if (!has_vat() || !exists()) return;
    std::string shown = EM_DASH;
    try {
        const Minor net = money_to_minor(amount_->get());
        const VatRate* rate = find_vat(vat_map_, vat_->get());
        shown = format_money(rate ? gross_from_net(net, rate->rate_basis_points) : net, currency_);
    } catch (const ValidationError&) {
        // An empty or half-typed amount has no gross yet.
    }
    interp.call({body() + ".gross", "configure", "-text", shown});
}

void ItemEditDialog::_save() {
    try {
        const std::optional<CashItemInput> input = checked_input();
        if (!input) return;
        if (item_id_) {
            database.update_cash_item(*item_id_, *input);
        } else {
            database.add_cash_item(*input);
        }
    } catch (const ConstraintError& failure) {
        if (is_duplicate_document(failure.what())) {
            tk::prompts().error(path(), "Дублиран документ",
                                "Вече има документ със същия номер за този контрагент.");
        } else {
            report(failure, "Грешка");
        }
        return;
    } catch (const ValidationError& failure) {
        report(failure, CHECK_THE_DATA);
        return;
    } catch (const StateError& failure) {
        report(failure, CHECK_THE_DATA);
        return;
    }
    result = true;
    destroy();
}

void ItemEditDialog::report(const std::exception& failure, const char* title) {
    tk::prompts().error(path(), title, failure.what());
}

std::optional<CashItemInput> ItemEditDialog::checked_input() {
    parse_iso_date(document_date_->get());
    parse_iso_date(due_date_->get());
    const Minor amount = money_to_minor(amount_->get());
    if (amount <= 0) throw ValidationError("Сумата трябва да бъде по-голяма от нула.");
    const std::string name = trimmed(counterparty_->get());
    if (has_vat() && name.empty()) throw ValidationError("Контрагентът е задължителен.");
    if (!name.empty() && !find_id(counterparty_map_, name) && !confirm_counterparty(name)) {
        return std::nullopt;
    }
    const std::optional<Id> category_id = find_id(category_map_, category_->get());
    if (!category_id) throw ValidationError("Изберете категория.");

    std::optional<Id> vat_rate_id;
    if (const VatRate* rate = find_vat(vat_map_, vat_->get()); has_vat() && rate) {
        vat_rate_id = rate->id;
    }
    return CashItemInput{
        .item_type = item_type_,
        .counterparty_name = name,
        .description = has_vat() ? std::string() : trimmed(description_->get()),
        .document_date = document_date_->get(),
        .document_number = trimmed(document_number_->get()),
        .net_amount_minor = amount,
        .gross_amount_minor = amount,
        .vat_rate_id = vat_rate_id,
        .due_date = due_date_->get(),
        .category_id = category_id,
        .notes = trimmed(notes_text(interp, notes())),
    };
}

// The exact name (same letters, same case) decides: the store itself would
// reuse a counterparty that differs only in the case of Latin letters.
bool ItemEditDialog::confirm_counterparty(const std::string& name) {
    return tk::prompts().ask_yes_no(
        path(), "Нов контрагент", "„" + name + "“ не съществува. Да бъде ли добавен автоматично?");
}

}  // namespace krestal
