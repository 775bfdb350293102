#include "app/krestal_app.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "app/brand_images.h"
#include "app/page_table.h"
#include "app/recovery_window.h"
#include "app/sidebar.h"
#include "app/window_placement.h"
#include "backup/damaged_database.h"
#include "dialogs/currency_setup_dialog.h"
#include "dialogs/refusal.h"
#include "pages/master_data_page.h"
#include "tk/geometry.h"
#include "tk/input_grab.h"
#include "tk/prompts.h"
#include "tk/work_area.h"
#include "utils/codes.h"
#include "widgets/theme.h"

namespace krestal {

namespace {

constexpr int FIRST_RUN_HINT_DELAY_MS = 350;

constexpr const char* ROOT = ".";

std::string size_text(const WindowPlacement& placement) {
    return std::to_string(placement.width) + "x" + std::to_string(placement.height);
}

constexpr const char* CAPTION_PREFIX = "VELTRANO  ·  ";

constexpr const char* STATUS_READY = "Готово";
constexpr const char* STATUS_REFRESHING = "Обновяване…";
constexpr const char* STATUS_UP_TO_DATE = "Данните са актуални";
constexpr const char* STATUS_PAGE_SHOWN = "Готово · F5 обновява данните";
constexpr const char* STATUS_AFTER_RESET = "Новата база е готова · добавете сметки и начални салда";
constexpr const char* STATUS_NOT_LOADED = "Данните не са заредени · F5 опитва отново";
constexpr const char* NOT_LOADED_TITLE = "Данните не могат да бъдат заредени";
constexpr const char* FAILED_TITLE = "Операцията не е изпълнена";

constexpr const char* FIRST_RUN_TITLE = "Първа стъпка";
constexpr const char* FIRST_RUN_TEXT =
    "За да записвате плащания и наличности, първо добавете поне една банкова сметка или "
    "каса.\n\nДа отворя ли Номенклатури?";

using tk::pad;

std::string base_currency_code(const Database& database) {
    auto currency = database.base_currency();
    return currency ? currency->code : std::string();
}

}  // namespace

struct KrestalApp::Layout {
    // A page with its navigation button.
    struct Slot {
        const PageEntry* entry;
        std::string nav_button;
        std::unique_ptr<BasePage> page;
    };

    explicit Layout(tk::Interp& interp) : currency_text(interp), status_text(interp) {}

    const Slot* slot(const std::string& key) const {
        for (const Slot& shown : slots) {
            if (shown.entry->key == key) return &shown;
        }
        return nullptr;
    }

