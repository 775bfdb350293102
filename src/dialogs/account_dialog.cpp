#include "dialogs/account_dialog.h"

#include <vector>

#include "dialogs/form_grid.h"
#include "dialogs/notes_area.h"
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
    const int code = existing ? static_cast<int>(existing->account_type) : ACCOUNT_BANK;
    return std::string(label_for(ACCOUNT_LABELS, code));
}

}  // namespace

AccountDialog::AccountDialog(tk::Interp& interp, const std::string& parent,
                             const Database& database, std::optional<AccountView> existing)
    : ModalDialog(interp, parent, TITLE, 500, 360),
      database(database),
      existing_(std::move(existing)),
      name_(std::make_unique<tk::Var>(interp, existing_ ? existing_->name : "")),
      account_type_(std::make_unique<tk::Var>(interp, preset_type(existing_))) {
    build();
}

AccountDialog::~AccountDialog() {
    try {
        // The widgets are bound to this object's variables, which go before
        // the base class would close the window.
        destroy();
    } catch (...) {
        // A destructor never throws; the window goes with the interpreter anyway.
    }
}

void AccountDialog::build() {
    form_grid::begin(interp, body(), TITLE, 20);

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_->name()});
    form_grid::add_row(interp, body(), 1, "Наименование *", body() + ".name");
    interp.call({"ttk::combobox", type_combo(), "-textvariable", account_type_->name(), "-values",
                 type_labels(), "-state", "readonly"});
    form_grid::add_row(interp, body(), 2, "Тип *", type_combo());
    make_notes_area(interp, notes());
    if (existing_ && existing_->notes) interp.call({notes(), "insert", "1.0", *existing_->notes});
    // Top-aligned, so the label stays beside the first line of a tall area.
    form_grid::add_row(interp, body(), 3, "Бележки", notes(), "nw", "nsew");
    interp.call({"grid", "rowconfigure", body(), 3, "-weight", 1});

    form_grid::add_buttons(
        interp, body(), path(), 4, 16, "Запази", [this] { _save(); }, [this] { destroy(); });
}

void AccountDialog::_save() {
    // The only constraint a valid account can break is the unique name.
    write_and_close(
        [&] {
            database.save_account(name_->get(), code_for(ACCOUNT_LABELS, account_type_->get()),
                                  trimmed(notes_text(interp, notes())),
                                  existing_ ? std::optional<Id>(existing_->id) : std::nullopt);
        },
        NAME_TAKEN);
}

}  // namespace krestal
