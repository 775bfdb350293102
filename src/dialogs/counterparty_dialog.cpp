#include "dialogs/counterparty_dialog.h"

#include <utility>

#include "tk/prompts.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TITLE = "Контрагент";
constexpr const char* CHECK_THE_DATA = "Проверете данните";
constexpr const char* NAME_TAKEN = "Това име вече съществува.";

constexpr std::int64_t ROLE_SUPPLIER = 1;
constexpr std::int64_t ROLE_CLIENT = 2;
constexpr std::int64_t ROLE_OTHER = 4;
// Supplier and client, as the store itself assumes.
constexpr std::int64_t DEFAULT_ROLES = ROLE_SUPPLIER | ROLE_CLIENT;

const char* tick(std::int64_t roles, std::int64_t bit) {
    return (roles & bit) != 0 ? "1" : "0";
}

bool ticked(const tk::Var& mark) {
    return mark.get() == "1";
}

// A label in column 0 and its field in column 1, 7 pixels above and below.
void add_row(tk::Interp& interp, const std::string& body, int row, const std::string& text,
             const std::string& field, const char* label_sticky, const char* field_sticky) {
    const std::string label = body + ".label" + std::to_string(row);
    interp.call({"ttk::label", label, "-text", text});
    interp.call({"grid", label, "-row", row, "-column", 0, "-sticky", label_sticky, "-padx",
                 Obj::list({0, 12}), "-pady", 7});
    interp.call({"grid", field, "-row", row, "-column", 1, "-sticky", field_sticky, "-pady", 7});
}

}  // namespace

CounterpartyDialog::CounterpartyDialog(tk::Interp& interp, const std::string& parent,
                                       const Database& database,
                                       std::optional<Counterparty> existing)
    : ModalDialog(interp, parent, TITLE, 500, 330),
      database(database),
      existing_(std::move(existing)),
      name_(std::make_unique<tk::Var>(interp, existing_ ? existing_->name : "")) {
    const std::int64_t roles = existing_ ? existing_->roles : DEFAULT_ROLES;
    supplier_ = std::make_unique<tk::Var>(interp, tick(roles, ROLE_SUPPLIER));
    client_ = std::make_unique<tk::Var>(interp, tick(roles, ROLE_CLIENT));
    other_ = std::make_unique<tk::Var>(interp, tick(roles, ROLE_OTHER));
    build();
}

CounterpartyDialog::~CounterpartyDialog() {
    try {
        // The widgets are bound to this object's variables, which go before
        // the base class would close the window.
        destroy();
    } catch (...) {
        // A destructor never throws; the window goes with the interpreter anyway.
    }
}

std::int64_t CounterpartyDialog::roles() const {
    return (ticked(*supplier_) ? ROLE_SUPPLIER : 0) + (ticked(*client_) ? ROLE_CLIENT : 0) +
           (ticked(*other_) ? ROLE_OTHER : 0);
}

void CounterpartyDialog::build() {
    interp.call({"ttk::frame", body(), "-padding", 24});
    interp.call({"pack", body(), "-fill", "both", "-expand", 1});
    interp.call({"grid", "columnconfigure", body(), 1, "-weight", 1});
    interp.call({"ttk::label", body() + ".title", "-text", TITLE, "-style", "Title.TLabel"});
    interp.call({"grid", body() + ".title", "-row", 0, "-column", 0, "-columnspan", 2, "-sticky",
                 "w", "-pady", Obj::list({0, 20})});

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_->name()});
    add_row(interp, body(), 1, "Име *", body() + ".name", "w", "ew");
    build_roles(2);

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

void CounterpartyDialog::build_roles(int row) {
    interp.call({"ttk::frame", roles_frame()});
    const std::pair<const char*, tk::Var*> marks[] = {{"Доставчик", supplier_.get()},
                                                      {"Клиент", client_.get()},
                                                      {"Друг получател", other_.get()}};
    int index = 0;
    for (const auto& [text, mark] : marks) {
        const std::string button = role_button(index++);
        interp.call({"ttk::checkbutton", button, "-text", text, "-variable", mark->name(),
                     "-onvalue", "1", "-offvalue", "0"});
        interp.call({"pack", button, "-anchor", "w"});
    }
    // Top-aligned, so the label stays beside the first check mark.
    add_row(interp, body(), row, "Роли", roles_frame(), "nw", "w");
}

void CounterpartyDialog::_save() {
    const std::int64_t chosen = roles();
    if (chosen == 0) {
        tk::prompts().error(path(), CHECK_THE_DATA, "Изберете поне една роля.");
        return;
    }
    try {
        database.save_counterparty(name_->get(), chosen,
                                   existing_ ? std::optional<Id>(existing_->id) : std::nullopt);
    } catch (const ConstraintError&) {
        // Name and roles are all a counterparty save writes; only the unique name can refuse.
        tk::prompts().error(path(), CHECK_THE_DATA, NAME_TAKEN);
        return;
    } catch (const KrestalError& failure) {
        tk::prompts().error(path(), CHECK_THE_DATA, failure.what());
        return;
    }
    result = true;
    destroy();
}

}  // namespace krestal
