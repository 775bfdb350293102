#include "platform/temporary_folder.h"

#include <string>
#include <system_error>

#include "platform/paths.h"
#include "platform/uuid.h"

namespace krestal::platform {

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    const std::filesystem::path base = temp_directory();
    std::filesystem::create_directories(base);
    // create_directory reports false when the name exists already, so a name
    // is only ever taken by the one who made the folder.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / (std::string(prefix) + random_uuid().substr(0, 8));
        if (std::filesystem::create_directory(candidate)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists),
                            "cannot create a temporary folder in " + utf8(base));
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace krestal::platform
