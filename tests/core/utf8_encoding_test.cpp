/*
 * Encodes a table of code points with both append_utf8 and write_utf8 and compares the bytes, so
 * the string and raw buffer forms must agree.
 */
#include "utils/utf8_encoding.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace krestal {
namespace {

struct EncodingCase {
    char32_t code_point;
    std::string bytes;
};

class Utf8Encoding : public ::testing::TestWithParam<EncodingCase> {};

// Each length's first and last code point, and letters the program writes.
TEST_P(Utf8Encoding, WritesTheShortestFormOfEachCodePoint) {
    // The leading "x" shows that the bytes are added after existing text and don't replace it.
    std::string appended = "x";
    append_utf8(appended, GetParam().code_point);
    EXPECT_EQ(appended, "x" + GetParam().bytes);

    // The longest form takes four bytes, so six leave room. The returned pointer marks the end of
    // the written bytes, and no terminator is relied on.
    std::array<char, 6> buffer{};
    char* end = write_utf8(buffer.data(), GetParam().code_point);
    EXPECT_EQ(std::string(buffer.data(), end), GetParam().bytes);
}

// The zero character is built with an explicit length, since a plain "\0" literal would convert to
// an empty string.
INSTANTIATE_TEST_SUITE_P(
    CodePoints, Utf8Encoding,
    ::testing::Values(EncodingCase{U'\0', std::string(1, '\0')}, EncodingCase{U'A', "A"},
                      EncodingCase{0x7F, "\x7F"}, EncodingCase{0x80, "\xC2\x80"},
                      EncodingCase{U'Я', "Я"}, EncodingCase{0x7FF, "\xDF\xBF"},
                      EncodingCase{0x800, "\xE0\xA0\x80"}, EncodingCase{U'€', "€"},
                      EncodingCase{0xFFFF, "\xEF\xBF\xBF"},
                      EncodingCase{0x10000, "\xF0\x90\x80\x80"}, EncodingCase{U'😀', "😀"},
                      EncodingCase{0x10FFFF, "\xF4\x8F\xBF\xBF"}));

}  // namespace
}  // namespace krestal
