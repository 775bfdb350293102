#pragma once

#include <string>

namespace krestal::platform {

// A random (version 4) UUID in canonical lower-case text: 36 characters,
// hexadecimal groups of 8, 4, 4, 4 and 12 separated by hyphens.
std::string random_uuid();

}  // namespace krestal::platform
