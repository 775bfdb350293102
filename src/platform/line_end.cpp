/*
 * Rewrites LF and CR LF as the platform's line end in one pass.
 */
#include "platform/line_end.h"

namespace krestal::platform {

std::string with_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        // The LF that follows writes the whole LINE_END; a CR without an LF after it is kept.
        if (text[index] == '\r' && index + 1 < text.size() && text[index + 1] == '\n') continue;
        if (text[index] == '\n') {
            out += LINE_END;
        } else {
            out += text[index];
        }
    }
    return out;
}

}  // namespace krestal::platform
