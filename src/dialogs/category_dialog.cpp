#include "dialogs/category_dialog.h"

#include <utility>

#include "utils/codes.h"

namespace krestal {
namespace {

MasterDataDialog::Form category_form() {
    return {.title = "Категория",
            .width = 470,
            .height = 270,
            .kind_label = "Вид *",
            .kind_labels = labels_of_codes(ITEM_LABELS),
            .buttons_gap = 24,
            .name_taken = "Тази категория вече съществува."};
}

std::string preset_kind(const std::optional<Category>& existing) {
    return std::string(label_for(ITEM_LABELS, existing ? existing->item_type : ITEM_PURCHASE));
}

}  // namespace

CategoryDialog::CategoryDialog(tk::Interp& interp, const std::string& parent,
                               const Database& database, std::optional<Category> existing)
    : MasterDataDialog(interp, parent, database, category_form(), existing ? existing->name : "",
                       preset_kind(existing)),
      existing_(std::move(existing)) {
    build();
}

void CategoryDialog::write() {
    // The kinds offered are all valid, so only the unique name and kind can
    // refuse; an unknown kind label is left to the table's own check.
    database.save_category(name().get(),
                           code_for(ITEM_LABELS, item_type().get()).value_or(ItemType{}),
                           existing_ ? std::optional<Id>(existing_->id) : std::nullopt);
}

}  // namespace krestal
