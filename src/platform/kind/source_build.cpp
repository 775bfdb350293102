/*
 * Answers for a program run from its source tree: nothing is packaged, embedded or unpacked.
 */
#include "platform/packaging.h"

namespace krestal::platform {

bool is_packaged() {
    return false;
}

std::span<const unsigned char> embedded_asset(std::string_view) {
    return {};
}

std::optional<std::filesystem::path> script_library_folder() {
    return std::nullopt;
}

}  // namespace krestal::platform
