#include "utils/iban.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "utils/errors.h"

namespace krestal {
namespace {

struct IbanCase {
    std::string typed;
    std::string normalized;
    bool valid;
};

// Shown by its text in test listings.
void PrintTo(const IbanCase& param, std::ostream* out) {
    *out << param.typed;
}

class Iban : public ::testing::TestWithParam<IbanCase> {};

TEST_P(Iban, IsNormalisedThenCheckedByItsCheckDigits) {
    const IbanCase& iban = GetParam();
    EXPECT_EQ(normalize_iban(iban.typed), iban.normalized);
    EXPECT_EQ(is_valid_iban(iban.normalized), iban.valid);
    if (iban.valid) {
        EXPECT_EQ(valid_iban_or_throw(iban.typed), iban.normalized);
    } else {
        try {
            valid_iban_or_throw(iban.typed);
            ADD_FAILURE() << "accepted " << iban.typed;
        } catch (const ValidationError& error) {
            EXPECT_STREQ(error.what(), "Невалиден IBAN.");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Iban,
    ::testing::Values(
        IbanCase{"BG80 BNBG 9661 1020 3456 78", "BG80BNBG96611020345678", true},
        IbanCase{"bg18rzbb91550123456789", "BG18RZBB91550123456789", true},
        IbanCase{"\tDE89 3704\u00A00044 0532 0130 00 ", "DE89370400440532013000", true},
        IbanCase{"GB82 west 1234 5698 7654 32", "GB82WEST12345698765432", true},
        IbanCase{"NO93 8601 1117 947", "NO9386011117947", true},  // 15, the shortest
        IbanCase{"MT84MALT011000012345MTLCAST001S", "MT84MALT011000012345MTLCAST001S", true},
        // Check digits that do not fit, and one digit changed.
        IbanCase{"GB83 WEST 1234 5698 7654 32", "GB83WEST12345698765432", false},
        IbanCase{"BG80 BNBG 9661 1020 3456 79", "BG80BNBG96611020345679", false},
        // Check digits that are never issued, though the remainder is right:
        // 01 stands for 98, 00 for 97 and 99 for 02.
        IbanCase{"BG98BNBG96611020340019", "BG98BNBG96611020340019", true},
        IbanCase{"BG01BNBG96611020340019", "BG01BNBG96611020340019", false},
        IbanCase{"BG97BNBG96611020340037", "BG97BNBG96611020340037", true},
        IbanCase{"BG00BNBG96611020340037", "BG00BNBG96611020340037", false},
        IbanCase{"BG02BNBG96611020340001", "BG02BNBG96611020340001", true},
        IbanCase{"BG99BNBG96611020340001", "BG99BNBG96611020340001", false},
        // Too short and too long, whatever the remainder.
        IbanCase{"BG80 BNBG 9661", "BG80BNBG9661", false},
        IbanCase{"BG80BNBG966110203456781234567890123", "BG80BNBG966110203456781234567890123",
                 false},
        // The country's own length, and a country the registry does not know.
        IbanCase{"BG34BNBG9661102034567", "BG34BNBG9661102034567", false},
        IbanCase{"XX25BNBG96611020345678", "XX25BNBG96611020345678", false},
        // Letters and digits out of place, and characters no IBAN has.
        IbanCase{"1G80BNBG96611020345678", "1G80BNBG96611020345678", false},
        IbanCase{"BGX0BNBG96611020345678", "BGX0BNBG96611020345678", false},
        IbanCase{"BG80-BNBG-9661-1020-3456-78", "BG80-BNBG-9661-1020-3456-78", false},
        IbanCase{"BG80BNBG9661102034567Ж", "BG80BNBG9661102034567Ж", false}));

TEST(Iban, NormalisingTwiceGivesWhatNormalisingOnceGives) {
    // A no-break space whose bytes stand apart with spaces between them.
    const std::vector<std::string> tricky = {"\xC2 \xA0",
                                             "\xE2\x80 \xAF",
                                             "\xE2 \x80\t\xAF",
                                             "\xC2\xC2 \xA0\xA0",
                                             "BG\xC2\r\n\xA0"
                                             "80",
                                             "\xC2\xE2\x80 \xAF\xA0",
                                             std::string("\0 a\xC2", 5)};
    for (const std::string& text : tricky) {
        const std::string once = normalize_iban(text);
        EXPECT_EQ(normalize_iban(once), once) << ::testing::PrintToString(text);
    }
    // And for any bytes: every text of five of the bytes that make up the
    // spaces, a letter and the separators.
    const std::string alphabet = std::string("\xC2\xA0\xE2\x80\xAF a\t", 8);
    constexpr int LENGTH = 5;
    int count = 1;
    for (int i = 0; i < LENGTH; ++i) count *= static_cast<int>(alphabet.size());
    for (int number = 0; number < count; ++number) {
        std::string text;
        for (int rest = number, i = 0; i < LENGTH; ++i, rest /= static_cast<int>(alphabet.size())) {
            text.push_back(alphabet[static_cast<std::size_t>(rest) % alphabet.size()]);
        }
        const std::string once = normalize_iban(text);
        ASSERT_EQ(normalize_iban(once), once) << ::testing::PrintToString(text);
    }
    EXPECT_EQ(normalize_iban("\xC2 \xA0"), "");
}

TEST(Iban, AnEmptyFieldStaysEmpty) {
    EXPECT_EQ(valid_iban_or_throw(""), "");
    EXPECT_EQ(valid_iban_or_throw(" \u00A0\t"), "");
    EXPECT_FALSE(is_valid_iban(""));
}

}  // namespace
}  // namespace krestal
