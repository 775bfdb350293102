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

TEST(LowerCase, SameIgnoringCaseAndNonAsciiText) {
    EXPECT_TRUE(same_ignoring_case("Каса ОФИС", "каса офис"));
    EXPECT_FALSE(same_ignoring_case("Каса", "Каса 2"));
    EXPECT_TRUE(has_non_ascii("Енерго"));
    EXPECT_FALSE(has_non_ascii("INV-2019 acme"));
}

}  // namespace
}  // namespace krestal
