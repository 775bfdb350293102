/*
 * Builds a modal window for picking the base currency from those the database lists, and stores
 * the pick. The constructor fills the label-to-code map first, as both the preselected label and
 * the combobox entries come from it. The selection lives in a Tk variable as a display label;
 * _save looks that label up in the map and writes the matching code. A close request brings a
 * message and leaves the window open.
 */
#include "dialogs/currency_setup_dialog.h"

#include "tk/dialog_keys.h"
#include "tk/dropdown_width.h"
#include "tk/prompts.h"

namespace krestal {
namespace {

using tk::Obj;

// Tk raises an error when a label is given an image name it does not know, so the constructor asks
// here before it creates the logo.
bool image_exists(tk::Interp& interp, const std::string& image) {
    for (const Obj& name : interp.call({"image", "names"}).elements(interp.raw())) {
        if (name.str() == image) return true;
    }
    return false;
}

}  // namespace

CurrencySetupDialog::CurrencySetupDialog(tk::Interp& interp, const std::string& parent,
                                         const Database& database,
                                         std::optional<std::string> logo_image)
    : ModalDialog(interp, parent, "Първоначална настройка", 570, 430),
      database(database),
      currency_(var()) {
    const std::string body = path() + ".body";
    interp.call({"ttk::frame", body, "-padding", 28});
    interp.call({"pack", body, "-fill", "both", "-expand", 1});

    if (logo_image && image_exists(interp, *logo_image)) {
        interp.call({"ttk::label", body + ".logo", "-image", *logo_image});
        interp.call({"pack", body + ".logo", "-anchor", "w", "-pady", tk::pad(0, 14)});
    }
    interp.call({"ttk::label", body + ".title", "-text", "Добре дошли в Veltrano", "-style",
                 "Title.TLabel"});
    interp.call({"pack", body + ".title", "-anchor", "w"});
    interp.call({"ttk::label", body + ".intro", "-text",
                 "Изберете основната валута. Версия 1.0 работи с една валута, но данните са "
                 "подготвени за бъдеща многовалутна работа.",
                 "-style", "Subtitle.TLabel", "-wraplength", 420, "-justify", "left"});
    interp.call({"pack", body + ".intro", "-anchor", "w", "-pady", tk::pad(10, 24)});

    // With no currencies in the database the variable is set to an empty string and the list has
    // no entries; _save then finds no match and leaves the window open.
    build_currency_map();
    currency_.set(preselected_label());
    std::vector<Obj> labels;
    for (const auto& [label, code] : currency_map_) labels.emplace_back(label);
    combo_ = body + ".currency";
    interp.call({"ttk::combobox", combo_, "-textvariable", currency_.name(), "-values",
                 Obj::list(labels), "-state", "readonly", "-width", 36});
    tk::fit_dropdown_to_entries(interp, combo_);
    interp.call({"pack", combo_, "-anchor", "w"});

    const std::string buttons = body + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"pack", buttons, "-side", "bottom", "-fill", "x"});
    interp.call({"ttk::button", buttons + ".continue", "-text", "Продължи", "-style",
                 "Accent.TButton", "-command", interp.command_for(path(), [this] { _save(); })});
    interp.call({"pack", buttons + ".continue", "-side", "right"});
    tk::bind_dialog_keys(interp, path(), buttons + ".continue", "");

    // Tk destroys a window on a close request unless a handler is set for it.
    interp.call({"wm", "protocol", path(), "WM_DELETE_WINDOW",
                 interp.command_for(path(), [this] { _must_choose(); })});
}

void CurrencySetupDialog::build_currency_map() {
    for (const Currency& currency : database.list_currencies()) {
        currency_map_.emplace_back(currency.code + " — " + currency.name, currency.code);
    }
}

// Labels begin with the currency code, so the prefix finds the euro wherever it stands in the
// list; without it the first entry is taken.
std::string CurrencySetupDialog::preselected_label() const {
    for (const auto& [label, code] : currency_map_) {
        if (label.starts_with("EUR")) return label;
    }
    return currency_map_.empty() ? std::string() : currency_map_.front().first;
}

void CurrencySetupDialog::_must_choose() {
    tk::prompts().information(path(), "Необходима настройка",
                              "Изберете основна валута, за да продължите.");
}

// The result is set after the code is stored, so an exception from the database leaves it
// untouched and the window open.
void CurrencySetupDialog::_save() {
    const std::string selected = currency_.get();
    for (const auto& [label, code] : currency_map_) {
        if (label == selected) {
            database.set_base_currency(code);
            result = true;
            destroy();
            return;
        }
    }
}

}  // namespace krestal
