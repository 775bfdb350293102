#include "dialogs/category_dialog.h"

#include <vector>

#include "dialogs/form_grid.h"
#include "tk/dropdown_width.h"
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
    return std::string(label_for(ITEM_LABELS, existing ? existing->item_type : ITEM_PURCHASE));
}

}  // namespace

CategoryDialog::CategoryDialog(tk::Interp& interp, const std::string& parent,
                               const Database& database, std::optional<Category> existing)
    : ModalDialog(interp, parent, TITLE, 470, 270),
      database(database),
      existing_(std::move(existing)),
      name_(var(existing_ ? existing_->name : "")),
      item_type_(var(preset_kind(existing_))) {
    build();
}

void CategoryDialog::build() {
    FormGrid form(interp, body(), TITLE, 20);

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_.name()});
    form.add_row(1, "Наименование *", body() + ".name");
    interp.call({"ttk::combobox", type_combo(), "-textvariable", item_type_.name(), "-values",
                 kind_labels(), "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, type_combo());
    form.add_row(2, "Вид *", type_combo());

    form.add_buttons(
        3, 24, path(), "Запази", [this] { _save(); }, [this] { destroy(); });
}

void CategoryDialog::_save() {
    // The kinds offered are all valid, so only the unique name and kind can
    // refuse; an unknown kind label is left to the table's own check.
    write_and_close(
        [&] {
            database.save_category(name_.get(),
                                   code_for(ITEM_LABELS, item_type_.get()).value_or(ItemType{}),
                                   existing_ ? std::optional<Id>(existing_->id) : std::nullopt);
        },
        refused_with(CATEGORY_TAKEN));
}

}  // namespace krestal
