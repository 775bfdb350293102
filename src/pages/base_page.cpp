/*
 * Gives pages their common shell: a padded frame under the parent widget, a title block, a
 * selection reminder and the base currency's code. The constructor makes the frame first, because
 * everything built later hangs its widget path on `path_`. The destructor takes the frame down
 * again, and Tk destroys the child widgets with it.
 */
#include "pages/base_page.h"

#include "tk/prompts.h"
#include "widgets/theme.h"

namespace krestal {

BasePage::BasePage(tk::Interp& interp, const std::string& parent, const Database& database,
                   PageHost& app)
    : interp(interp), database(database), app(app), path_(interp.unique_path(parent, "page")) {
    interp.call({"ttk::frame", path_, "-padding", 30});
    // With no base currency in the database, `currency` stays an empty string.
    if (std::optional<Currency> base = database.base_currency()) currency = base->code;
}

BasePage::~BasePage() {
    try {
        // The frame may already be gone, destroyed along with its parent. An exception leaving a
        // destructor would end the program, so none gets out.
        if (interp.exists(path_)) interp.call({"destroy", path_});
    } catch (...) {
        // The interpreter may be on its way out with the program.
    }
}

void BasePage::ask_for_selection(const std::string& what_to_select) {
    tk::prompts().information(path_, "Избор", what_to_select);
}

std::string BasePage::title_block(const std::string& title, const std::string& subtitle,
                                  TitleLayout layout) {
    const bool one_line = layout == TitleLayout::one_line;
    const std::string block = interp.unique_path(path_, "title");
    interp.call({"ttk::frame", block});
    // No space above the block; below it 12 pixels in the one-line layout, 22 in the stacked one.
    interp.call({"pack", block, "-side", "top", "-fill", "x", "-pady",
                 tk::Obj::list({0, one_line ? 12 : 22})});

    const std::string bar = block + ".bar";
    interp.call({"frame", bar, "-width", 4, "-background", color("aqua"), "-borderwidth", 0,
                 "-highlightthickness", 0});
    interp.call({"pack", bar, "-side", "left", "-fill", "y", "-padx", tk::pad(0, 13)});

    const std::string texts = block + ".texts";
    interp.call({"ttk::frame", texts});
    interp.call({"pack", texts, "-side", "left", "-fill", "x", "-expand", 1});
    interp.call({"ttk::label", texts + ".title", "-text", title, "-style", "Title.TLabel"});
    interp.call({"pack", texts + ".title", "-anchor", "w", "-side", one_line ? "left" : "top"});
    // Without a subtitle no label is made, so `.texts.subtitle` doesn't exist on such a page.
    if (!subtitle.empty()) {
        interp.call(
            {"ttk::label", texts + ".subtitle", "-text", subtitle, "-style", "Subtitle.TLabel"});
        if (one_line) {
            interp.call({"pack", texts + ".subtitle", "-side", "left", "-anchor", "s", "-padx",
                         tk::pad(16, 0), "-pady", tk::pad(0, 6)});
        } else {
            interp.call({"pack", texts + ".subtitle", "-anchor", "w", "-pady", tk::pad(4, 0)});
        }
    }
    return block;
}

}  // namespace krestal
