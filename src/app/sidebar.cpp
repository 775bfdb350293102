/*
 * Builds the sidebar's Tk widgets under the fixed path `.sidebar` and restyles its navigation
 * buttons. `build_sidebar` packs the brand area at the top, then the footer at the bottom, and the
 * navigation takes the space left between them. A press goes from Tk to the button's command and
 * on to `choose` with the page's key. The press itself does not mark the button as active: the
 * caller does that through `style_navigation_button`, using the returned paths.
 */
#include "app/sidebar.h"

#include "utils/codes.h"
#include "widgets/theme.h"

namespace krestal {

namespace {

using tk::pad;

constexpr const char* SIDEBAR = ".sidebar";
constexpr const char* GROUP_HEADING_COLOR = "#91A1A7";
// The keyboard focus ring of a navigation entry, in pixels.
constexpr int NAV_FOCUS_RING = 1;

void build_brand_area(tk::Interp& interp, const SidebarContent& content) {
    const std::string brand = std::string(SIDEBAR) + ".brand";
    interp.call({"frame", brand, "-background", color("surface"), "-height", 138});
    interp.call({"pack", brand, "-fill", "x"});
    // Without this the frame would shrink or grow to fit its children, and the height of 138 would
    // have no effect.
    interp.call({"pack", "propagate", brand, 0});

    const std::string logo = brand + ".logo";
    if (content.logo_image) {
        interp.call({"label", logo, "-image", *content.logo_image, "-background", color("surface"),
                     "-borderwidth", 0});
        interp.call({"pack", logo, "-anchor", "w", "-padx", pad(18, 0), "-pady", pad(14, 3)});
    } else {
        interp.call({"label", logo, "-text", "Tavessa LLC", "-foreground", color("navy"), "-font",
                     arial_bold(16), "-background", color("surface")});
        interp.call({"pack", logo, "-anchor", "w", "-padx", pad(20, 0), "-pady", pad(24, 10)});
    }

    const std::string caption = brand + ".caption";
    // The label is tied to a Tcl variable, so setting that variable changes the caption at once,
    // with no call back into this code.
    interp.call({"label", caption, "-textvariable", content.currency_variable, "-foreground",
                 color("teal"), "-font", arial_bold(8), "-background", color("surface")});
    interp.call({"pack", caption, "-anchor", "w", "-padx", pad(20, 0)});
}

void build_footer(tk::Interp& interp) {
    const std::string footer = std::string(SIDEBAR) + ".footer";
    interp.call({"label", footer, "-text", std::string("Tavessa  ·  v") + PROGRAM_VERSION,
                 "-foreground", GROUP_HEADING_COLOR, "-font", arial(8), "-background",
                 color("surface")});
    interp.call(
        {"pack", footer, "-side", "bottom", "-anchor", "w", "-padx", pad(20, 0), "-pady", 15});
}

void build_group_heading(tk::Interp& interp, const std::string& nav, const std::string& group) {
    // A heading has no key, and its text has spaces and capitals that do not suit a Tk path, so
    // the name is generated.
    const std::string heading = interp.unique_path(nav, "group");
    interp.call({"label", heading, "-text", group, "-foreground", GROUP_HEADING_COLOR, "-font",
                 arial_bold(7), "-background", color("surface")});
    interp.call({"pack", heading, "-anchor", "w", "-padx", pad(22, 0), "-pady", pad(12, 4)});
}

// Plain rows on the surface. Tab reaches them, so the entry with the
// keyboard's focus shows a thin ring in the colour every other field shows it
// in; the ring takes one pixel of the inner margin, so the text keeps its
// place. Unfocused, it has the entry's background.
void build_navigation_button(tk::Interp& interp, const std::string& button,
                             const std::string& label) {
    // With a ring of 1 pixel the margins become 15 and 7, so ring and margin together still make
    // 16 and 8. The colours and font repeat the inactive look of `style_navigation_button`; change
    // both together, or a button will look different once it has been active.
    interp.call({"button",
                 button,
                 "-text",
                 label,
                 "-anchor",
                 "w",
                 "-padx",
                 16 - NAV_FOCUS_RING,
                 "-pady",
                 8 - NAV_FOCUS_RING,
                 "-borderwidth",
                 0,
                 "-relief",
                 "flat",
                 "-highlightthickness",
                 NAV_FOCUS_RING,
                 "-highlightcolor",
                 color("aqua"),
                 "-highlightbackground",
                 color("surface"),
                 "-background",
                 color("surface"),
                 "-foreground",
                 color("text"),
                 "-activebackground",
                 color("aqua_light"),
                 "-activeforeground",
                 color("teal"),
                 "-font",
                 arial(9),
                 "-cursor",
                 "hand2"});
}

std::vector<std::string> build_navigation(tk::Interp& interp, std::span<const PageEntry> pages,
                                          const std::function<void(const std::string&)>& choose) {
    const std::string nav = std::string(SIDEBAR) + ".nav";
    interp.call({"frame", nav, "-background", color("surface")});
    interp.call({"pack", nav, "-fill", "both", "-expand", 1, "-pady", pad(4, 10)});

    std::vector<std::string> buttons;
    std::string group;
    for (const PageEntry& entry : pages) {
        // Compares the text with the previous entry's group, not with all earlier ones. The page
        // table's eleven entries give three headings; a group split in two would get its heading
        // twice.
        if (entry.group != group) {
            group = entry.group;
            build_group_heading(interp, nav, group);
        }
        // The key becomes part of the widget path, so it must be unique, contain no dot and not
        // begin with a capital letter, or Tk refuses to create the button.
        const std::string button = nav + "." + entry.key;
        build_navigation_button(interp, button, entry.label);
        const std::string key = entry.key;
        // The command runs long after this function has returned, so it holds its own copies of
        // `choose` and `key`.
        interp.call({button, "configure", "-command",
                     interp.command_for(button, [choose, key] { choose(key); })});
        interp.call({"pack", button, "-fill", "x", "-padx", 12, "-pady", 1});
        buttons.push_back(button);
    }
    return buttons;
}

}  // namespace

std::vector<std::string> build_sidebar(tk::Interp& interp, const SidebarContent& content,
                                       std::span<const PageEntry> pages,
                                       std::function<void(const std::string& key)> choose) {
    // The one-pixel highlight serves as a border; both of its colours are the same, so focus does
    // not change it.
    interp.call({"frame", SIDEBAR, "-width", 270, "-background", color("surface"),
                 "-highlightthickness", 1, "-highlightbackground", color("border"),
                 "-highlightcolor", color("border")});
    interp.call({"pack", SIDEBAR, "-side", "left", "-fill", "y"});
    // Keeps the width at 270 whatever the length of the captions or the size of the logo.
    interp.call({"pack", "propagate", SIDEBAR, 0});

    // The packer hands out space in call order, so the brand area must come first to get the top
    // edge.
    build_brand_area(interp, content);
    // Packed before the navigation, so it keeps its place at the bottom.
    build_footer(interp);
    return build_navigation(interp, pages, choose);
}

void style_navigation_button(tk::Interp& interp, const std::string& button, bool active) {
    // The unfocused ring takes the same background as the button; otherwise an active entry would
    // show a thin frame in the surface colour. Only the weight of the font changes, while its size
    // stays 9.
    const std::string_view background = color(active ? "aqua_light" : "surface");
    interp.call({button, "configure", "-background", background, "-highlightbackground", background,
                 "-foreground", color(active ? "teal" : "text"), "-font",
                 active ? arial_bold(9) : arial(9)});
}

}  // namespace krestal
