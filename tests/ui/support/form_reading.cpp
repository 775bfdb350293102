/*
 * Asks Tk for the choices of a drop-down and for the row labels of a gridded form.
 */
#include "support/form_reading.h"

#include <cstdint>
#include <map>

namespace krestal::testing {

std::vector<std::string> combo_values(tk::Interp& interp, const std::string& combo) {
    std::vector<std::string> texts;
    for (const tk::Obj& value : interp.call({combo, "cget", "-values"}).elements()) {
        texts.push_back(value.str());
    }
    return texts;
}

std::vector<std::string> form_labels(tk::Interp& interp, const std::string& body) {
    // Keyed by grid row, because Tk lists the slaves by when they were managed, latest first. The
    // map's order then gives top to bottom; of two labels in the same row, one text is kept.
    std::map<std::int64_t, std::string> by_row;
    for (const tk::Obj& widget : interp.call({"grid", "slaves", body, "-column", 0}).elements()) {
        if (widget.str() == body + ".title") continue;
        if (interp.text({"winfo", "class", widget}) != "TLabel") continue;
        const tk::Obj info = interp.call({"grid", "info", widget});
        by_row[interp.call({"dict", "get", info, "-row"}).as_int()] =
            interp.text({widget, "cget", "-text"});
    }
    std::vector<std::string> texts;
    for (const auto& [row, text] : by_row) texts.push_back(text);
    return texts;
}

}  // namespace krestal::testing
