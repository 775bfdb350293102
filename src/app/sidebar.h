#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/page_table.h"
#include "tk/interp.h"

namespace krestal {

// What the sidebar shows beside the pages' entries.
struct SidebarContent {
    std::optional<std::string> logo_image;  // absent: the maker's name in its place
    std::string currency_variable;          // the Tcl variable of the caption under the logo
};

// Builds the main window's sidebar ".sidebar": the brand area, one navigation
// button per page under its group heading, and the version at the bottom.
// Pressing a page's button calls `choose` with the page's key. Returns the
// buttons, in the order of `pages`.
std::vector<std::string> build_sidebar(tk::Interp& interp, const SidebarContent& content,
                                       std::span<const PageEntry> pages,
                                       std::function<void(const std::string& key)> choose);

// Shows a navigation button as the entry of the page on top, or as any other.
void style_navigation_button(tk::Interp& interp, const std::string& button, bool active);

}  // namespace krestal
