/*
 * Collects the choices for a new database and hands them back without touching the data. The
 * constructor fills the currency list, picks an entry and builds the widgets; from then on each
 * change of the confirmation text updates the reset button. Pressing that button runs _accept(),
 * which checks the phrase again, stores the choice and closes the window, and show() then returns
 * what was stored. The constructor also copes with a database that cannot be read, since this
 * dialog may be the way out of that state.
 */
#include "dialogs/reset_database_dialog.h"

#include "tk/dialog_keys.h"
#include "tk/dropdown_width.h"
#include "utils/text.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;

// Must stay in capitals, because phrase_typed() compares it with text turned to upper case. The
// prompt in build() spells the phrase out separately and has to match it.
constexpr const char* PHRASE = "НОВА БАЗА";
constexpr const char* CHECKBOX_ON = "1";
constexpr const char* DEFAULT_CURRENCY = "EUR";

bool ticked(const tk::Var& mark) {
    return mark.get() == CHECKBOX_ON;
}

// A damaged file offers nothing: a new database starts from the program's own list.
std::vector<Currency> offered_currencies(const Database& database) {
    try {
        return database.list_currencies();
    } catch (const std::exception&) {
        return Database::reference_currencies();
    }
}

}  // namespace

ResetDatabaseDialog::ResetDatabaseDialog(tk::Interp& interp, const std::string& parent,
                                         const Database& database)
    : ModalDialog(interp, parent, "Нова база", 610, 540),
      database(database),
      currency_(var()),
      keep_categories_(var(CHECKBOX_ON)),
      keep_counterparties_(var(CHECKBOX_ON)),
      confirmation_(var()) {
    // The map comes first: both the preselected label and the dropdown are taken from it.
    for (const Currency& currency : offered_currencies(database)) {
        currency_map_.emplace_back(currency.code + " — " + currency.name, currency.code);
    }
    currency_.set(preselected_label());
    build();
    // Attached after build(), since the handler changes the state of a button that must already
    // exist.
    confirmation_.on_change([this] { _update_button(); });
    focus_first(confirmation_entry());
}

// Prefers the base currency of the present database and falls back to DEFAULT_CURRENCY. If the
// wanted code is not on offer, the first entry is taken; with no entries at all the label is
// empty, and _accept() then finds nothing to confirm.
std::string ResetDatabaseDialog::preselected_label() const {
    std::string wanted = DEFAULT_CURRENCY;
    try {
        if (const std::optional<Currency> base = database.base_currency()) wanted = base->code;
    } catch (const std::exception&) {
        // A damaged file has no base currency to offer.
    }
    for (const auto& [label, code] : currency_map_) {
        if (code == wanted) return label;
    }
    return currency_map_.empty() ? std::string() : currency_map_.front().first;
}

void ResetDatabaseDialog::build() {
    interp.call({"ttk::frame", body(), "-padding", 28});
    interp.call({"pack", body(), "-fill", "both", "-expand", 1});
    interp.call({"ttk::label", body() + ".title", "-text", "Започване с нова база", "-style",
                 "Title.TLabel"});
    interp.call({"pack", body() + ".title", "-anchor", "w"});
    interp.call({"ttk::label", body() + ".intro", "-text",
                 "Всички документи, плащания, постъпления, сметки и движения ще бъдат "
                 "премахнати. Преди нулирането автоматично ще бъде създаден защитен архив.",
                 "-style", "Subtitle.TLabel", "-wraplength", 540, "-justify", "left"});
    interp.call({"pack", body() + ".intro", "-anchor", "w", "-pady", tk::pad(8, 22)});

    build_panel();

    interp.call({"ttk::label", body() + ".prompt", "-text",
                 "За потвърждение въведете НОВА БАЗА:", "-foreground", color("danger")});
    interp.call({"pack", body() + ".prompt", "-anchor", "w", "-pady", tk::pad(20, 6)});
    interp.call({"ttk::entry", confirmation_entry(), "-textvariable", confirmation_.name()});
    interp.call({"pack", confirmation_entry(), "-fill", "x"});

    build_buttons();
}

