/*
 * Searches a code-to-label table in either direction; the first match wins, and an empty view or 0
 * means none.
 */
#include "utils/codes.h"

namespace krestal {

std::string_view label_for(const LabelTable& table, int code) {
    for (const auto& [value, label] : table) {
        if (value == code) return label;
    }
    return {};
}

int code_for(const LabelTable& table, std::string_view label) {
    for (const auto& [value, text] : table) {
        if (text == label) return value;
    }
    return 0;
}

}  // namespace krestal
