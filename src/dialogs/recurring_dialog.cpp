/*
 * Fills a form for one recurring payment and turns it back into a RecurringInput for the database.
 * The constructor reads the currency and the VAT rates, builds the widgets, loads an existing
 * obligation if it was given an id, and then runs _kind_changed(), which fits the categories and
 * the VAT field to the kind now shown. Saving goes the other way: checked_input() reads the
 * fields, ask_about_the_past() may add a date to a new obligation, and the store gets the result.
 * All of that runs inside the base's write helper, so a refusal thrown at any step leaves the form
 * open.
 */
#include "dialogs/recurring_dialog.h"

#include <charconv>

#include "dialogs/choice_lists.h"
#include "dialogs/notes_area.h"
#include "models/recurring_booking.h"
#include "tk/dropdown_width.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/recurrence.h"
#include "utils/text.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* DEFAULT_VAT = "20%";
constexpr const char* CHECKBOX_ON = "1";
// The category is optional: the first entry of its list is none.
constexpr const char* NO_CATEGORY = "—";

const FormGrid::Layout FORM_LAYOUT{
    .padding = 20, .row_gap = 4, .columns = 3, .cancel_style = "Secondary.TButton"};
// The form has three columns: a field placed ACROSS takes the two after the label, while a NARROW
// one leaves the third free, as the amount does for its currency.
constexpr FormGrid::Placement ACROSS{.field_span = 2};
constexpr FormGrid::Placement NARROW{.field_span = 1};
constexpr FormGrid::Placement LEFT{.field_sticky = "w"};

// The order of the dropdown, and also the whole set that chosen_type() can recognise from a label.
constexpr ItemType KINDS[] = {ITEM_PURCHASE, ITEM_SALE, ITEM_EXPENSE};

Obj period_words() {
    std::vector<Obj> words;
    for (int months : RECURRENCE_PERIODS) words.emplace_back(period_in_words(months));
    return Obj::list(words);
}

// Turns the words of the dropdown back into months by comparing them with the same
// period_in_words() texts that filled the list, so the two cannot drift apart. Gives 0 when
// nothing matches.
int months_of(const std::string& words) {
    for (int months : RECURRENCE_PERIODS) {
        if (period_in_words(months) == words) return months;
    }
    return 0;
}

// Accepts a number only when it takes up the whole trimmed text: " 30 " gives 30, while "30 дни"
// stops the parser before the end and is refused. Empty text, a leading plus and a number too
// large for an int are refused too.
int whole_days(const std::string& text) {
    const std::string digits = trimmed(text);
    int days = -1;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), days);
    if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size()) {
        throw ValidationError("Падежът трябва да бъде от 0 до 365 дни след датата на плащането.");
    }
    return days;
}

}  // namespace

RecurringDialog::RecurringDialog(tk::Interp& interp, const std::string& parent,
                                 const Database& database, std::optional<Id> recurring_id)
    : ModalDialog(interp, parent, "Регулярно плащане", 660, 690),
      database(database),
      recurring_id_(recurring_id),
      kind_(var(std::string(label_for(ITEM_LABELS, ITEM_EXPENSE)))),
      counterparty_(var()),
      description_(var()),
      amount_(var()),
      vat_(var(DEFAULT_VAT)),
      category_(var()),
      period_(var(period_in_words(1))),
      due_days_(var("0")),
      active_(var(CHECKBOX_ON)) {
    // The currency and the VAT map come before build(), which copies both into widgets once.
    // Without a base currency the label beside the amount stays empty.
    if (std::optional<Currency> base = database.base_currency()) currency_ = base->code;
    for (const VatRate& rate : database.list_vat_rates())
        vat_map_.emplace_back(rate.label, rate.id);
    build();
    if (recurring_id_) {
        if (std::optional<RecurringView> obligation = database.get_recurring(*recurring_id_)) {
            load(*obligation);
        }
    }
    // Runs after load(), so that the categories offered are those of the loaded kind and the
    // loaded category can be checked against them. A new obligation needs it as well, since
    // build() leaves the category list without values.
    _kind_changed();
    focus_first(kind_combo());
}

