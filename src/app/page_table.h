#pragma once

#include <memory>
#include <span>
#include <string>

#include "db/database.h"
#include "pages/base_page.h"
#include "pages/page_host.h"
#include "tk/interp.h"

namespace krestal {

using PageFactory = std::unique_ptr<BasePage> (*)(tk::Interp& interp, const std::string& host,
                                                  const Database& database, PageHost& app);

// A page of the main window: its key, the group heading and caption of its
// entry in the sidebar, and how the page is made.
struct PageEntry {
    const char* key;
    const char* group;
    const char* label;
    PageFactory make;
};

// The pages, in the order of the sidebar.
std::span<const PageEntry> page_table();

}  // namespace krestal
