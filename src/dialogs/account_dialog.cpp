#include "dialogs/account_dialog.h"

#include <vector>

#include "dialogs/form_grid.h"
#include "dialogs/notes_area.h"
#include "tk/dropdown_width.h"
#include "utils/codes.h"
#include "utils/text.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TITLE = "Сметка или каса";
constexpr const char* NAME_TAKEN = "Това име вече съществува.";

Obj type_labels() {
    std::vector<Obj> labels;
    for (const auto& [code, label] : ACCOUNT_LABELS) labels.emplace_back(label);
    return Obj::list(labels);
}

std::string preset_type(const std::optional<AccountView>& existing) {
    return std::string(label_for(ACCOUNT_LABELS, existing ? existing->account_type : ACCOUNT_BANK));
}

}  // namespace

AccountDialog::AccountDialog(tk::Interp& interp, const std::string& parent,
                             const Database& database, std::optional<AccountView> existing)
    : ModalDialog(interp, parent, TITLE, 500, 400),
      database(database),
      existing_(std::move(existing)),
      name_(var(existing_ ? existing_->name : "")),
      account_type_(var(preset_type(existing_))),
      iban_(var(existing_ ? existing_->iban.value_or("") : "")) {
    build();
}

void AccountDialog::build() {
    FormGrid form(interp, body(), TITLE, 20);

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_.name()});
    form.add_row(1, "Наименование *", body() + ".name");
    interp.call({"ttk::combobox", type_combo(), "-textvariable", account_type_.name(), "-values",
                 type_labels(), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, type_combo());
    form.add_row(2, "Тип *", type_combo());
    interp.call({"ttk::entry", body() + ".iban", "-textvariable", iban_.name()});
    form.add_row(3, "IBAN", body() + ".iban");
    make_notes_area(interp, notes());
    if (existing_ && existing_->notes) interp.call({notes(), "insert", "1.0", *existing_->notes});
    // Top-aligned, so the label stays beside the first line of a tall area.
    form.add_row(4, "Бележки", notes(), {.label_sticky = "nw", .field_sticky = "nsew"});
    form.stretch_row(4);

    form.add_buttons(
        5, 16, path(), "Запази", [this] { _save(); }, [this] { destroy(); });
}

void AccountDialog::_save() {
    // The only constraint a valid account can break is the unique name. An
    // unknown type label is left to the store's own check.
    write_and_close(
        [&] {
            database.save_account(
                name_.get(), code_for(ACCOUNT_LABELS, account_type_.get()).value_or(AccountType{}),
                trimmed(notes_text(interp, notes())),
                existing_ ? std::optional<Id>(existing_->id) : std::nullopt, iban_.get());
        },
        refused_with(NAME_TAKEN));
}

}  // namespace krestal
