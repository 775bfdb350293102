#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/database.h"
#include "db/records.h"
#include "dialogs/modal_dialog.h"
#include "tk/var.h"

namespace krestal {

// Asks how the database is to be started anew: the new base currency and
// whether categories and counterparties stay. Its button waits for the typed
// phrase "НОВА БАЗА". It changes nothing itself; the caller acts on the choice.
class ResetDatabaseDialog : public ModalDialog {
  public:
    ResetDatabaseDialog(tk::Interp& interp, const std::string& parent, const Database& database);

    // Centres the dialog, waits until it has closed and returns the confirmed
    // choice, or nothing when the user cancelled or closed the window.
    std::optional<ResetOptions> show();

    // Display label ("EUR — Евро") to currency code, in the order of list_currencies.
    const std::vector<std::pair<std::string, std::string>>& currency_map() const {
        return currency_map_;
    }
    // The chosen label, the two check marks ("1" ticked, "0" not) and the typed phrase.
    tk::Var& currency() { return currency_; }
    tk::Var& keep_categories() { return keep_categories_; }
    tk::Var& keep_counterparties() { return keep_counterparties_; }
    tk::Var& confirmation() { return confirmation_; }
    // The choice once confirmed; absent until then.
    const std::optional<ResetOptions>& chosen() const { return chosen_; }

    // Widget paths.
    std::string body() const { return path() + ".body"; }
    std::string combo() const { return body() + ".panel.currency"; }
    std::string categories_button() const { return body() + ".panel.categories"; }
    std::string counterparties_button() const { return body() + ".panel.counterparties"; }
    std::string confirmation_entry() const { return body() + ".confirmation"; }
    std::string reset_button() const { return body() + ".buttons.reset"; }
    std::string cancel_button() const { return body() + ".buttons.cancel"; }

    // Enables the reset button exactly when the phrase is typed.
    void _update_button();
    // Handler of "Създай нова база".
    void _accept();

  private:
    void build();
    void build_panel();
    void build_buttons();
    std::string preselected_label() const;
    // Whether the confirmation holds the phrase, ignoring case and surrounding space.
    bool phrase_typed();

    const Database& database;
    std::vector<std::pair<std::string, std::string>> currency_map_;
    tk::Var& currency_;
    tk::Var& keep_categories_;
    tk::Var& keep_counterparties_;
    tk::Var& confirmation_;
    std::optional<ResetOptions> chosen_;
};

}  // namespace krestal
