#include "statements/match_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace krestal {
namespace {

TEST(DocumentNumbers, AreFoundAmongTheWordsOfATextAsKeys) {
    const std::vector<std::string> words =
        document_number_candidates("Плащане по ф-ра№00123/15.11.2026, INV-7 (ПО-15)");
    for (const char* expected : {"123", "inv-7", "по-15"}) {
        EXPECT_NE(std::find(words.begin(), words.end(), std::string(expected)), words.end())
            << expected;
    }
    // The parts of a date are no numbers: a date names no invoice 3 or 2026.
    for (const char* text :
         {"плащане от 05.03.2026", "ф-ра 7/15.11.2026 г.", "вальор 2026-03-05", "за 5/3/26"}) {
        const std::vector<std::string> found = document_number_candidates(text);
        for (const char* part : {"3", "5", "2026", "15", "11", "26"}) {
            EXPECT_EQ(std::find(found.begin(), found.end(), std::string(part)), found.end())
                << text << ": " << part;
        }
    }
    // Nor are the units of a sum.
    for (const char* text :
         {"ф-ра 5001 сума 100.00", "100,00 лв.", "сума 100 лв", "EUR 100", "100 евро", "12.50"}) {
        const std::vector<std::string> found = document_number_candidates(text);
        for (const char* part : {"100", "12", "50"}) {
            EXPECT_EQ(std::find(found.begin(), found.end(), std::string(part)), found.end())
                << text << ": " << part;
        }
    }
    const std::vector<std::string> seven = document_number_candidates("ф-ра 7/15.11.2026 г.");
    EXPECT_NE(std::find(seven.begin(), seven.end(), std::string("7")), seven.end());
    EXPECT_EQ(document_number_key(" 000042 "), "42");
    EXPECT_EQ(document_number_key("Ф-0042"), "ф-0042");
}

struct NameCase {
    std::string written;
    std::string key;
};

class NameKey : public ::testing::TestWithParam<NameCase> {};

// A bank writes a name in its own letter case, quotes and spacing; the key
// is what the books' names are looked up by.
TEST_P(NameKey, IgnoresLetterCaseQuotesAndSpacing) {
    EXPECT_EQ(name_key(GetParam().written), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Names, NameKey,
                         ::testing::Values(NameCase{"Звезда ООД", "звезда оод"},
                                           NameCase{"  „ЗВЕЗДА“   ООД ", "звезда оод"},
                                           NameCase{"ЕТ \"Иван Петров\"", "ет иван петров"},
                                           NameCase{"«Бета» АД", "бета ад"},
                                           NameCase{"Alpha, Ltd.", "alpha ltd."},
                                           NameCase{"„“", ""}));

}  // namespace
}  // namespace krestal