void ResetDatabaseDialog::build_panel() {
    const std::string panel = body() + ".panel";
    interp.call({"ttk::frame", panel, "-style", "Surface.TFrame", "-padding", 18});
    interp.call({"pack", panel, "-fill", "x"});
    interp.call({"ttk::label", panel + ".label", "-text", "Основна валута за новата база", "-style",
                 "Surface.TLabel"});
    interp.call({"pack", panel + ".label", "-anchor", "w"});

    std::vector<Obj> labels;
    for (const auto& [label, code] : currency_map_) labels.emplace_back(label);
    interp.call({"ttk::combobox", combo(), "-textvariable", currency_.name(), "-values",
                 Obj::list(labels), "-state", "readonly", "-width", 38});
    tk::fit_dropdown_to_entries(interp, combo());
    interp.call({"pack", combo(), "-fill", "x", "-pady", tk::pad(6, 16)});

    // Ties each check button to its variable, so that both are created by the same calls.
    struct Mark {
        std::string button;
        const char* text;
        const tk::Var* variable;
    };
    const Mark marks[] = {
        {categories_button(), "Запази категориите", &keep_categories_},
        {counterparties_button(), "Запази контрагентите", &keep_counterparties_},
    };
    for (const Mark& mark : marks) {
        // The values are given explicitly because ticked() compares the variable with CHECKBOX_ON.
        interp.call({"ttk::checkbutton", mark.button, "-text", mark.text, "-style",
                     "Surface.TCheckbutton", "-variable", mark.variable->name(), "-onvalue",
                     CHECKBOX_ON, "-offvalue", "0"});
        interp.call({"pack", mark.button, "-anchor", "w", "-pady", 3});
    }
}

void ResetDatabaseDialog::build_buttons() {
    const std::string buttons = body() + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"pack", buttons, "-fill", "x", "-pady", tk::pad(22, 0)});
    interp.call({"ttk::button", cancel_button(), "-text", "Отказ", "-style", "Secondary.TButton",
                 "-command", interp.command_for(path(), [this] { destroy(); })});
    interp.call({"ttk::button", reset_button(), "-text", "Създай нова база", "-style",
                 "Danger.TButton", "-command", interp.command_for(path(), [this] { _accept(); })});
    // Widgets packed to the right fill up from the edge inwards, so the cancel button ends up
    // outermost and the reset button to its left.
    interp.call({"pack", cancel_button(), "-side", "right"});
    interp.call({"pack", reset_button(), "-side", "right", "-padx", tk::pad(0, 8)});
    // Disabled by hand at the start: the confirmation is empty, and its handler runs only once the
    // text changes.
    interp.call({reset_button(), "state", "disabled"});
    tk::bind_dialog_keys(interp, path(), reset_button(), cancel_button());
}

// Trims the text and lets Tcl raise it to capitals, so " нова база " is accepted; two spaces
// between the words are not, as inner spaces stay as typed.
bool ResetDatabaseDialog::phrase_typed() {
    // Tcl knows the Unicode case mapping, Cyrillic included.
    return interp.text({"string", "toupper", trimmed(confirmation_.get())}) == PHRASE;
}

void ResetDatabaseDialog::_update_button() {
    // The variable outlives the window, so a late change could otherwise address a button that is
    // gone.
    if (!exists()) return;
    interp.call({reset_button(), "state", phrase_typed() ? "!disabled" : "disabled"});
}

// Finds the currency code by the label shown and stores the whole choice before closing, because
// show() reads it once the window is gone. A label that is not in the map leaves the dialog open
// with nothing chosen.
void ResetDatabaseDialog::_accept() {
    // Only the typed phrase lets the data go, whatever runs this handler.
    if (!phrase_typed()) return;
    const std::string selected = currency_.get();
    for (const auto& [label, code] : currency_map_) {
        if (label != selected) continue;
        chosen_ = ResetOptions{.base_currency_code = code,
                               .keep_categories = ticked(keep_categories_),
                               .keep_counterparties = ticked(keep_counterparties_)};
        result = true;
        destroy();
        return;
    }
}

// Hides the base's show(), which is not virtual: a call through a ModalDialog reference would give
// the plain flag instead. The flag can be ignored here, since _accept() sets it together with the
// choice.
std::optional<ResetOptions> ResetDatabaseDialog::show() {
    ModalDialog::show();
    return chosen_;
}

}  // namespace krestal
