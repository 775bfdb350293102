#include "platform/packaging.h"

namespace krestal::platform {

bool is_packaged() {
    return false;
}

std::span<const unsigned char> embedded_asset(std::string_view) {
    return {};
}

}  // namespace krestal::platform
