#include "utils/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace krestal {
namespace {

struct TrimCase {
    std::string text;
    std::string trimmed;
};

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, StripsWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(trim(GetParam().text), GetParam().trimmed);
    EXPECT_EQ(trimmed(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Trim,
    ::testing::Values(
        TrimCase{"", ""}, TrimCase{"   ", ""}, TrimCase{"abc", "abc"},
        TrimCase{" \t\r\n\v\fabc \t\r\n", "abc"}, TrimCase{"  a b  ", "a b"},
        TrimCase{"\u00A0Фирма\u00A0", "Фирма"},            // no-break space
        TrimCase{"\u2009\u202F\u3000x\u2028\u2029", "x"},  // thin, narrow, ideographic, separators
        TrimCase{"\u1680\u2000\u200Ax\u205F\u0085", "x"}, TrimCase{"\u00A0 \u2003 \u00A0", ""},
        TrimCase{"a\u00A0b", "a\u00A0b"},                    // inner spaces stay
        TrimCase{"\u200Bx\u200B", "\u200Bx\u200B"},          // zero-width space is not white space
        TrimCase{"\uFEFFx", "\uFEFFx"}, TrimCase{"Ä", "Ä"},  // ends in a continuation byte
        TrimCase{"\u2003Търговия ООД\u2003", "Търговия ООД"}));

TEST(ValidUtf8, ReplacesEachByteOutsideAWellFormedCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"Фирма € 𝄞", "Фирма € 𝄞"},
        {"'\xD1'", "'\uFFFD'"},                            // the first byte of "Ñ" alone
        {"Krestal\xFF", "Krestal\uFFFD"},                  // never a byte of UTF-8
        {"\xE2\x82", "\uFFFD\uFFFD"},                      // a three-byte character cut short
        {"\xC0\xAF", "\uFFFD\uFFFD"},                      // "/" in an overlong form
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\x80а", "\uFFFDа"},  // a continuation byte with nothing before it
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(valid_utf8(text), shown) << text;
        // Well-formed exactly when nothing had to be replaced.
        EXPECT_EQ(is_valid_utf8(text), text == shown) << text;
    }
}

}  // namespace
}  // namespace krestal
