#include "tk/dropdown_width.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace krestal::tk {

namespace {

// Room beside the text in the list: its padding and its scrollbar.
constexpr std::int64_t LIST_MARGIN = 40;

// Tk widens the list by its style's -postoffset, so each combobox gets a style
// of its own, derived from the one it has.
std::string own_style(Interp& interp, const std::string& combobox) {
    static int next = 0;
    std::string base = interp.text({combobox, "cget", "-style"});
    if (base.empty()) base = "TCombobox";
    return "Dropdown" + std::to_string(++next) + "." + base;
}

void widen(Interp& interp, const std::string& combobox, const std::string& style) {
    std::string font = interp.text({combobox, "cget", "-font"});
    if (font.empty()) font = interp.text({"ttk::style", "lookup", style, "-font"});
    if (font.empty()) font = "TkTextFont";
    std::int64_t widest = 0;
    for (const Obj& entry : interp.call({combobox, "cget", "-values"}).elements(interp.raw())) {
        widest = std::max(widest, interp.call({"font", "measure", font, entry}).as_int());
    }
    const std::int64_t field = interp.call({"winfo", "width", combobox}).as_int();
    const std::int64_t extra = std::max<std::int64_t>(0, widest + LIST_MARGIN - field);
    interp.call({"ttk::style", "configure", style, "-postoffset", Obj::list({0, 0, extra, 0})});
}

}  // namespace

void fit_dropdown_to_entries(Interp& interp, const std::string& combobox) {
    const std::string style = own_style(interp, combobox);
    interp.call({combobox, "configure", "-style", style, "-postcommand",
                 interp.command_for(
                     combobox, [&interp, combobox, style] { widen(interp, combobox, style); })});
}

}  // namespace krestal::tk
