/*
 * Shows a form for moving money between two accounts and turns what is entered into one
 * create_transfer call. The account choices are loaded once, at construction, and serve both the
 * two lists and the lookup of the ids when saving. Each text field is bound to a Tk variable, so
 * saving reads the variables and not the widgets. Pressing the save button leads to _save, which
 * checks the form and writes inside a single write_and_close step.
 */
#include "dialogs/transfer_dialog.h"

#include <optional>

#include "dialogs/form_grid.h"
#include "tk/dropdown_width.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"

namespace krestal {
namespace {

// The label at `index`, or the first one when there are fewer, or nothing.
std::string label_at(const TransferDialog::AccountMap& map, std::size_t index) {
    if (map.empty()) return {};
    // With a single account, index 1 is past the end and falls back to entry 0, so both lists
    // start on the same account.
    return map[index < map.size() ? index : 0].first;
}

}  // namespace

TransferDialog::TransferDialog(tk::Interp& interp, const std::string& parent,
                               const Database& database)
    : ModalDialog(interp, parent, "Трансфер между сметки", 540, 420),
      database(database),
      account_map_(account_choices(database)),
      source_(var(label_at(account_map_, 0))),
      destination_(var(label_at(account_map_, 1))),
      amount_(var()),
      description_(var("Вътрешен трансфер")) {
    build();
}

void TransferDialog::build() {
    FormGrid form(interp, body(), "Вътрешен трансфер", 18);

    interp.call({"ttk::combobox", source_combo(), "-textvariable", source_.name(), "-values",
                 choice_labels(account_map_), "-state", "readonly"});
    // Needs the combobox to exist already, so it follows the call that creates it.
    tk::fit_dropdown_to_entries(interp, source_combo());
    form.add_row(1, "От сметка *", source_combo());
    interp.call({"ttk::combobox", destination_combo(), "-textvariable", destination_.name(),
                 "-values", choice_labels(account_map_), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, destination_combo());
    form.add_row(2, "Към сметка *", destination_combo());
    tx_date_ = &date_field(body() + ".date", database.clock());
    form.add_row(3, "Дата *", tx_date_->path(), {.field_sticky = "w"});
    interp.call({"ttk::entry", body() + ".amount", "-textvariable", amount_.name()});
    form.add_row(4, "Сума *", body() + ".amount");
    interp.call({"ttk::entry", body() + ".description", "-textvariable", description_.name()});
    form.add_row(5, "Описание", body() + ".description");

    form.add_buttons(
        6, 24, path(), "Прехвърли", [this] { _save(); }, [this] { destroy(); });
}

// The dialog's own checks; the store checks the accounts and the amount's sign.
TransferRequest TransferDialog::checked_request() {
    // The date is checked before the accounts, and the amount is parsed last, while the request is
    // filled in.
    tx_date_->checked("Дата");
    const std::optional<Id> source_id = chosen_account(account_map_, source_.get());
    const std::optional<Id> destination_id = chosen_account(account_map_, destination_.get());
    // Tests only that both labels lead to an id; the same account on both sides passes here and
    // goes on to the store.
    if (!source_id || !destination_id) throw ValidationError("Създайте и изберете две сметки.");
    return TransferRequest{
        .transaction_date = tx_date_->get(),
        .source_account_id = *source_id,
        .destination_account_id = *destination_id,
        .amount_minor = money_to_minor(amount_.get()),
        // The store trims it and falls back to its own default when it is empty.
        .description = description_.get(),
    };
}

void TransferDialog::_save() {
    // The request is built inside the lambda, so a ValidationError from the form is raised within
    // write_and_close, just like a failure of the store.
    write_and_close([&] { database.create_transfer(checked_request()); });
}

}  // namespace krestal
