#include "platform/temporary_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/paths.h"

namespace krestal::platform {

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    std::filesystem::path base = temp_directory();
    std::filesystem::create_directories(base);
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot create a temporary folder in " + base.string());
    }
    path_ = buffer.data();
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace krestal::platform
