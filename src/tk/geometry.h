#pragma once

#include <cstdint>
#include <string>

namespace krestal::tk {

// The position part of a window geometry: "+X+Y".
inline std::string position_text(std::int64_t x, std::int64_t y) {
    std::string text = "+";
    text += std::to_string(x);
    text += '+';
    text += std::to_string(y);
    return text;
}

}  // namespace krestal::tk
