#include "dialogs/category_dialog.h"

#include <vector>

#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TITLE = "Категория";
constexpr const char* CHECK_THE_DATA = "Проверете данните";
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

// A label in column 0 and its field in column 1, 7 pixels above and below.
void add_row(tk::Interp& interp, const std::string& body, int row, const std::string& text,
             const std::string& field) {
    const std::string label = body + ".label" + std::to_string(row);
    interp.call({"ttk::label", label, "-text", text});
    interp.call({"grid", label, "-row", row, "-column", 0, "-sticky", "w", "-padx",
                 Obj::list({0, 12}), "-pady", 7});
    interp.call({"grid", field, "-row", row, "-column", 1, "-sticky", "ew", "-pady", 7});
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
    interp.call({"ttk::frame", body(), "-padding", 24});
    interp.call({"pack", body(), "-fill", "both", "-expand", 1});
    interp.call({"grid", "columnconfigure", body(), 1, "-weight", 1});
    interp.call({"ttk::label", body() + ".title", "-text", TITLE, "-style", "Title.TLabel"});
    interp.call({"grid", body() + ".title", "-row", 0, "-column", 0, "-columnspan", 2, "-sticky",
                 "w", "-pady", Obj::list({0, 20})});

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_->name()});
    add_row(interp, body(), 1, "Наименование *", body() + ".name");
    interp.call({"ttk::combobox", type_combo(), "-textvariable", item_type_->name(), "-values",
                 kind_labels(), "-state", "readonly"});
    add_row(interp, body(), 2, "Вид *", type_combo());

    const std::string buttons = body() + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"grid", buttons, "-row", 3, "-column", 0, "-columnspan", 2, "-sticky", "e",
                 "-pady", Obj::list({24, 0})});
    interp.call({"ttk::button", save_button(), "-text", "Запази", "-style", "Accent.TButton",
                 "-command", interp.command_for(path(), [this] { _save(); })});
    interp.call({"ttk::button", cancel_button(), "-text", "Отказ", "-command",
                 interp.command_for(path(), [this] { destroy(); })});
    interp.call({"pack", save_button(), "-side", "left"});
    interp.call({"pack", cancel_button(), "-side", "left", "-padx", Obj::list({8, 0})});
}

void CategoryDialog::_save() {
    try {
        database.save_category(name_->get(), code_for(ITEM_LABELS, item_type_->get()),
                               existing_ ? std::optional<Id>(existing_->id) : std::nullopt);
    } catch (const ConstraintError&) {
        // The kinds offered are all valid, so only the unique name and kind can refuse.
        tk::prompts().error(path(), CHECK_THE_DATA, CATEGORY_TAKEN);
        return;
    } catch (const KrestalError& failure) {
        tk::prompts().error(path(), CHECK_THE_DATA, failure.what());
        return;
    }
    result = true;
    destroy();
}

}  // namespace krestal
