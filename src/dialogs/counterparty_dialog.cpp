#include "dialogs/counterparty_dialog.h"

#include <utility>

#include "dialogs/form_grid.h"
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
    form_grid::begin(interp, body(), TITLE, 20);

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_->name()});
    form_grid::add_row(interp, body(), 1, "Име *", body() + ".name", "w", "ew");
    build_roles(2);

    form_grid::add_buttons(
        interp, body(), path(), 3, 24, "Запази", [this] { _save(); }, [this] { destroy(); });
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
    form_grid::add_row(interp, body(), row, "Роли", roles_frame(), "nw", "w");
}

void CounterpartyDialog::_save() {
    const std::int64_t chosen = roles();
    if (chosen == 0) {
        tk::prompts().error(path(), CHECK_THE_DATA, "Изберете поне една роля.");
        return;
    }
    // Name and roles are all a counterparty save writes; only the unique name can refuse.
    write_and_close(
        [&] {
            database.save_counterparty(name_->get(), chosen,
                                       existing_ ? std::optional<Id>(existing_->id) : std::nullopt);
        },
        NAME_TAKEN);
}

}  // namespace krestal
