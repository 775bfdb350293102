/*
 * Feeds texts with mixed line ends to the converter and compares them with strings built from the
 * platform's own LINE_END, so one table serves every platform. A lone carriage return is no line
 * end and stays.
 */
#include "platform/line_end.h"

#include <gtest/gtest.h>

#include <string>

namespace krestal {
namespace {

TEST(LineEnds, EveryLineEndBecomesThePlatforms) {
    const std::string end(platform::LINE_END);
    struct Case {
        std::string text;
        std::string expected;
    };
    for (const Case& test : {
             Case{"", ""},
             Case{"one line", "one line"},
             Case{"a\nb\n", "a" + end + "b" + end},
             Case{"a\r\nb", "a" + end + "b"},
             Case{"mixed\r\nand\nlone\rCR", "mixed" + end + "and" + end + "lone\rCR"},
         }) {
        EXPECT_EQ(platform::with_line_ends(test.text), test.expected) << test.text;
    }
#ifdef _WIN32
    EXPECT_EQ(end, "\r\n");
#else
    EXPECT_EQ(end, "\n");
#endif
}

}  // namespace
}  // namespace krestal
