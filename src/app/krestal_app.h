#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window_placement.h"
#include "backup/backup_service.h"
#include "db/database.h"
#include "pages/base_page.h"
#include "pages/page_host.h"
#include "tk/interp.h"
#include "tk/var.h"

namespace krestal {

// The program's one main window, Tk's root window ".". The constructor returns
// with the window built and shown, or destroyed when no base currency was chosen.
class KrestalApp : public PageHost {
  public:
    // `logo_file` replaces the program's own logo (absent: the logo in assets/,
    // or carried by the packaged executable).
    KrestalApp(tk::Interp& interp, const Database& database,
               std::optional<std::filesystem::path> logo_file = std::nullopt);
    ~KrestalApp() override;
    KrestalApp(const KrestalApp&) = delete;
    KrestalApp& operator=(const KrestalApp&) = delete;

    // False once the window has been destroyed (closed, or no currency chosen).
    bool exists() const;

    void show_page(const std::string& key);
    void refresh_all() override;
    void handle_database_reset() override;
    void handle_database_restore() override;
    void handle_damaged_database() override;

    // Once the data was recovered from a damaged file over this window, the
    // window is gone and the program starts again on the recovered data.
    bool restart_requested() const { return restart_requested_; }

    tk::Interp& interp() { return interp_; }
    const Database& database() const { return database_; }
    // The Tk image of the half-size logo, absent when loading the logo failed.
    const std::optional<std::string>& logo_image() const { return logo_image_; }

    // For inspection (tests, screenshots).
    const std::string& current_page() const { return current_page_; }
    BasePage* page(const std::string& key);
    std::string status_text() const;
    std::string currency_text() const;
    // The navigation button of a page key; empty for an unknown key.
    std::string nav_button(const std::string& key) const;

  private:
    // The full definition lives in krestal_app.cpp.
    struct Layout;

    WindowPlacement window_placement();
    void center_on_screen();
    void build_layout();
    void build_sidebar();
    void build_main_area();
    void build_pages();
    void style_navigation(const std::string& active_key);
    void place_on_top(const std::string& key);
    void set_status(const std::string& text);
    // Reloads a page; a failure is shown and named on the status bar, or,
    // when the file is found damaged, the way back is offered.
    bool reload(BasePage& shown);
    // When the file is damaged, offers the recovery window (not a second one
    // while it is open) and says whether it was; a recovery ends this window.
    bool offer_recovery_if_damaged();
    void offer_recovery();
    // Gives the stored base currency's code to the caption and every page.
    void take_base_currency();
    void _new_item_shortcut();
    void _first_run_hint();
    void _on_close();

    tk::Interp& interp_;
    const Database& database_;
    bool recovery_shown_ = false;
    bool restart_requested_ = false;
    BackupService backup_service_;
    std::optional<std::string> logo_image_;
    std::optional<std::string> full_logo_image_;
    std::optional<std::string> icon_image_;
    std::string current_page_;
    std::string first_run_timer_;
    std::unique_ptr<Layout> layout_;
};

}  // namespace krestal