void RecurringDialog::build() {
    FormGrid form(interp, body(), "Регулярно плащане", 14, FORM_LAYOUT);
    int row = 1;
    std::vector<Obj> kinds;
    for (ItemType kind : KINDS) kinds.emplace_back(std::string(label_for(ITEM_LABELS, kind)));
    interp.call({"ttk::combobox", kind_combo(), "-textvariable", kind_.name(), "-values",
                 Obj::list(kinds), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, kind_combo());
    form.add_row(row++, "Вид *", kind_combo(), NARROW);
    // Tk sends this event when the user picks an entry, not when the variable is set from code,
    // which is why the constructor calls _kind_changed() itself.
    interp.call({"bind", kind_combo(), "<<ComboboxSelected>>",
                 interp.command_for(path(), [this] { _kind_changed(); })});

    std::vector<Obj> names;
    for (const Counterparty& counterparty : database.list_counterparties()) {
        names.emplace_back(counterparty.name);
    }
    // Not readonly, unlike the other dropdowns: the user may type a name that is not in the list,
    // and the input carries the name rather than an id.
    interp.call({"ttk::combobox", body() + ".counterparty", "-textvariable", counterparty_.name(),
                 "-values", Obj::list(names)});
    tk::fit_dropdown_to_entries(interp, body() + ".counterparty");
    form.add_row(row++, "Контрагент", body() + ".counterparty", ACROSS);

    interp.call({"ttk::entry", body() + ".description", "-textvariable", description_.name()});
    form.add_row(row++, "Описание *", body() + ".description", ACROSS);

    interp.call({"ttk::combobox", category_combo(), "-textvariable", category_.name(), "-state",
                 "readonly"});
    form.add_row(row++, "Категория", category_combo(), ACROSS);

    interp.call({"ttk::entry", body() + ".amount", "-textvariable", amount_.name()});
    // The row number is not advanced here, because the currency label goes into the third column
    // of the same row.
    form.add_row(row, "Сума *", body() + ".amount", NARROW);
    interp.call({"ttk::label", body() + ".currency", "-text", currency_});
    form.place(body() + ".currency", row++, 2, "w", tk::pad(8, 0));

    interp.call({"ttk::combobox", vat_combo(), "-textvariable", vat_.name(), "-values",
                 labels_of(vat_map_), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, vat_combo());
    form.add_row(row++, "ДДС", vat_combo(), NARROW);

    interp.call({"ttk::combobox", body() + ".period", "-textvariable", period_.name(), "-values",
                 period_words(), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, body() + ".period");
    form.add_row(row++, "Повтаря се *", body() + ".period", NARROW);

    first_date_ = &date_field(body() + ".first_date", database.clock());
    form.add_row(row++, "Първа дата *", first_date_->path(), LEFT);
    interp.call(
        {"ttk::entry", body() + ".due_days", "-textvariable", due_days_.name(), "-width", 6});
    form.add_row(row++, "Падеж след (дни) *", body() + ".due_days", LEFT);
    last_date_ = &date_field(body() + ".last_date", database.clock());
    // A date field created with empty text starts at today, so the optional last date has to be
    // cleared afterwards; left as it was, a new obligation would end today.
    last_date_->set("");
    form.add_row(row++, "Последна дата", last_date_->path(), LEFT);

    interp.call(
        {"ttk::checkbutton", body() + ".active", "-text", "Активно", "-variable", active_.name()});
    form.add_row(row++, "", body() + ".active", LEFT);

    make_notes_area(interp, notes());
    form.add_row(row, "Бележки", notes(),
                 {.label_sticky = "nw", .field_sticky = "nsew", .field_span = 2});
    // The notes row takes the spare height, so the row number moves on only after this call.
    form.stretch_row(row++);
    form.add_buttons(
        row, 14, path(), "Запази", [this] { _save(); }, [this] { destroy(); });
}

// Writes the stored values into the variables that the widgets show. It needs the widgets from
// build(), and it sets the category by name before the map of categories exists; _kind_changed()
// settles whether that name stays.
void RecurringDialog::load(const RecurringView& obligation) {
    kind_.set(std::string(label_for(ITEM_LABELS, obligation.item_type)));
    counterparty_.set(obligation.counterparty_name.value_or(""));
    description_.set(obligation.description);
    amount_.set(minor_to_decimal(obligation.net_amount_minor));
    // A rate that is not in the map leaves the field at DEFAULT_VAT. For an expense this does not
    // reach the store, since checked_input() skips the VAT field then.
    for (const auto& [label, id] : vat_map_) {
        if (obligation.vat_rate_id == id) vat_.set(label);
    }
    category_.set(obligation.category_name.value_or(NO_CATEGORY));
    period_.set(period_in_words(obligation.every_months));
    first_date_->set(obligation.first_date);
    due_days_.set(std::to_string(obligation.due_days));
    last_date_->set(obligation.last_date.value_or(""));
    active_.set(obligation.is_active ? CHECKBOX_ON : "0");
    // A text widget has no -textvariable, so the notes are inserted directly; the area is still
    // empty at this point.
    if (obligation.notes) interp.call({notes(), "insert", "1.0", *obligation.notes});
}

ItemType RecurringDialog::chosen_type() const {
    for (ItemType kind : KINDS) {
        if (kind_.get() == label_for(ITEM_LABELS, kind)) return kind;
    }
    // The dropdown is readonly and holds just these labels, so the fallback matters only for a
    // value set from code.
    return ITEM_EXPENSE;
}

void RecurringDialog::_kind_changed() {
    const ItemType kind = chosen_type();
    std::vector<Obj> names{Obj(NO_CATEGORY)};
    // Emptied first, or a category of the previous kind would still be found below and survive the
    // change.
    category_map_.clear();
    for (const Category& category : database.list_categories(kind)) {
        category_map_.emplace_back(category.name, category.id);
        names.emplace_back(category.name);
    }
    interp.call({category_combo(), "configure", "-values", Obj::list(names)});
    tk::fit_dropdown_to_entries(interp, category_combo());
    // A category of another kind does not carry over; none is a choice too.
    if (!id_for_label(category_map_, category_.get())) category_.set(NO_CATEGORY);
    // Changes the disabled flag alone: the field stays readonly, and its rate is kept, so going
    // from sale to expense and back brings the same rate up again.
    interp.call({vat_combo(), "state", kind == ITEM_EXPENSE ? "disabled" : "!disabled"});
}

// Reads the form from top to bottom and throws at the first field that is refused, so the user
// sees one message at a time. The dash for no category is not in the map and therefore gives no
// id.
RecurringInput RecurringDialog::checked_input() {
    RecurringInput input;
    input.item_type = chosen_type();
    input.counterparty_name = trimmed(counterparty_.get());
    input.description = trimmed(description_.get());
    input.category_id = id_for_label(category_map_, category_.get());
    input.net_amount_minor = money_to_minor(amount_.get());
    // The disabled field still holds a rate, which must not be stored with an expense.
    if (input.item_type != ITEM_EXPENSE) input.vat_rate_id = id_for_label(vat_map_, vat_.get());
    input.every_months = months_of(period_.get());
    input.first_date = first_date_->checked("Първа дата");
    input.due_days = whole_days(due_days_.get());
    // A last date that is blank or just spaces means no end, so it is checked only when something
    // was typed.
    if (!trimmed(last_date_->variable().get()).empty()) {
        input.last_date = last_date_->checked("Последна дата");
    }
    input.notes = trimmed(notes_text(interp, notes()));
    input.is_active = active_.get() == CHECKBOX_ON;
    return input;
}

void RecurringDialog::_save() {
    // The fields are read inside the callback, so a ValidationError from them is shown in the same
    // way as a refusal by the database. An existing obligation is saved without the question about
    // past payments.
    write_and_close_unless_declined([&] {
        RecurringInput input = checked_input();
        if (!recurring_id_ && !ask_about_the_past(input)) return false;
        database.save_recurring(input, recurring_id_);
        return true;
    });
}

// A new obligation that began before today has payments already past: were
// they made before the program? Asked once, when it is saved first; false
// when the user cancelled the question, and nothing is saved then.
bool RecurringDialog::ask_about_the_past(RecurringInput& input) const {
    const std::string today = database.today();
    // Counts up to yesterday, so a payment due today is not past. With a first date of 15 January,
    // a monthly period and today 15 March, the limit is 14 March and the count is 2.
    const std::size_t past =
        occurrence_dates(input.first_date, input.every_months, input.last_date, add_days(today, -1))
            .size();
    if (past == 0) return true;
    const std::string question =
        past == 1
            ? "1 плащане е с дата преди днес. Направено ли е преди програмата?\n\n„Да“ го "
              "отбелязва като пропуснато „преди програмата“ и прогнозата не го очаква; „Не“ "
              "го оставя за плащане."
            : std::to_string(past) +
                  " плащания са с дата преди днес. Направени ли са преди програмата?\n\n„Да“ "
                  "ги отбелязва като пропуснати „преди програмата“ и прогнозата не ги очаква; "
                  "„Не“ ги оставя за плащане.";
    const std::optional<bool> made =
        tk::prompts().ask_yes_no_cancel(path(), "Минали плащания",
                                        "Регулярното плащане започва на " + input.first_date +
                                            ": " + question + " „Отказ“ връща към формата.");
    // Three answers: cancel gives no value and stops the save, "Да" records today as the limit for
    // payments made earlier, and "Не" leaves that field unset and saves all the same.
    if (!made) return false;
    if (*made) input.paid_before = today;
    return true;
}

}  // namespace krestal
