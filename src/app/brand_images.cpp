#include "app/brand_images.h"

#include <vector>

#include "platform/packaging.h"
#include "platform/paths.h"

namespace krestal {

namespace {

// The full-size photo from the given file, else the program's own logo.
std::string load_full_logo(tk::Interp& interp,
                           const std::optional<std::filesystem::path>& logo_file) {
    if (!logo_file && platform::is_packaged()) {
        auto bytes = platform::embedded_asset(LOGO_FILE_NAME);
        if (bytes.empty()) throw tk::TclError("the logo is not carried by this executable");
        // A byte array object: Tk's PNG reader takes the raw bytes as they are.
        tk::Obj data(Tcl_NewByteArrayObj(bytes.data(), static_cast<int>(bytes.size())));
        return interp.text({"image", "create", "photo", "-format", "png", "-data", data});
    }
    std::filesystem::path file = logo_file ? *logo_file : source_logo_file();
    return interp.text({"image", "create", "photo", "-file", platform::utf8(file)});
}

void delete_images(tk::Interp& interp, const std::vector<std::string>& images) {
    for (const std::string& image : images) {
        try {
            interp.call({"image", "delete", image});
        } catch (const tk::TclError&) {
            // Already gone with its interpreter's windows; nothing to free.
        }
    }
}

}  // namespace

std::filesystem::path source_logo_file() {
    return platform::application_folder() / "assets" / LOGO_FILE_NAME;
}

BrandImages load_brand_images(tk::Interp& interp,
                              const std::optional<std::filesystem::path>& logo_file) {
    std::vector<std::string> created;
    try {
        BrandImages images;
        images.full = created.emplace_back(load_full_logo(interp, logo_file));

        images.logo = created.emplace_back(interp.text({"image", "create", "photo"}));
        interp.call({*images.logo, "copy", *images.full, "-subsample", 2, 2});

        // A logo smaller than the icon fails here: the region lies outside it.
        images.icon = created.emplace_back(
            interp.text({"image", "create", "photo", "-width", ICON_SIZE, "-height", ICON_SIZE}));
        interp.call({*images.icon, "copy", *images.full, "-from", 0, 0, ICON_SIZE, ICON_SIZE});

        interp.call({"wm", "iconphoto", ".", "-default", *images.icon});
        return images;
    } catch (const tk::TclError&) {
        delete_images(interp, created);
        return {};
    } catch (const std::filesystem::filesystem_error&) {
        delete_images(interp, created);
        return {};
    }
}

}  // namespace krestal
