/*
 * Edits a counterparty's name and its roles, which are stored as bits of one number but shown as
 * separate check marks. tick() splits the number into marks when the dialog opens, and roles()
 * joins them again when it is saved. At least one role must be ticked before the store is called.
 */
#include "dialogs/counterparty_dialog.h"

#include <utility>

#include "dialogs/form_grid.h"
#include "utils/codes.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TITLE = "Контрагент";
constexpr const char* NAME_TAKEN = "Това име вече съществува.";

// The check mark of a role bit: the edited counterparty's, else the default's.
const char* tick(const std::optional<Counterparty>& existing, std::int64_t bit) {
    // With roles 5, the bits 1 and 4 give "1" and the bit 2 gives "0".
    const std::int64_t roles = existing ? existing->roles : DEFAULT_ROLES;
    return (roles & bit) != 0 ? "1" : "0";
}

// Matches the -onvalue given to the check buttons in build_roles(); change the two together.
bool ticked(const tk::Var& mark) {
    return mark.get() == "1";
}

}  // namespace

// The marks are made from `existing_`, which is declared before them and so already holds the
// moved counterparty.
CounterpartyDialog::CounterpartyDialog(tk::Interp& interp, const std::string& parent,
                                       const Database& database,
                                       std::optional<Counterparty> existing)
    : ModalDialog(interp, parent, TITLE, 500, 330),
      database(database),
      existing_(std::move(existing)),
      name_(var(existing_ ? existing_->name : "")),
      supplier_(var(tick(existing_, ROLE_SUPPLIER))),
      client_(var(tick(existing_, ROLE_CLIENT))),
      other_(var(tick(existing_, ROLE_OTHER))) {
    build();
}

// Each role has a bit of its own, so adding equals combining: supplier 1 and client 2 give 3. No
// mark gives 0, which _save() refuses.
std::int64_t CounterpartyDialog::roles() const {
    return (ticked(supplier_) ? ROLE_SUPPLIER : 0) + (ticked(client_) ? ROLE_CLIENT : 0) +
           (ticked(other_) ? ROLE_OTHER : 0);
}

void CounterpartyDialog::build() {
    FormGrid form(interp, body(), TITLE, 20);

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_.name()});
    form.add_row(1, "Име *", body() + ".name");
    build_roles(form, 2);

    form.add_buttons(
        3, 24, path(), "Запази", [this] { _save(); }, [this] { destroy(); });
}

void CounterpartyDialog::build_roles(FormGrid& form, int row) {
    interp.call({"ttk::frame", roles_frame()});
    // The order here decides the index each button gets, and so which role role_button(0) to
    // role_button(2) name.
    const std::pair<std::int64_t, tk::Var*> marks[] = {
        {ROLE_SUPPLIER, &supplier_}, {ROLE_CLIENT, &client_}, {ROLE_OTHER, &other_}};
    int index = 0;
    for (const auto& [role, mark] : marks) {
        const std::string_view text = label_for(ROLE_LABELS, role);
        const std::string button = role_button(index++);
        interp.call({"ttk::checkbutton", button, "-text", text, "-variable", mark->name(),
                     "-onvalue", "1", "-offvalue", "0"});
        interp.call({"pack", button, "-anchor", "w"});
    }
    // Top-aligned, so the label stays beside the first check mark.
    form.add_row(row, "Роли", roles_frame(), {.label_sticky = "nw", .field_sticky = "w"});
}

void CounterpartyDialog::_save() {
    // Name and roles are all a counterparty save writes; only the unique name can refuse.
    write_and_close(
        [&] {
            // Read once, so the value checked is the value saved. The throw comes before the store
            // call, so nothing is written without a role.
            const std::int64_t chosen = roles();
            if (chosen == 0) throw ValidationError("Изберете поне една роля.");
            database.save_counterparty(name_.get(), chosen,
                                       existing_ ? std::optional<Id>(existing_->id) : std::nullopt);
        },
        refused_with(NAME_TAKEN));
}

}  // namespace krestal