    tk::Var currency_text;
    tk::Var status_text;
    std::string page_host;
    // Declared last, so the pages go before the variables they may show.
    std::vector<Slot> slots;
};

KrestalApp::KrestalApp(tk::Interp& interp, const Database& database,
                       std::optional<std::filesystem::path> logo_file)
    : interp_(interp), database_(database), backup_service_(database) {
    interp_.call({"wm", "title", ROOT, std::string("Veltrano ") + PROGRAM_VERSION});
    const WindowPlacement placement = window_placement();
    interp_.call({"wm", "geometry", ROOT, size_text(placement)});
    interp_.call({"wm", "minsize", ROOT, placement.min_width, placement.min_height});
    interp_.call({ROOT, "configure", "-background", color("background")});

    configure_styles(interp_, ROOT);

    BrandImages brand = krestal::load_brand_images(interp_, logo_file);
    full_logo_image_ = brand.full;
    logo_image_ = brand.logo;
    icon_image_ = brand.icon;

    interp_.call({"wm", "protocol", ROOT, "WM_DELETE_WINDOW",
                  interp_.command([this] { _on_close(); }, "krestal_close")});
    tk::keep_keyboard_with_holder(interp_, ROOT);
    // A failure that no handler of the window caught still reaches the user,
    // in Bulgarian, and the program goes on.
    interp_.on_background_error([this](const tk::BackgroundError& error) {
        if (offer_recovery_if_damaged()) return;
        tk::prompts().error(ROOT, FAILED_TITLE,
                            message_for_user(error.message, error.program_message));
    });

    center_on_screen();
    interp_.call({"wm", "withdraw", ROOT});

    if (!database_.base_currency()) {
        CurrencySetupDialog dialog(interp_, ROOT, database_, logo_image_);
        if (!dialog.show()) {
            // The window may have gone with the dialog (closed meanwhile).
            if (exists()) interp_.call({"destroy", ROOT});
            return;
        }
        // The first copy of a new database, now that it has its currency.
        try {
            backup_service_.create_automatic_backup();
        } catch (const std::exception&) {
            // The copy is made again when the window closes.
        }
    }

    build_layout();
    // Before the window is first drawn, so that no other page shows meanwhile.
    place_on_top("dashboard");
    interp_.call({"wm", "deiconify", ROOT});
    // The window draws itself as it appears, before the first page loads: a
    // window shown but not yet drawn stays black on some systems. A window
    // only has its size once shown, and the page's tables fit their columns
    // to it.
    interp_.update();
    if (!exists()) return;
    // A failure told while the window loads waits for the user, who may
    // close the window meanwhile: nothing more is built on a closed window.
    show_page("dashboard");
    if (!exists()) return;
    first_run_timer_ = interp_.after(FIRST_RUN_HINT_DELAY_MS, [this] { _first_run_hint(); });
}

KrestalApp::~KrestalApp() {
    // The timer, the shortcuts and the failure boxes belong to this window:
    // they must not outlive it.
    interp_.on_background_error({});
    try {
        if (!first_run_timer_.empty()) interp_.call({"after", "cancel", first_run_timer_});
        if (exists()) {
            interp_.call({"bind", "all", "<Control-n>", ""});
            interp_.call({"bind", "all", "<F5>", ""});
        }
    } catch (const tk::TclError&) {
        // The interpreter is on its way out; nothing is left to call us.
    }
}

bool KrestalApp::exists() const {
    try {
        return interp_.exists(ROOT);
    } catch (const tk::TclError&) {
        // Once "." is destroyed, Tk's own commands report a destroyed application.
        return false;
    }
}

WindowPlacement KrestalApp::window_placement() {
    return main_window_placement(
        tk::work_area(interp_),
        static_cast<int>(interp_.call({"winfo", "screenwidth", ROOT}).as_int()),
        static_cast<int>(interp_.call({"winfo", "screenheight", ROOT}).as_int()));
}

void KrestalApp::center_on_screen() {
    interp_.update_idletasks();
    // The chosen size, not the current one, which is not settled yet.
    const WindowPlacement placement = window_placement();
    interp_.call({"wm", "geometry", ROOT,
                  size_text(placement) + tk::position_text(placement.x, placement.y)});
}

void KrestalApp::build_layout() {
    layout_ = std::make_unique<Layout>(interp_);
    layout_->currency_text.set(CAPTION_PREFIX + base_currency_code(database_));
    layout_->status_text.set(STATUS_READY);
    build_sidebar();
    build_main_area();
    build_pages();
    current_page_.clear();
    interp_.bind_all("<Control-n>", [this] { _new_item_shortcut(); });
    interp_.bind_all("<F5>", [this] { refresh_all(); });
}

void KrestalApp::build_sidebar() {
    const std::span<const PageEntry> pages = page_table();
    const std::vector<std::string> buttons =
        krestal::build_sidebar(interp_, {logo_image_, layout_->currency_text.name()}, pages,
                               [this](const std::string& key) { show_page(key); });
    for (std::size_t index = 0; index < pages.size(); ++index) {
        layout_->slots.push_back({&pages[index], buttons[index], nullptr});
    }
}

void KrestalApp::build_main_area() {
    const std::string main = ".main";
    interp_.call({"ttk::frame", main});
    interp_.call({"pack", main, "-side", "left", "-fill", "both", "-expand", 1});

    const std::string status = main + ".status";
    interp_.call({"frame", status, "-background", color("surface"), "-height", 32,
                  "-highlightthickness", 1, "-highlightbackground", color("border"),
                  "-highlightcolor", color("border")});
    interp_.call({"pack", status, "-side", "bottom", "-fill", "x"});
    interp_.call({"pack", "propagate", status, 0});
    interp_.call({"label", status + ".text", "-textvariable", layout_->status_text.name(),
                  "-foreground", color("muted"), "-font", arial(8), "-background",
                  color("surface")});
    interp_.call({"pack", status + ".text", "-side", "left", "-padx", pad(12, 0)});
    interp_.call({"label", status + ".safe", "-text", "Локална и защитена база", "-foreground",
                  color("teal"), "-font", arial_bold(8), "-background", color("surface")});
    interp_.call({"pack", status + ".safe", "-side", "right", "-padx", pad(0, 12)});

    layout_->page_host = main + ".host";
    interp_.call({"ttk::frame", layout_->page_host});
    interp_.call({"pack", layout_->page_host, "-side", "top", "-fill", "both", "-expand", 1});
}

void KrestalApp::build_pages() {
    for (Layout::Slot& slot : layout_->slots) {
        slot.page = slot.entry->make(interp_, layout_->page_host, database_, *this);
    }
}

// Only the page on top is placed over the page host. Pages stacked behind it
// would stay mapped, and Tab, which passes over unmapped windows only, would
// walk through their fields unseen; the keyboard's focus leaves a page that
// goes for the new page's entry in the sidebar.
void KrestalApp::place_on_top(const std::string& key) {
    const Layout::Slot& shown = *layout_->slot(key);
    // The focus within the main window, whether or not the program has the
    // keyboard at this moment.
    const std::string focus = interp_.text({"focus", "-lastfor", ROOT});
    bool focus_hidden = false;
    for (const Layout::Slot& slot : layout_->slots) {
        if (&slot == &shown) continue;
        const std::string& path = slot.page->path();
        focus_hidden = focus_hidden || focus == path || focus.starts_with(path + ".");
        interp_.call({"place", "forget", path});
    }
    interp_.call({"place", shown.page->path(), "-in", layout_->page_host, "-x", 0, "-y", 0,
                  "-relwidth", 1, "-relheight", 1});
    interp_.call({"raise", shown.page->path()});
    // Laid out at the host's size before it is filled, so that its tables
    // fit their columns to the width they will have.
    interp_.update_idletasks();
    if (focus_hidden) interp_.call({"focus", shown.nav_button});
}

BasePage* KrestalApp::page(const std::string& key) {
    if (!layout_) return nullptr;
    const Layout::Slot* shown = layout_->slot(key);
    return shown ? shown->page.get() : nullptr;
}

std::string KrestalApp::nav_button(const std::string& key) const {
    if (!layout_) return {};
    const Layout::Slot* shown = layout_->slot(key);
    return shown ? shown->nav_button : std::string();
}

std::string KrestalApp::status_text() const {
    return layout_ ? layout_->status_text.get() : std::string();
}

std::string KrestalApp::currency_text() const {
    return layout_ ? layout_->currency_text.get() : std::string();
}

void KrestalApp::set_status(const std::string& text) {
    layout_->status_text.set(text);
}

void KrestalApp::show_page(const std::string& key) {
    BasePage* shown = page(key);
    if (shown == nullptr) return;
    current_page_ = key;
    place_on_top(key);
    style_navigation(key);
    if (reload(*shown)) set_status(STATUS_PAGE_SHOWN);
}

bool KrestalApp::reload(BasePage& shown) {
    try {
        shown.refresh();
        return true;
    } catch (const std::exception& failure) {
        // The page keeps what it showed; every other page and dialog goes on.
        set_status(STATUS_NOT_LOADED);
        if (offer_recovery_if_damaged()) return false;
        tk::prompts().error(ROOT, NOT_LOADED_TITLE, message_for_user(failure));
        return false;
    }
}

bool KrestalApp::offer_recovery_if_damaged() {
    if (recovery_shown_ || !exists() || !is_damaged_database(database_.path)) return false;
    offer_recovery();
    return true;
}

// Every damage found is offered the way back, however often the user has
// closed the window before.
void KrestalApp::offer_recovery() {
    if (recovery_shown_ || !exists()) return;
    recovery_shown_ = true;
    bool recovered = false;
    {
        RecoveryWindow window(interp_, ROOT, database_);
        recovered = window.show();
    }
    recovery_shown_ = false;
    if (recovered && exists()) {
        restart_requested_ = true;
        interp_.call({"destroy", ROOT});
    }
}

// The checks found what SQLite's quicker check may not (an index that no
// longer matches its table): their word is enough.
void KrestalApp::handle_damaged_database() {
    offer_recovery();
}

void KrestalApp::style_navigation(const std::string& active_key) {
    for (const Layout::Slot& slot : layout_->slots) {
        style_navigation_button(interp_, slot.nav_button, slot.entry->key == active_key);
    }
}

void KrestalApp::refresh_all() {
    if (!layout_) return;
    set_status(STATUS_REFRESHING);
    // Lets the status text show while the pages reload.
    interp_.update_idletasks();
    // Only the page on top can be seen; every other page reloads when it is
    // shown, so a change costs one page's reload, not ten.
    BasePage* shown = page(current_page_);
    if (shown == nullptr || reload(*shown)) set_status(STATUS_UP_TO_DATE);
}

void KrestalApp::take_base_currency() {
    std::string code = base_currency_code(database_);
    if (!layout_) return;
    layout_->currency_text.set(CAPTION_PREFIX + code);
    for (Layout::Slot& slot : layout_->slots) slot.page->currency = code;
}

void KrestalApp::handle_database_reset() {
    take_base_currency();
    refresh_all();
    show_page("master");
    // A new database asks for accounts first, whichever tab was last used.
    if (auto* master = dynamic_cast<MasterDataPage*>(page("master"))) master->show_accounts_tab();
    if (layout_) set_status(STATUS_AFTER_RESET);
}

void KrestalApp::handle_database_restore() {
    take_base_currency();
    refresh_all();
}

void KrestalApp::_new_item_shortcut() {
    BasePage* shown = page(current_page_);
    if (shown != nullptr && shown->is_items_page()) shown->_add();
}

void KrestalApp::_first_run_hint() {
    first_run_timer_.clear();
    if (!exists() || !database_.list_accounts().empty()) return;
    if (tk::prompts().ask_yes_no(ROOT, FIRST_RUN_TITLE, FIRST_RUN_TEXT)) show_page("master");
}

void KrestalApp::_on_close() {
    try {
        backup_service_.create_automatic_backup();
    } catch (...) {
        // The window closes all the same; the next start makes the copy.
    }
    interp_.call({"destroy", ROOT});
}

}  // namespace krestal
