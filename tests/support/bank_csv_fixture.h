/*
 * Builds input for CSV statement tests: text as Windows-1251 bytes, and layouts filled from a
 * short list of columns.
 */
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "statements/csv_layout.h"

namespace krestal::testing {

inline const std::string BOM = "\xEF\xBB\xBF";

// Windows-1251 bytes of a text in ASCII and the Russian-Bulgarian alphabet А-я.
inline std::string windows_1251(std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else {
            // EXPECT only records the failure, so the loop goes on and still appends a byte.
            EXPECT_TRUE(c >= u'А' && c <= u'я') << static_cast<int>(c);
            // The range is contiguous in both encodings: А becomes 0xC0 and я, 63 places on,
            // becomes 0xFF.
            bytes.push_back(static_cast<char>(0xC0 + (c - u'А')));
        }
    }
    return bytes;
}

inline CsvLayout layout_of(char separator, CsvEncoding encoding, bool decimal_comma,
                           CsvDateFormat format, int header_rows,
                           std::initializer_list<std::pair<int CsvLayout::*, int>> columns) {
    CsvLayout layout;
    layout.separator = separator;
    layout.encoding = encoding;
    layout.decimal_comma = decimal_comma;
    layout.date_format = format;
    layout.header_rows = header_rows;
    // Each pair names a field by member pointer; columns not listed keep CsvLayout's defaults.
    for (const auto& [column, index] : columns) layout.*column = index;
    return layout;
}

}  // namespace krestal::testing
