#pragma once

#include <string>

#include "db/database.h"
#include "pages/page_host.h"
#include "tk/interp.h"

namespace krestal {

// What every page of the main window is: a padded themed frame with a title
// block, reloaded by `refresh`.
class BasePage {
  public:
    BasePage(tk::Interp& interp, const std::string& parent, const Database& database,
             PageHost& app);
    // Destroys the page's widgets: their handlers refer to this object.
    virtual ~BasePage();
    BasePage(const BasePage&) = delete;
    BasePage& operator=(const BasePage&) = delete;

    const std::string& path() const { return path_; }

    // Reloads the page's data; safe to call at any time, any number of times.
    virtual void refresh() {}

    // Items pages open the editor for a new item of their type (Ctrl+N).
    virtual bool is_items_page() const { return false; }
    virtual void _add() {}

    // The base currency's code when the page was built; the main window
    // replaces it after a database reset.
    std::string currency;

  protected:
    // The answer of an action that needs a selected row when none is selected:
    // an information box "Избор" saying what to select.
    void ask_for_selection(const std::string& what_to_select);

    // The title block at the top of the page; returns its frame's path.
    // How the title and subtitle stand: one over the other, or on one line
    // closer to what follows (for a page that needs the height).
    enum class TitleLayout { stacked, one_line };
    std::string title_block(const std::string& title, const std::string& subtitle = "",
                            TitleLayout layout = TitleLayout::stacked);

    tk::Interp& interp;
    const Database& database;
    PageHost& app;

  private:
    std::string path_;
};

}  // namespace krestal
