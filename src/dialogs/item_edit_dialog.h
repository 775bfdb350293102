#pragma once

#include <functional>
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

// The one editor of cash items: a new purchase, sale or other expense, or an
// existing one. Purchases and sales carry a required counterparty, a net amount,
// a VAT rate and a live gross; other expenses a description, an optional
// recipient and a single amount that is the gross.
class ItemEditDialog : public ModalDialog {
  public:
    using NameIds = std::vector<std::pair<std::string, Id>>;
    using VatMap = std::vector<std::pair<std::string, VatRate>>;

    ItemEditDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                   ItemType item_type, std::optional<Id> item_id = std::nullopt);

    ItemType item_type() const { return item_type_; }
    const std::optional<Id>& item_id() const { return item_id_; }
    const std::optional<CashItemView>& existing() const { return existing_; }
    // The base currency's code, empty when none is set.
    const std::string& currency() const { return currency_; }
    // Name to id, in the store's list order.
    const NameIds& counterparty_map() const { return counterparty_map_; }
    const NameIds& category_map() const { return category_map_; }
    // VAT label to rate, in the store's list order.
    const VatMap& vat_map() const { return vat_map_; }

    // The form's texts; description only has a field for other expenses, VAT
    // only for purchases and sales.
    tk::Var& description() { return description_; }
    tk::Var& counterparty() { return counterparty_; }
    tk::Var& document_number() { return document_number_; }
    tk::Var& amount() { return amount_; }
    tk::Var& vat() { return vat_; }
    tk::Var& category() { return category_; }
    DateEntry& document_date() { return *document_date_; }
    DateEntry& due_date() { return *due_date_; }

    // Widget paths.
    std::string body() const { return path() + ".body"; }
    std::string counterparty_combo() const { return body() + ".counterparty"; }
    std::string amount_entry() const { return body() + ".amount"; }
    std::string vat_combo() const { return body() + ".vat"; }
    std::string category_combo() const { return body() + ".category"; }
    std::string notes() const { return body() + ".notes"; }
    std::string save_button() const { return body() + ".buttons.save"; }
    std::string cancel_button() const { return body() + ".buttons.cancel"; }
    // The text of the gross row (purchases and sales only).
    std::string gross_text();

    // A new item filled in from `draft` (a recurring obligation's occurrence,
    // say); saving hands the checked record to `write` instead of adding it.
    void fill_in(const CashItemInput& draft, std::function<void(const CashItemInput&)> write);

    // Shows the gross of the typed amount at the chosen VAT rate, or "—".
    void _update_gross();
    // Handler of "Запази".
    void _save();

  private:
    void _build();
    void _load();
    bool has_vat() const;
    int build_amount_rows(FormGrid& form, int row);
    void build_notes(FormGrid& form, int row);
    void wire_gross();
    void load_existing(const CashItemView& item);

    // The record to store, or absent when the user declined a new counterparty.
    std::optional<CashItemInput> checked_input();
    bool is_known_counterparty(const std::string& name) const;
    bool confirm_counterparty(const std::string& name);

    const Database& database;
    std::function<void(const CashItemInput&)> write_;
    // A description that purchases and sales have no field for, kept from a draft.
    std::optional<std::string> kept_description_;
    ItemType item_type_;
    std::optional<Id> item_id_;
    std::optional<CashItemView> existing_;
    std::string currency_;
    NameIds counterparty_map_;
    NameIds category_map_;
    VatMap vat_map_;

    tk::Var& description_;
    tk::Var& counterparty_;
    tk::Var& document_number_;
    tk::Var& amount_;
    tk::Var& vat_;
    tk::Var& category_;
    DateEntry* document_date_ = nullptr;
    DateEntry* due_date_ = nullptr;
};

}  // namespace krestal
