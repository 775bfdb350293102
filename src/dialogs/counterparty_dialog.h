#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/database.h"
#include "dialogs/form_grid.h"
#include "dialogs/modal_dialog.h"
#include "tk/var.h"

namespace krestal {

// A supplier, client or other recipient: add one, or edit the one given.
class CounterpartyDialog : public ModalDialog {
  public:
    CounterpartyDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                       std::optional<Counterparty> existing = std::nullopt);

    const std::optional<Counterparty>& existing() const { return existing_; }
    tk::Var& name() { return name_; }
    // The check marks of the role bits 1, 2 and 4: "1" ticked, "0" not.
    tk::Var& supplier() { return supplier_; }
    tk::Var& client() { return client_; }
    tk::Var& other() { return other_; }
    // The roles the check marks stand for.
    std::int64_t roles() const;

    // Widget paths.
    std::string body() const { return path() + ".body"; }
    std::string roles_frame() const { return body() + ".roles"; }
    // The check buttons "Доставчик", "Клиент" and "Друг получател", index 0 to 2.
    std::string role_button(int index) const {
        return roles_frame() + ".role" + std::to_string(index);
    }
    std::string save_button() const { return body() + ".buttons.save"; }
    std::string cancel_button() const { return body() + ".buttons.cancel"; }

    // Handler of "Запази".
    void _save();

  private:
    void build();
    void build_roles(FormGrid& form, int row);

    const Database& database;
    std::optional<Counterparty> existing_;
    tk::Var& name_;
    tk::Var& supplier_;
    tk::Var& client_;
    tk::Var& other_;
};

}  // namespace krestal
