#include "platform/paths.h"

#include <cstdlib>

namespace krestal::platform {

std::filesystem::path executable_path() {
    return std::filesystem::canonical("/proc/self/exe");
}

std::filesystem::path application_folder() {
    if (is_packaged()) return executable_path().parent_path();
    return std::filesystem::path(VELTRANO_SOURCE_DIR);
}

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> local_app_data() {
    if (auto value = environment_variable("LOCALAPPDATA"); value && !value->empty()) {
        return std::filesystem::path(*value);
    }
    if (auto value = environment_variable("XDG_DATA_HOME"); value && !value->empty()) {
        return std::filesystem::path(*value);
    }
    if (auto home = environment_variable("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home) / ".local" / "share";
    }
    return std::nullopt;
}

std::filesystem::path temp_directory() {
    if (auto value = environment_variable("TEMP"); value && !value->empty()) {
        return std::filesystem::path(*value);
    }
    return std::filesystem::temp_directory_path();
}

}  // namespace krestal::platform
