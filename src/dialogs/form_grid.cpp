/*
 * Arranges a form with Tk's grid: heading in row 0, labelled fields below, buttons in a row the
 * caller picks. The caller creates the field widgets under body() and passes their paths, while
 * the labels and buttons are created here. Row numbers are the caller's to count, starting from 1,
 * since nothing here keeps track of the rows in use.
 */
#include "dialogs/form_grid.h"

#include <utility>
#include <vector>

#include "tk/dialog_keys.h"

namespace krestal {

using tk::Obj;

FormGrid::FormGrid(tk::Interp& interp, std::string body, const std::string& heading,
                   int heading_gap, Layout layout)
    : interp_(interp), body_(std::move(body)), layout_(std::move(layout)) {
    interp_.call({"ttk::frame", body_, "-padding", layout_.padding});
    interp_.call({"pack", body_, "-fill", "both", "-expand", 1});
    interp_.call({"grid", "columnconfigure", body_, 1, "-weight", 1});
    interp_.call({"ttk::label", body_ + ".title", "-text", heading, "-style", "Title.TLabel"});
    interp_.call({"grid", body_ + ".title", "-row", 0, "-column", 0, "-columnspan", layout_.columns,
                  "-sticky", "w", "-pady", Obj::list({0, heading_gap})});
}

// The label's path is made from the row number, so row 3 gives body.label3. A second call with the
// same row would fail, because Tk refuses to create a widget under a path that exists. The field
// must already exist, as grid manages existing windows.
void FormGrid::add_row(int row, const std::string& text, const std::string& field,
                       const Placement& placement) {
    const std::string label = body_ + ".label" + std::to_string(row);
    interp_.call({"ttk::label", label, "-text", text});
    // 12 pixels keep a field off the end of a long label.
    interp_.call({"grid", label, "-row", row, "-column", 0, "-sticky", placement.label_sticky,
                  "-padx", tk::pad(0, 12), "-pady", layout_.row_gap});
    interp_.call({"grid", field, "-row", row, "-column", 1, "-columnspan", placement.field_span,
                  "-sticky", placement.field_sticky, "-pady", layout_.row_gap});
}

// Creates no label, so it can share a row with add_row, for instance to put a unit beside a field.
void FormGrid::place(const std::string& widget, int row, int column, const char* sticky,
                     const Obj& padx) {
    interp_.call({"grid", widget, "-row", row, "-column", column, "-sticky", sticky, "-padx", padx,
                  "-pady", layout_.row_gap});
}

void FormGrid::stretch_row(int row) {
    interp_.call({"grid", "rowconfigure", body_, row, "-weight", 1});
}

// The button paths are fixed, which limits a form to one call.
void FormGrid::add_buttons(int row, int gap_above, const std::string& dialog,
                           const std::string& confirm_text, std::function<void()> confirm,
                           std::function<void()> cancel) {
    const std::string buttons = body_ + ".buttons";
    interp_.call({"ttk::frame", buttons});
    interp_.call({"grid", buttons, "-row", row, "-column", 0, "-columnspan", layout_.columns,
                  "-sticky", "e", "-pady", Obj::list({gap_above, 0})});
    interp_.call({"ttk::button", buttons + ".save", "-text", confirm_text, "-style",
                  "Accent.TButton", "-command", interp_.command_for(dialog, std::move(confirm))});
    // Collected in a vector because the style option is appended just when the layout names one.
    std::vector<Obj> cancel_button = {
        "ttk::button", buttons + ".cancel", "-text",
        "Отказ",       "-command",          interp_.command_for(dialog, std::move(cancel))};
    if (!layout_.cancel_style.empty()) {
        cancel_button.insert(cancel_button.end(), {"-style", layout_.cancel_style});
    }
    interp_.call(cancel_button);
    interp_.call({"pack", buttons + ".save", "-side", "left"});
    interp_.call({"pack", buttons + ".cancel", "-side", "left", "-padx", tk::pad(8, 0)});
    tk::bind_dialog_keys(interp_, dialog, buttons + ".save", buttons + ".cancel");
}

}  // namespace krestal
