#include "dialogs/form_grid.h"

#include <utility>

namespace krestal::form_grid {

using tk::Obj;

void begin(tk::Interp& interp, const std::string& body, const std::string& heading,
           int heading_gap) {
    interp.call({"ttk::frame", body, "-padding", 24});
    interp.call({"pack", body, "-fill", "both", "-expand", 1});
    interp.call({"grid", "columnconfigure", body, 1, "-weight", 1});
    interp.call({"ttk::label", body + ".title", "-text", heading, "-style", "Title.TLabel"});
    interp.call({"grid", body + ".title", "-row", 0, "-column", 0, "-columnspan", 2, "-sticky", "w",
                 "-pady", Obj::list({0, heading_gap})});
}

void add_row(tk::Interp& interp, const std::string& body, int row, const std::string& text,
             const std::string& field, const char* label_sticky, const char* field_sticky) {
    const std::string label = body + ".label" + std::to_string(row);
    interp.call({"ttk::label", label, "-text", text});
    // 12 pixels keep a field off the end of a long label.
    interp.call({"grid", label, "-row", row, "-column", 0, "-sticky", label_sticky, "-padx",
                 Obj::list({0, 12}), "-pady", 7});
    interp.call({"grid", field, "-row", row, "-column", 1, "-sticky", field_sticky, "-pady", 7});
}

void add_buttons(tk::Interp& interp, const std::string& body, const std::string& dialog, int row,
                 int gap_above, const std::string& confirm_text, std::function<void()> confirm,
                 std::function<void()> cancel) {
    const std::string buttons = body + ".buttons";
    interp.call({"ttk::frame", buttons});
    interp.call({"grid", buttons, "-row", row, "-column", 0, "-columnspan", 2, "-sticky", "e",
                 "-pady", Obj::list({gap_above, 0})});
    interp.call({"ttk::button", buttons + ".save", "-text", confirm_text, "-style",
                 "Accent.TButton", "-command", interp.command_for(dialog, std::move(confirm))});
    interp.call({"ttk::button", buttons + ".cancel", "-text", "Отказ", "-command",
                 interp.command_for(dialog, std::move(cancel))});
    interp.call({"pack", buttons + ".save", "-side", "left"});
    interp.call({"pack", buttons + ".cancel", "-side", "left", "-padx", Obj::list({8, 0})});
}

}  // namespace krestal::form_grid
