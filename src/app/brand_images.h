#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tk/interp.h"

namespace krestal {

// The maker's logo as the main window uses it; each entry is a Tk photo image,
// absent until loaded.
struct BrandImages {
    std::optional<std::string> full;
    std::optional<std::string> logo;  // half size: the sidebar and the currency dialog
    std::optional<std::string> icon;  // the top-left 170 x 170 pixels: every window's icon
};

inline constexpr const char* LOGO_FILE_NAME = "tavessa_logo.png";
inline constexpr int ICON_SIZE = 170;

// The logo file of a build from the source tree.
std::filesystem::path source_logo_file();

// Loads the logo, makes its half-size copy and the icon, and makes the icon the
// default of every window. Without a file, the program's own logo: the bytes
// carried by the packaged executable, or the file in assets/. A toolkit or file
// failure leaves every image absent and the platform's icon in place.
BrandImages load_brand_images(tk::Interp& interp,
                              const std::optional<std::filesystem::path>& logo_file = {});

}  // namespace krestal
