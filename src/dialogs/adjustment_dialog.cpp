#include "dialogs/adjustment_dialog.h"

#include <optional>

#include "dialogs/form_grid.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"

namespace krestal {
namespace {

using tk::Obj;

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

AdjustmentDialog::AdjustmentDialog(tk::Interp& interp, const std::string& parent,
                                   const Database& database, bool opening)
    : ModalDialog(interp, parent, title_for(opening), 520, 410),
      database(database),
      opening_(opening),
      account_map_(account_choices(database)),
      account_(std::make_unique<tk::Var>(
          interp, account_map_.empty() ? std::string() : account_map_.front().first)),
      direction_(std::make_unique<tk::Var>(interp, INCOMING)),
      amount_(std::make_unique<tk::Var>(interp)),
      description_(std::make_unique<tk::Var>(interp, description_for(opening))) {
    build();
}

AdjustmentDialog::~AdjustmentDialog() {
    try {
        // The widgets are bound to this object's variables and date field,
        // which go before the base class would close the window.
        destroy();
    } catch (...) {
        // A destructor never throws; the window goes with the interpreter anyway.
    }
}

void AdjustmentDialog::build() {
    form_grid::begin(interp, body(), heading_for(opening_), 18);

    interp.call({"ttk::combobox", account_combo(), "-textvariable", account_->name(), "-values",
                 choice_labels(account_map_), "-state", "readonly"});
    form_grid::add_row(interp, body(), 1, "Сметка/каса *", account_combo());
    tx_date_ = std::make_unique<DateEntry>(interp, body() + ".date");
    form_grid::add_row(interp, body(), 2, "Дата *", tx_date_->path(), "w", "w");
    interp.call({"ttk::combobox", direction_combo(), "-textvariable", direction_->name(), "-values",
                 Obj::list({INCOMING, OUTGOING}), "-state", "readonly"});
    form_grid::add_row(interp, body(), 3, "Посока *", direction_combo());
    interp.call({"ttk::entry", body() + ".amount", "-textvariable", amount_->name()});
    form_grid::add_row(interp, body(), 4, "Сума *", body() + ".amount");
    interp.call({"ttk::entry", body() + ".description", "-textvariable", description_->name()});
    form_grid::add_row(interp, body(), 5, "Описание *", body() + ".description");

    form_grid::add_buttons(
        interp, body(), path(), 6, 24, "Запиши", [this] { _save(); }, [this] { destroy(); });
}

// The dialog's own checks, in the order the user is told about them.
AdjustmentRequest AdjustmentDialog::checked_request() {
    parse_iso_date(tx_date_->get());
    const std::optional<Id> account_id = chosen_account(account_map_, account_->get());
    if (!account_id) throw ValidationError("Създайте и изберете сметка или каса.");
    const std::string description = trimmed(description_->get());
    if (description.empty()) throw ValidationError("Въведете описание.");
    return AdjustmentRequest{
        .transaction_date = tx_date_->get(),
        .account_id = *account_id,
        .amount_minor = money_to_minor(amount_->get()),
        .incoming = direction_->get() == INCOMING,
        .description = description,
        .opening = opening_,
    };
}

void AdjustmentDialog::_save() {
    write_and_close([&] { database.create_adjustment(checked_request()); });
}

}  // namespace krestal
