#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statements/csv_layout.h"

namespace krestal {

// The layout as JSON, to be remembered for an account, and back. A text that
// is no such JSON (or one with values out of range) is refused with a
// ValidationError; keys it lacks take their default values. A text without
// the currency and marker columns' keys was written before they existed:
// its layout says so (`from_older_version`).
std::string csv_layout_to_json(const CsvLayout& layout);
CsvLayout csv_layout_from_json(std::string_view json);

// The trimmed cells of the last row before the data (the header's titles),
// which a layout is remembered with; empty when the layout has no such row or
// the file is shorter.
std::vector<std::string> csv_header_row(std::string_view bytes, const CsvLayout& layout);

// Where a file's columns are, to start the mapping from.
struct CsvLayoutChoice {
    CsvLayout layout;
    // The remembered layout no longer fits the file (another header, or
    // none of its rows read), so the columns were recognised afresh.
    bool header_changed = false;
};

// The layout for a file: what was remembered for its account, unless the
// file's own bytes say otherwise. The encoding is always the file's (a byte
// order mark or valid UTF-8 make it UTF-8); a header row other than the
// remembered one's, or a layout that reads none of the first rows where the
// guess reads some, makes the whole layout guessed afresh; the other decimal
// mark or date format is taken when it reads more of the first rows. A
// layout from an older version, or one remembered without its header, takes
// the currency and marker columns the file names (unless it uses those
// columns otherwise). Without a remembered layout, the guess.
CsvLayoutChoice layout_for_file(std::string_view bytes, const std::optional<CsvLayout>& remembered);

}  // namespace krestal
