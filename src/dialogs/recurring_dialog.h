/*
 * Declares the dialog that edits one recurring payment. Its fields are variables and date entries
 * owned by the base class, to which this class keeps references and pointers, while the maps
 * translate the labels on screen into database ids. The constructor does all the setting up, so
 * the accessors can be used as soon as it returns.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/database.h"
#include "dialogs/form_grid.h"
#include "dialogs/modal_dialog.h"
#include "tk/var.h"
#include "widgets/date_entry.h"

namespace krestal {

// "Регулярно плащане": a new recurring obligation or an existing one, in the
// shape of the item editor, with its period, first date, due days and
// optional last date.
class RecurringDialog : public ModalDialog {
  public:
    RecurringDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                    std::optional<Id> recurring_id = std::nullopt);

    // Setting one of these changes what its widget shows; after setting the kind from code,
    // _kind_changed() must be called too.
    tk::Var& kind() { return kind_; }
    tk::Var& counterparty() { return counterparty_; }
    tk::Var& description() { return description_; }
    tk::Var& amount() { return amount_; }
    tk::Var& vat() { return vat_; }
    tk::Var& category() { return category_; }
    tk::Var& period() { return period_; }
    tk::Var& due_days() { return due_days_; }
    DateEntry& first_date() { return *first_date_; }
    DateEntry& last_date() { return *last_date_; }

    // Tk paths, all derived from the window's own path.
    std::string body() const { return path() + ".body"; }
    std::string kind_combo() const { return body() + ".kind"; }
    std::string vat_combo() const { return body() + ".vat"; }
    std::string category_combo() const { return body() + ".category"; }
    std::string notes() const { return body() + ".notes"; }
    std::string save_button() const { return body() + ".buttons.save"; }

    void _save();
    // The kind decides the VAT field and the categories offered.
    void _kind_changed();

  private:
    void build();
    void load(const RecurringView& obligation);
    ItemType chosen_type() const;
    RecurringInput checked_input();
    bool ask_about_the_past(RecurringInput& input) const;

    // Held by reference, so the database must outlive the dialog.
    const Database& database;
    std::optional<Id> recurring_id_;
    std::string currency_;
    // Holds the categories of the current kind only; _kind_changed() refills it.
    std::vector<std::pair<std::string, Id>> category_map_;
    std::vector<std::pair<std::string, Id>> vat_map_;

    // These refer to variables in the base's deque, where adding another at the end does not move
    // those already there.
    tk::Var& kind_;
    tk::Var& counterparty_;
    tk::Var& description_;
    tk::Var& amount_;
    tk::Var& vat_;
    tk::Var& category_;
    tk::Var& period_;
    tk::Var& due_days_;
    tk::Var& active_;
    // Null until build() creates the fields, within the constructor.
    DateEntry* first_date_ = nullptr;
    DateEntry* last_date_ = nullptr;
};

}  // namespace krestal
