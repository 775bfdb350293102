#include "dialogs/category_dialog.h"

#include <vector>

#include "dialogs/form_grid.h"
#include "utils/codes.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TITLE = "Категория";
constexpr const char* CATEGORY_TAKEN = "Тази категория вече съществува.";

Obj kind_labels() {
    std::vector<Obj> labels;
    for (const auto& [code, label] : ITEM_LABELS) labels.emplace_back(label);
    return Obj::list(labels);
}

std::string preset_kind(const std::optional<Category>& existing) {
    const int code = existing ? static_cast<int>(existing->item_type) : ITEM_PURCHASE;
    return std::string(label_for(ITEM_LABELS, code));
}

}  // namespace

CategoryDialog::CategoryDialog(tk::Interp& interp, const std::string& parent,
                               const Database& database, std::optional<Category> existing)
    : ModalDialog(interp, parent, TITLE, 470, 270),
      database(database),
      existing_(std::move(existing)),
      name_(std::make_unique<tk::Var>(interp, existing_ ? existing_->name : "")),
      item_type_(std::make_unique<tk::Var>(interp, preset_kind(existing_))) {
    build();
}

CategoryDialog::~CategoryDialog() {
    try {
        // The widgets are bound to this object's variables, which go before
        // the base class would close the window.
        destroy();
    } catch (...) {
        // A destructor never throws; the window goes with the interpreter anyway.
    }
}

void CategoryDialog::build() {
    form_grid::begin(interp, body(), TITLE, 20);

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_->name()});
    form_grid::add_row(interp, body(), 1, "Наименование *", body() + ".name");
    interp.call({"ttk::combobox", type_combo(), "-textvariable", item_type_->name(), "-values",
                 kind_labels(), "-state", "readonly"});
    form_grid::add_row(interp, body(), 2, "Вид *", type_combo());

    form_grid::add_buttons(
        interp, body(), path(), 3, 24, "Запази", [this] { _save(); }, [this] { destroy(); });
}

void CategoryDialog::_save() {
    // The kinds offered are all valid, so only the unique name and kind can refuse.
    write_and_close(
        [&] {
            database.save_category(name_->get(), code_for(ITEM_LABELS, item_type_->get()),
                                   existing_ ? std::optional<Id>(existing_->id) : std::nullopt);
        },
        CATEGORY_TAKEN);
}

}  // namespace krestal
