#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace krestal {

// Line numbers of byte offsets in a text, found by a binary search over the
// offsets of its line breaks, counted once for the whole text. A line ends
// with LF, CR LF, or a CR alone.
class LineIndex {
  public:
    explicit LineIndex(std::string_view text) {
        for (std::size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
             at = text.find_first_of("\r\n", at + 1)) {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            breaks_.push_back(static_cast<std::ptrdiff_t>(at));
        }
    }

    // The 1-based line of the offset; 0 for a negative one.
    int line_of(std::ptrdiff_t offset) const {
        if (offset < 0) return 0;
        // One more than the breaks before the offset.
        return static_cast<int>(std::lower_bound(breaks_.begin(), breaks_.end(), offset) -
                                breaks_.begin()) +
               1;
    }

  private:
    std::vector<std::ptrdiff_t> breaks_;
};

}  // namespace krestal
