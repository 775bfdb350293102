/*
 * Gives the shared master-data form what an account needs: its texts and size, the preset type,
 * rows for IBAN and notes, and the store call that saves them. The fields start from the account
 * being edited, or empty with the bank type for a new one.
 */
#include "dialogs/account_dialog.h"

#include <utility>

#include "dialogs/notes_area.h"
#include "utils/codes.h"
#include "utils/text.h"

namespace krestal {
namespace {

MasterDataDialog::Form account_form() {
    return {.title = "Сметка или каса",
            .width = 500,
            .height = 400,
            .kind_label = "Тип *",
            .kind_labels = labels_of_codes(ACCOUNT_LABELS),
            .buttons_gap = 16,
            .name_taken = "Това име вече съществува."};
}

std::string preset_type(const std::optional<AccountView>& existing) {
    return std::string(label_for(ACCOUNT_LABELS, existing ? existing->account_type : ACCOUNT_BANK));
}

}  // namespace

// The base is initialised before the members, so its arguments read `existing` before it is moved;
// `iban_` then reads the moved-to copy. build() waits for this body because a virtual call from
// the base's constructor could not reach this class's add_rows().
AccountDialog::AccountDialog(tk::Interp& interp, const std::string& parent,
                             const Database& database, std::optional<AccountView> existing)
    : MasterDataDialog(interp, parent, database, account_form(), existing ? existing->name : "",
                       preset_type(existing)),
      existing_(std::move(existing)),
      iban_(var(existing_ ? existing_->iban.value_or("") : "")) {
    build();
}

// Takes two rows and returns the next free one: from row 3, IBAN is on 3, notes on 4, and 5 is
// returned.
int AccountDialog::add_rows(FormGrid& form, int row) {
    interp.call({"ttk::entry", body() + ".iban", "-textvariable", iban_.name()});
    form.add_row(row++, "IBAN", body() + ".iban");
    make_notes_area(interp, notes());
    if (existing_ && existing_->notes) interp.call({notes(), "insert", "1.0", *existing_->notes});
    // Top-aligned, so the label stays beside the first line of a tall area.
    form.add_row(row, "Бележки", notes(), {.label_sticky = "nw", .field_sticky = "nsew"});
    form.stretch_row(row);
    return row + 1;
}

void AccountDialog::write() {
    // An unknown type label is left to the store's own check.
    database.save_account(name().get(),
                          code_for(ACCOUNT_LABELS, account_type().get()).value_or(AccountType{}),
                          trimmed(notes_text(interp, notes())),
                          existing_ ? std::optional<Id>(existing_->id) : std::nullopt, iban_.get());
}

}  // namespace krestal
