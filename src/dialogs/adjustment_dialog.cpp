/*
 * Shows one form for two kinds of booking, an opening balance or a correction; `opening_` selects
 * the texts and is passed on in the request. The constructor loads the accounts and presets the
 * fields before build() binds widgets to them. On saving, checked_request() turns the field texts
 * into a request and the store books it.
 */
#include "dialogs/adjustment_dialog.h"

#include <optional>

#include "dialogs/form_grid.h"
#include "tk/dropdown_width.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"

namespace krestal {
namespace {

using tk::Obj;

// These labels are also the field's values: checked_request() compares against INCOMING to find
// the direction.
constexpr const char* INCOMING = "Входяща";
constexpr const char* OUTGOING = "Изходяща";

const char* title_for(bool opening) {
    return opening ? "Начално салдо" : "Корекция на наличност";
}

const char* heading_for(bool opening) {
    return opening ? "Начално салдо" : "Корекция";
}

const char* description_for(bool opening) {
    return opening ? "Начално салдо" : "Корекция на наличност";
}

}  // namespace

// `account_map_` is declared before `account_`, so the first account can be preselected from it.
// With no accounts the field stays empty and saving is refused.
AdjustmentDialog::AdjustmentDialog(tk::Interp& interp, const std::string& parent,
                                   const Database& database, bool opening)
    : ModalDialog(interp, parent, title_for(opening), 520, 410),
      database(database),
      opening_(opening),
      account_map_(account_choices(database)),
      account_(var(account_map_.empty() ? std::string() : account_map_.front().first)),
      direction_(var(INCOMING)),
      amount_(var()),
      description_(var(description_for(opening))) {
    build();
}

void AdjustmentDialog::build() {
    FormGrid form(interp, body(), heading_for(opening_), 18);

    interp.call({"ttk::combobox", account_combo(), "-textvariable", account_.name(), "-values",
                 choice_labels(account_map_), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, account_combo());
    form.add_row(1, "Сметка/каса *", account_combo());
    // `tx_date_` is null until this line, so the date can be read only after build().
    tx_date_ = &date_field(body() + ".date", database.clock());
    form.add_row(2, "Дата *", tx_date_->path(), {.field_sticky = "w"});
    interp.call({"ttk::combobox", direction_combo(), "-textvariable", direction_.name(), "-values",
                 Obj::list({INCOMING, OUTGOING}), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, direction_combo());
    form.add_row(3, "Посока *", direction_combo());
    interp.call({"ttk::entry", body() + ".amount", "-textvariable", amount_.name()});
    form.add_row(4, "Сума *", body() + ".amount");
    interp.call({"ttk::entry", body() + ".description", "-textvariable", description_.name()});
    form.add_row(5, "Описание *", body() + ".description");

    form.add_buttons(
        6, 24, path(), "Запиши", [this] { _save(); }, [this] { destroy(); });
}

// The dialog's own checks, in the order the user is told about them.
AdjustmentRequest AdjustmentDialog::checked_request() {
    tx_date_->checked("Дата");
    const std::optional<Id> account_id = chosen_account(account_map_, account_.get());
    if (!account_id) throw ValidationError("Създайте и изберете сметка или каса.");
    const std::string description = trimmed(description_.get());
    if (description.empty()) throw ValidationError("Въведете описание.");
    // The amount is converted last, so a missing account or description is reported before the
    // amount is looked at. Any direction other than INCOMING counts as outgoing.
    return AdjustmentRequest{
        .transaction_date = tx_date_->get(),
        .account_id = *account_id,
        .amount_minor = money_to_minor(amount_.get()),
        .incoming = direction_.get() == INCOMING,
        .description = description,
        .opening = opening_,
    };
}

void AdjustmentDialog::_save() {
    // The request is made inside the callback, so a ValidationError from the checks reaches
    // write_and_close() rather than being thrown before it starts.
    write_and_close([&] { database.create_adjustment(checked_request()); });
}

}  // namespace krestal
