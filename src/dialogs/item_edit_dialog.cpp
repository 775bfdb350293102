/*
 * Edits one purchase, sale or expense, either new, loaded from the database, or prefilled from a
 * draft. The constructor reads the choice lists, builds the widgets and then loads values into the
 * Tk variables, an order the later steps depend on. Purchases and sales take a net amount plus a
 * VAT rate and show a computed gross; expenses take a single amount and a description, and
 * has_vat() decides between the two forms throughout. On saving, checked_input turns the fields
 * into a CashItemInput, which goes to the writer given to fill_in, or else to the database as an
 * update or an addition.
 */
#include "dialogs/item_edit_dialog.h"

#include <algorithm>

#include "dialogs/choice_lists.h"
#include "dialogs/notes_area.h"
#include "tk/dropdown_width.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/letter_case.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;

// Selected when a loaded item has no VAT label. If the rate list has no entry of this name,
// find_vat returns null and the gross shown equals the net.
constexpr const char* NO_VAT = "Без ДДС";
// A label to be matched exactly against the rate list; the percentage used in the sum comes from
// the matched rate's basis points.
constexpr const char* DEFAULT_VAT = "20%";
constexpr const char* EM_DASH = "—";

// Three columns: the labels, the fields, and the currency beside the amount.
const FormGrid::Layout FORM_LAYOUT{
    .padding = 22, .row_gap = 6, .columns = 3, .cancel_style = "Secondary.TButton"};
// Spans the field and currency columns, where NARROW leaves column 2 free for the currency label.
constexpr FormGrid::Placement ACROSS{.field_span = 2};
constexpr FormGrid::Placement NARROW{.field_span = 1};
// Anchored left without stretching, so the date field keeps its natural width.
constexpr FormGrid::Placement DATE{.field_sticky = "w"};

std::string title_for(ItemType item_type, const std::optional<Id>& item_id) {
    const std::string prefix = item_id ? "Редактиране: " : "Нов запис: ";
    return prefix + std::string(label_for(ITEM_LABELS, item_type));
}

// An expense has eight rows below the heading and the other types nine: it gains a description but
// lacks the VAT and gross rows. Adding a row to the form means revisiting these heights.
int height_for(ItemType item_type) {
    return item_type == ITEM_EXPENSE ? 610 : 660;
}

// The asterisk follows checked_input, which refuses an empty name for purchases and sales but
// accepts it for expenses.
std::string counterparty_label(ItemType item_type) {
    if (item_type == ITEM_PURCHASE) return "Доставчик *";
    if (item_type == ITEM_SALE) return "Клиент *";
    return "Получател (незадължително)";
}

// Returns a pointer into the map, valid as long as the map is not changed, or null when no label
// matches exactly.
const VatRate* find_vat(const ItemEditDialog::VatMap& map, const std::string& label) {
    for (const auto& [key, rate] : map) {
        if (key == label) return &rate;
    }
    return nullptr;
}

// The one uniqueness rule on items is that of the document number per item
// type and counterparty; any other refused constraint shows the store's text.
ErrorBox constraint_box(const ConstraintError& failure) {
    if (failure.is_unique_in("cash_items")) {
        return {"Дублиран документ", "Вече има документ със същия номер за този контрагент."};
    }
    return {"Грешка", failure.what()};
}

}  // namespace

