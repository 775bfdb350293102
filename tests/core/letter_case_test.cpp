/*
 * Runs three text helpers over tables of literals: lower-casing, a search that ignores case, and a
 * whole-string comparison. Expected values are written out in full, so the tables also fix what
 * must stay unchanged: digits, punctuation, emoji and stray bytes. Each failure in a table prints
 * its input, which identifies the row.
 */
#include "utils/letter_case.h"

#include <gtest/gtest.h>

#include <string>

namespace krestal {
namespace {

TEST(LowerCase, FoldsTheLettersOfEveryScriptAndLeavesTheRest) {
    struct Case {
        const char* text;
        const char* lower;
    };
    const Case cases[] = {
        {"ЕНЕРГО", "енерго"},
        {"ТЕЛЕКОМ ЕАД", "телеком еад"},
        {"ЪЬЮЯЩЖЧШЦЙ", "ъьюящжчшцй"},
        {"Ѝ и Ѐ", "ѝ и ѐ"},
        {"Acme ООД 2024", "acme оод 2024"},
        {"ΣΟΦΙΑ Straße", "σοφια straße"},
        {"№ 17/2025 — „Юг“", "№ 17/2025 — „юг“"},
        {"Emoji 😀 stays", "emoji 😀 stays"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lower_case(c.text), c.lower) << c.text;
    }
    // Bytes that are no UTF-8 pass through as they are.
    EXPECT_EQ(lower_case(std::string("A\xFF\xC3Z")), std::string("a\xFF\xC3z"));
}

TEST(LowerCase, ContainsIgnoringCaseFindsTheNeedleInAnyCaseOfTheText) {
    // Seventy letters put the needle past the 64-letter mark; the last row pairs it with a text of
    // 69 letters, one short of a match.
    const std::string long_needle(70, 'a');
    struct Case {
        std::string text;
        // Needles are given already folded; the upper-case letters stand in the text alone.
        std::string lower_needle;
        bool contained;
    };
    const Case cases[] = {
        {"Осигуровки за м. 12.2024", "осигуровки за м.", true},
        {"ЗОРА ИМОТИ ООД", "зора имоти", true},
        {"ААБ", "аб", true},  // a place that fails half way does not hide the next
        {"Зора", "зора имоти", false},
        {"INV-2019", "инв", false},  // ASCII text, Cyrillic needle
        {"Acme Ѝ", "acme ѝ", true},
        {std::string("x\xFFЯ"), std::string("\xFFя"), true},  // a stray byte stands for itself
        {"", "а", false},
        {"всичко", "", true},
        {"Б" + std::string(70, 'A') + "В", long_needle, true},  // beyond 64 letters
        {std::string(69, 'A'), long_needle, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contains_ignoring_case(c.text, c.lower_needle), c.contained)
            << c.text << " / " << c.lower_needle;
    }
}

TEST(LowerCase, SameIgnoringCaseAndNonAsciiText) {
    // Here too the second argument is already in lower case.
    EXPECT_TRUE(same_ignoring_case("Каса ОФИС", "каса офис"));
    EXPECT_FALSE(same_ignoring_case("Каса", "Каса 2"));
    EXPECT_TRUE(has_non_ascii("Енерго"));
    EXPECT_FALSE(has_non_ascii("INV-2019 acme"));
}

}  // namespace
}  // namespace krestal
