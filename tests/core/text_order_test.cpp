#include "utils/text_order.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace krestal {
namespace {

int sign(std::strong_ordering order) {
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int sign(int compared) {
    return (compared > 0) - (compared < 0);
}

TEST(TextOrder, OrdersAsTheTextsThemselves) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2026-12-15", "2026-12-15"},
        {"2026-12-15", "2026-12-16"},
        {"2026-11-30", "2026-12-01"},
        {"", ""},
        {"", "a"},
        {"2026-12-1", "2026-12-15"},  // a text before the texts it begins
        {"abc"s, "abc\0"s},           // zero bytes are not padding
        {"a\0b"s, "a"s},
        {"Фирма", "Фирмa"},  // bytes above 0x7F order above ASCII
        {"\xFF", "\x01"},
        {"0123456789abcdef", "0123456789abcdeg"},      // the sixteenth byte
        {"0123456789abcdef", "0123456789abcdef0"},     // sixteen against seventeen
        {"0123456789abcdefXY", "0123456789abcdefXZ"},  // past the held bytes
        {"0123456789abcdef\0\0"s, "0123456789abcdef"s},
        {"0123456789abcdefgh", "0123456789abcdefgh"},
        {"2026-12-15T10:00:00Z", "2026-12-15T09:59:59Z"},
    };
    for (const auto& [left, right] : cases) {
        const TextOrder a(left);
        const TextOrder b(right);
        EXPECT_EQ(sign(a <=> b), sign(std::string_view(left).compare(right)))
            << left << " : " << right;
        EXPECT_EQ(sign(b <=> a), sign(std::string_view(right).compare(left)))
            << right << " : " << left;
        EXPECT_EQ(a == b, left == right) << left << " : " << right;
    }
}

}  // namespace
}  // namespace krestal