// The base class is constructed before the members, so the title and height come from the
// parameters. has_vat() in the initializer of vat_ reads item_type_, which therefore has to be
// initialized earlier.
ItemEditDialog::ItemEditDialog(tk::Interp& interp, const std::string& parent,
                               const Database& database, ItemType item_type,
                               std::optional<Id> item_id)
    : ModalDialog(interp, parent, title_for(item_type, item_id), 660, height_for(item_type)),
      database(database),
      item_type_(item_type),
      item_id_(item_id),
      description_(var()),
      counterparty_(var()),
      document_number_(var()),
      amount_(var()),
      vat_(var(has_vat() ? DEFAULT_VAT : "")),
      category_(var()) {
    // The item, currency and lists are read before _build, which copies the currency and the list
    // labels into the widgets. _load comes last because it writes through the date field pointers
    // that _build sets.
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

bool ItemEditDialog::has_vat() const {
    return item_type_ != ITEM_EXPENSE;
}

// Reads the text back from the label itself. An expense has no such widget, and asking Tk for it
// would be an error.
std::string ItemEditDialog::gross_text() {
    return has_vat() ? interp.text({body() + ".gross", "cget", "-text"}) : std::string();
}

void ItemEditDialog::_build() {
    FormGrid form(interp, body(), std::string(label_for(ITEM_LABELS, item_type_)), 18, FORM_LAYOUT);

    // Row 0 holds the heading. A purchase ends with notes in row 9 and buttons in row 10, an
    // expense with notes in row 8 and buttons in row 9.
    int row = 1;
    if (!has_vat()) {
        interp.call({"ttk::entry", body() + ".description", "-textvariable", description_.name()});
        form.add_row(row++, "Наименование/описание *", body() + ".description", ACROSS);
    }
    // Left editable, unlike the category and VAT lists, so that a new counterparty's name can be
    // typed.
    interp.call({"ttk::combobox", counterparty_combo(), "-textvariable", counterparty_.name(),
                 "-values", labels_of(counterparty_map_)});
    tk::fit_dropdown_to_entries(interp, counterparty_combo());
    form.add_row(row++, counterparty_label(item_type_), counterparty_combo(), ACROSS);

    document_date_ = &date_field(body() + ".document_date", database.clock());
    form.add_row(row++, "Дата *", document_date_->path(), DATE);

    interp.call(
        {"ttk::entry", body() + ".document_number", "-textvariable", document_number_.name()});
    form.add_row(row++, has_vat() ? "Номер на документ" : "Референтен номер",
                 body() + ".document_number", ACROSS);

    // Takes the first free row and returns the next one: an expense uses one row here, the other
    // types three.
    row = build_amount_rows(form, row);

    due_date_ = &date_field(body() + ".due_date", database.clock());
    form.add_row(row++, "Падеж *", due_date_->path(), DATE);

    interp.call({"ttk::combobox", category_combo(), "-textvariable", category_.name(), "-values",
                 labels_of(category_map_), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, category_combo());
    form.add_row(row++, "Категория *", category_combo(), ACROSS);

    build_notes(form, row++);
    form.add_buttons(
        row, 18, path(), "Запази", [this] { _save(); }, [this] { destroy(); });
    wire_gross();
}

// The amount with its currency, and for purchases and sales the VAT and gross rows.
int ItemEditDialog::build_amount_rows(FormGrid& form, int row) {
    interp.call({"ttk::entry", amount_entry(), "-textvariable", amount_.name()});
    form.add_row(row, has_vat() ? "Сума без ДДС *" : "Сума *", amount_entry(), NARROW);
    interp.call({"ttk::label", body() + ".currency", "-text", currency_});
    // The row advances here rather than in the add_row above, because the currency label shares
    // the amount's row.
    form.place(body() + ".currency", row++, 2, "w", tk::pad(8, 0));
    if (!has_vat()) return row;

    interp.call({"ttk::combobox", vat_combo(), "-textvariable", vat_.name(), "-values",
                 labels_of(vat_map_), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, vat_combo());
    form.add_row(row++, "ДДС *", vat_combo(), NARROW);

    interp.call({"ttk::label", body() + ".gross", "-text", format_money(0, currency_), "-font",
                 arial_bold(10)});
    form.add_row(row++, "Сума с ДДС", body() + ".gross", {.field_sticky = "w"});
    return row;
}

void ItemEditDialog::build_notes(FormGrid& form, int row) {
    make_notes_area(interp, notes());
    // Top-aligned, so the label stays beside the first line of a tall area.
    form.add_row(row, "Бележки", notes(),
                 {.label_sticky = "nw", .field_sticky = "nsew", .field_span = 2});
    form.stretch_row(row);
}

// Wired before the form is filled, so an existing item shows its gross at once.
void ItemEditDialog::wire_gross() {
    if (!has_vat()) return;
    amount_.on_change([this] { _update_gross(); });
    vat_.on_change([this] { _update_gross(); });
}

// For a new item the first category is preselected and the remaining fields keep what _build gave
// them.
void ItemEditDialog::_load() {
    if (existing_) {
        load_existing(*existing_);
    } else if (!category_map_.empty()) {
        category_.set(category_map_.front().first);
    }
}

void ItemEditDialog::load_existing(const CashItemView& item) {
    counterparty_.set(item.counterparty_name.value_or(""));
    if (!has_vat()) description_.set(item.description.value_or(""));
    document_date_->set(item.document_date);
    document_number_.set(item.document_number.value_or(""));
    // The same entry holds the net amount for purchases and sales and the gross amount for
    // expenses, so the value loaded has to follow the item type.
    amount_.set(minor_to_decimal(has_vat() ? item.net_amount_minor : item.gross_amount_minor));
    if (has_vat()) vat_.set(item.vat_label.value_or(NO_VAT));
    due_date_->set(item.due_date);
    category_.set(item.category_name.value_or(""));
    // Inserting at 1.0 adds to the text rather than replacing it, so the area is expected to be
    // empty.
    if (item.notes) interp.call({notes(), "insert", "1.0", *item.notes});
}

// Prefills the form and redirects saving: once a non-empty `write` is set, _save calls it in place
// of the database, even if the dialog has an item id. Purchases and sales have no description
// field, so the draft's description is kept aside for checked_input to put back.
void ItemEditDialog::fill_in(const CashItemInput& draft,
                             std::function<void(const CashItemInput&)> write) {
    write_ = std::move(write);
    counterparty_.set(draft.counterparty_name.value_or(""));
    if (has_vat()) {
        kept_description_ = draft.description;
    } else {
        description_.set(draft.description.value_or(""));
    }
    document_date_->set(draft.document_date);
    document_number_.set(draft.document_number.value_or(""));
    // An expense draft without a gross amount falls back to its net amount.
    amount_.set(minor_to_decimal(has_vat()
                                     ? draft.net_amount_minor
                                     : draft.gross_amount_minor.value_or(draft.net_amount_minor)));
    // The variables hold labels, so the draft's ids are translated back through the maps. An id
    // found in neither list leaves the current selection as it was.
    for (const auto& [label, rate] : vat_map_) {
        if (draft.vat_rate_id == rate.id) vat_.set(label);
    }
    due_date_->set(draft.due_date);
    for (const auto& [name, id] : category_map_) {
        if (draft.category_id == id) category_.set(name);
    }
    if (draft.notes) interp.call({notes(), "insert", "1.0", *draft.notes});
}

void ItemEditDialog::_update_gross() {
    // A write to a variable may come after the window has gone.
    if (!has_vat() || !exists()) return;
    // Starting from the dash means a failed parse needs no further handling. A net of 100.00 at
    // 2000 basis points shows 120.00; with no matching rate the net itself is shown.
    std::string shown = EM_DASH;
    try {
        const Minor net = money_to_minor(amount_.get());
        const VatRate* rate = find_vat(vat_map_, vat_.get());
        shown = format_money(rate ? gross_from_net(net, rate->rate_basis_points) : net, currency_);
    } catch (const ValidationError&) {
        // An empty or half-typed amount has no gross yet.
    }
    interp.call({body() + ".gross", "configure", "-text", shown});
}

// The lambda returns false when the user declines to add a counterparty, and nothing is written
// then. Validation and database errors leave it as exceptions, with constraint_box supplying the
// message for a refused constraint.
void ItemEditDialog::_save() {
    write_and_close_unless_declined(
        [&] {
            const std::optional<CashItemInput> input = checked_input();
            if (!input) return false;
            if (write_) {
                write_(*input);
            } else if (item_id_) {
                database.update_cash_item(*item_id_, *input);
            } else {
                database.add_cash_item(*input);
            }
            return true;
        },
        constraint_box);
}

// Tells two failures apart: invalid input throws ValidationError, while an empty result means the
// user answered no to adding the counterparty.
std::optional<CashItemInput> ItemEditDialog::checked_input() {
    document_date_->checked("Дата");
    due_date_->checked("Падеж");
    const Minor amount = money_to_minor(amount_.get());
    if (amount <= 0) throw ValidationError("Сумата трябва да бъде по-голяма от нула.");
    const std::string name = trimmed(counterparty_.get());
    if (has_vat() && name.empty()) throw ValidationError("Контрагентът е задължителен.");
    // The order of the conditions keeps the question for names that are neither empty nor known,
    // so an expense without a recipient passes silently.
    if (!name.empty() && !is_known_counterparty(name) && !confirm_counterparty(name)) {
        return std::nullopt;
    }
    const std::optional<Id> category_id = id_for_label(category_map_, category_.get());
    if (!category_id) throw ValidationError("Изберете категория.");

    std::optional<Id> vat_rate_id;
    // An expense gets no rate id whatever the VAT variable holds, and a label missing from the
    // list leaves the id empty too.
    if (const VatRate* rate = find_vat(vat_map_, vat_.get()); has_vat() && rate) {
        vat_rate_id = rate->id;
    }
    return CashItemInput{
        .item_type = item_type_,
        .counterparty_name = name,
        .description = has_vat() ? kept_description_.value_or("") : trimmed(description_.get()),
        .document_date = document_date_->get(),
        .document_number = trimmed(document_number_.get()),
        .net_amount_minor = amount,
        .gross_amount_minor = amount,
        .vat_rate_id = vat_rate_id,
        .due_date = due_date_->get(),
        .category_id = category_id,
        .notes = trimmed(notes_text(interp, notes())),
    };
}

// A name the books know in any letter case, Cyrillic included: the store
// uses that counterparty, so there is nothing to add and nothing to ask.
bool ItemEditDialog::is_known_counterparty(const std::string& name) const {
    // The typed name is lowered once and compared with the lowered form of the names read when the
    // dialog opened.
    const std::string key = lower_case(name);
    return std::any_of(counterparty_map_.begin(), counterparty_map_.end(),
                       [&](const auto& known) { return lower_case(known.first) == key; });
}

// Asks without adding anything itself; a yes just lets checked_input carry on with the typed name.
bool ItemEditDialog::confirm_counterparty(const std::string& name) {
    return tk::prompts().ask_yes_no(
        path(), "Нов контрагент", "„" + name + "“ не съществува. Да бъде ли добавен автоматично?");
}

}  // namespace krestal
