/*
 * Converts amounts between typed text and whole hundredths in 64-bit integers, formats them for
 * display, and adds tax to net amounts. Most cases are rows of parameterised suites: a small
 * struct holds input and expected result, one test body runs per row, and several named suites
 * feed the same body. Reading and formatting are tied together by a round trip. Rounding has to be
 * exact, with halves going away from zero, and a result that does not fit into 64 bits is refused
 * instead of wrapped.
 */
#include "utils/money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "utils/errors.h"

namespace krestal {
namespace {

// Compared word for word with the text of the exception, so rewording a message means changing it
// here too.
constexpr const char* ENTER_AMOUNT = "Въведете сума.";
constexpr const char* INVALID_AMOUNT = "Сумата трябва да бъде валидно число.";
constexpr std::int64_t INT64_LIMIT = std::numeric_limits<std::int64_t>::max();
// Lies one further from zero than the largest value, so its magnitude has no positive counterpart
// in 64 bits; the limit cases below depend on that.
constexpr std::int64_t INT64_LOWEST = std::numeric_limits<std::int64_t>::min();

// The message money_to_minor refuses a text with, or "" when it accepts it.
std::string refusal_of(const std::string& text) {
    // Only a ValidationError counts as a refusal; any other exception leaves this helper and fails
    // the test.
    try {
        money_to_minor(text);
    } catch (const ValidationError& error) {
        return error.what();
    }
    return "";
}

struct AmountCase {
    std::string text;
    std::int64_t minor;
};

class MoneyToMinorReads : public ::testing::TestWithParam<AmountCase> {};

TEST_P(MoneyToMinorReads, TheExactHundredths) {
    EXPECT_EQ(money_to_minor(GetParam().text), GetParam().minor) << "input: " << GetParam().text;
}

// A single comma is a decimal mark, not a thousands separator: "12,345" is 1234.5 hundredths and
// rounds to 1235, while "12,344" is 1234.4 and gives 1234. For "-0,005" the half goes away from
// zero, to -1.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, MoneyToMinorReads,
                         ::testing::Values(AmountCase{"1 234,56", 123456},
                                           AmountCase{"1234.5", 123450}, AmountCase{"12,345", 1235},
                                           AmountCase{"12,344", 1234}, AmountCase{"-0,005", -1},
                                           AmountCase{"1e3", 100000}));

// Any kind of white space may surround the amount, but between digits only the plain and the
// no-break space are accepted. A space may also follow the sign. Negative amounts that round to
// nothing give a plain 0.
INSTANTIATE_TEST_SUITE_P(SpacesAndSigns, MoneyToMinorReads,
                         ::testing::Values(AmountCase{"1\u00A0234,56",
                                                      123456},  // no-break thousands separator
                                           AmountCase{"\u00A01 234 567\u00A0", 123456700},
                                           AmountCase{"  -1 000,5 ", -100050},
                                           AmountCase{"- 5", -500}, AmountCase{"\t+7\n", 700},
                                           AmountCase{"\u2009"
                                                      "3,5\u3000",
                                                      350},
                                           AmountCase{"0", 0}, AmountCase{"-0", 0},
                                           AmountCase{"-0,001", 0}, AmountCase{"00042", 4200}));

// All digits count in one single rounding. "0,994999" is 99.4999 hundredths and gives 99; rounding
// it place by place would climb to 0,995 and then to 100. "999.999" shows the carry running
// through every digit.
INSTANTIATE_TEST_SUITE_P(
    ExactRounding, MoneyToMinorReads,
    ::testing::Values(AmountCase{"1,005", 101},  // 1.005 is below that in binary floating point
                      AmountCase{"-1,005", -101}, AmountCase{"0.005", 1},
                      AmountCase{"0.0049999999999999999999", 0},
                      AmountCase{"2.675", 268},  // another value that floats round down
                      AmountCase{"0,994999", 99}, AmountCase{"0,995", 100},
                      AmountCase{"999.999", 100000},
                      AmountCase{"1.2300000000000000000000000", 123}));

// Either side of the decimal mark may be empty, though not both: "." alone is among the refusals
// below.
INSTANTIATE_TEST_SUITE_P(PointPlacement, MoneyToMinorReads,
                         ::testing::Values(AmountCase{".5", 50}, AmountCase{"5.", 500},
                                           AmountCase{",25", 25}, AmountCase{"-.5", -50},
                                           AmountCase{"3,", 300}));

// An underscore has to stand between two digits, and may do so in the fraction and the exponent as
// well: "1e1_0" is ten to the tenth, or 1'000'000'000'000 hundredths.
INSTANTIATE_TEST_SUITE_P(Underscores, MoneyToMinorReads,
                         ::testing::Values(AmountCase{"1_000", 100000},
                                           AmountCase{"1_000_000,5_5", 100000055},
                                           AmountCase{"1e1_0", 1'000'000'000'000}));

// Exponents too long for any integer type still have a definite result when they are negative or
// the number is zero. "5e-3" is half a hundredth and rounds up to 1, "4e-3" falls to 0. In the
// last row the exponent cancels 21 decimal places, so neither part can be judged alone.
INSTANTIATE_TEST_SUITE_P(
    Exponents, MoneyToMinorReads,
    ::testing::Values(AmountCase{"1e3", 100000}, AmountCase{"1E3", 100000},
                      AmountCase{"1e+3", 100000}, AmountCase{"1.5e-1", 15},
                      AmountCase{"-2,5E2", -25000}, AmountCase{"5e-3", 1}, AmountCase{"4e-3", 0},
                      AmountCase{"1e-999999999", 0}, AmountCase{"1e-99999999999999999999999", 0},
                      AmountCase{"0e999999999", 0}, AmountCase{"0e99999999999999999999999", 0},
                      AmountCase{"123456e-8", 0}, AmountCase{"5e0", 500}, AmountCase{"1e-0", 100},
                      AmountCase{"0.000000000000000000001e21", 100}));

// The range is checked after rounding: "92233720368547758.0749" lies above the limit as written
// but rounds down onto it. The negative side reaches one hundredth further, to .08.
INSTANTIATE_TEST_SUITE_P(Int64Limits, MoneyToMinorReads,
                         ::testing::Values(AmountCase{"92233720368547758.07", INT64_LIMIT},
                                           AmountCase{"92 233 720 368 547 758,07", INT64_LIMIT},
                                           AmountCase{"92233720368547758.0749", INT64_LIMIT},
                                           AmountCase{"-92233720368547758.07", -INT64_LIMIT},
                                           AmountCase{"-92233720368547758.08", INT64_LOWEST},
                                           AmountCase{"-92233720368547758.0849", INT64_LOWEST},
                                           AmountCase{"9223372036854775807e-2", INT64_LIMIT}));

struct RefusalCase {
    std::string text;
    std::string message;
};

class MoneyToMinorRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MoneyToMinorRefuses, WithTheRightMessage) {
    EXPECT_EQ(refusal_of(GetParam().text), GetParam().message) << "input: " << GetParam().text;
}

// White space alone, the no-break space included, counts as an empty field and gets its own
// message instead of the one for a malformed number.
INSTANTIATE_TEST_SUITE_P(NothingLeft, MoneyToMinorRefuses,
                         ::testing::Values(RefusalCase{"", ENTER_AMOUNT},
                                           RefusalCase{"   ", ENTER_AMOUNT},
                                           RefusalCase{"\u00A0 \u00A0", ENTER_AMOUNT},
                                           RefusalCase{"\t\n", ENTER_AMOUNT}));

// A comma and a point together are refused in either order, so no thousands separator is ever
// guessed. Words that common number parsers accept, such as "nan" and "inf", are refused, as are
// hexadecimal notation and digits of other scripts.
INSTANTIATE_TEST_SUITE_P(
    NotANumber, MoneyToMinorRefuses,
    ::testing::Values(RefusalCase{"1.234,56", INVALID_AMOUNT},
                      RefusalCase{"1,234.56", INVALID_AMOUNT}, RefusalCase{"1.2.3", INVALID_AMOUNT},
                      RefusalCase{"nan", INVALID_AMOUNT}, RefusalCase{"NaN", INVALID_AMOUNT},
                      RefusalCase{"inf", INVALID_AMOUNT}, RefusalCase{"-Infinity", INVALID_AMOUNT},
                      RefusalCase{"abc", INVALID_AMOUNT}, RefusalCase{"12a", INVALID_AMOUNT},
                      RefusalCase{"0x10", INVALID_AMOUNT}, RefusalCase{".", INVALID_AMOUNT},
                      RefusalCase{"-", INVALID_AMOUNT}, RefusalCase{"+", INVALID_AMOUNT},
                      RefusalCase{"+-1", INVALID_AMOUNT}, RefusalCase{"--1", INVALID_AMOUNT},
                      RefusalCase{"1-", INVALID_AMOUNT}, RefusalCase{"1e", INVALID_AMOUNT},
                      RefusalCase{"1e+", INVALID_AMOUNT}, RefusalCase{"e3", INVALID_AMOUNT},
                      RefusalCase{".e3", INVALID_AMOUNT}, RefusalCase{"1e3.5", INVALID_AMOUNT},
                      RefusalCase{"1e3e3", INVALID_AMOUNT},
                      RefusalCase{"1\t234", INVALID_AMOUNT},  // only spaces separate thousands
                      RefusalCase{"1\u2009"
                                  "234",
                                  INVALID_AMOUNT},  // thin space inside
                      RefusalCase{"\u2212"
                                  "5",
                                  INVALID_AMOUNT},                  // minus sign, not hyphen-minus
                      RefusalCase{"\u0661\u0662", INVALID_AMOUNT},  // Arabic-Indic digits
                      RefusalCase{"\uFF11\uFF12", INVALID_AMOUNT},  // full-width digits
                      RefusalCase{"5 EUR", INVALID_AMOUNT}));

// Covers each place where an underscore lacks a digit on one side: at the ends, doubled, and next
// to the sign, the decimal mark or the exponent letter.
INSTANTIATE_TEST_SUITE_P(
    MisplacedUnderscores, MoneyToMinorRefuses,
    ::testing::Values(RefusalCase{"_1", INVALID_AMOUNT}, RefusalCase{"1_", INVALID_AMOUNT},
                      RefusalCase{"1__000", INVALID_AMOUNT}, RefusalCase{"1_.5", INVALID_AMOUNT},
                      RefusalCase{"1._5", INVALID_AMOUNT}, RefusalCase{"-_1", INVALID_AMOUNT},
                      RefusalCase{"1_e3", INVALID_AMOUNT}, RefusalCase{"1e_3", INVALID_AMOUNT},
                      RefusalCase{"1e3_", INVALID_AMOUNT}, RefusalCase{"_", INVALID_AMOUNT}));

// The positive counterpart of the lowest value is already too large, and ".075" is refused because
// it rounds up to that same ".08". In the last row a tiny factor does not make up for the huge
// exponent.
INSTANTIATE_TEST_SUITE_P(
    BeyondSixtyFourBits, MoneyToMinorRefuses,
    ::testing::Values(RefusalCase{"92233720368547758.08", INVALID_AMOUNT},
                      RefusalCase{"92233720368547758.075", INVALID_AMOUNT},  // rounds past
                      RefusalCase{"-92233720368547758.09", INVALID_AMOUNT},
                      RefusalCase{"-92233720368547758.085", INVALID_AMOUNT},
                      RefusalCase{"99999999999999999.995", INVALID_AMOUNT},
                      RefusalCase{"100000000000000000000", INVALID_AMOUNT},
                      RefusalCase{"1e17", INVALID_AMOUNT},
                      RefusalCase{"1e999999999", INVALID_AMOUNT},
                      RefusalCase{"-1e999999999", INVALID_AMOUNT},
                      RefusalCase{"1e99999999999999999999999999", INVALID_AMOUNT},
                      RefusalCase{"0.0000001e999999999", INVALID_AMOUNT}));

TEST(MoneyToMinor, LargestPowerOfTenThatFitsIsRead) {
    // Ten to the sixteenth is ten to the eighteenth in hundredths, which fits; "1e17" would need
    // ten to the nineteenth and is refused above.
    EXPECT_EQ(money_to_minor("1e16"), 1'000'000'000'000'000'000);
}

struct FormatCase {
    // An empty optional is written as zero, with the currency still appended.
    std::optional<std::int64_t> minor;
    std::string currency;
    std::string text;
};

class FormatMoneyWrites : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatMoneyWrites, GroupedWithDecimalComma) {
    EXPECT_EQ(format_money(GetParam().minor, GetParam().currency), GetParam().text);
}

// For -5 the whole part is 0 and has no sign of its own, so the minus has to come from the amount
// itself.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, FormatMoneyWrites,
                         ::testing::Values(FormatCase{0, "", "0,00"},
                                           FormatCase{std::nullopt, "", "0,00"},
                                           FormatCase{123456789, "EUR", "1 234 567,89 EUR"},
                                           FormatCase{100, "EUR", "1,00 EUR"},
                                           FormatCase{-123456, "EUR", "-1 234,56 EUR"},
                                           FormatCase{-5, "", "-0,05"}));

// Groups change at 1 000,00, where the first separator appears. The lowest value checks that the
// sign is removed without negating it in 64 bits, where the result would overflow.
INSTANTIATE_TEST_SUITE_P(
    GroupBoundaries, FormatMoneyWrites,
    ::testing::Values(FormatCase{99999, "", "999,99"}, FormatCase{100000, "", "1 000,00"},
                      FormatCase{-100000, "USD", "-1 000,00 USD"},
                      FormatCase{12345678, "", "123 456,78"}, FormatCase{1, "GBP", "0,01 GBP"},
                      FormatCase{-99, "", "-0,99"}, FormatCase{std::nullopt, "EUR", "0,00 EUR"},
                      FormatCase{INT64_LIMIT, "EUR", "92 233 720 368 547 758,07 EUR"},
                      FormatCase{INT64_LOWEST, "EUR", "-92 233 720 368 547 758,08 EUR"}));

TEST(FormatMoney, CurrencyIsOptional) {
    // Without a currency there is no trailing space either.
    EXPECT_EQ(format_money(250), "2,50");
}

TEST(FormatMoney, ReadsBackToTheSameAmount) {
    for (std::int64_t minor :
         {std::int64_t{0}, std::int64_t{7}, std::int64_t{-7}, std::int64_t{123456789},
          std::int64_t{-100000}, INT64_LIMIT, INT64_LOWEST}) {
        // Formatted without a currency, because the reader refuses text such as "5 EUR". The
        // grouping spaces and the decimal comma have to be accepted again.
        EXPECT_EQ(money_to_minor(format_money(minor)), minor) << minor;
    }
}

// Uses a decimal point and no grouping, unlike format_money, and keeps two digits even for whole
// amounts.
TEST(MinorToDecimal, HasExactlyTwoPlaces) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {12345, "123.45"},
        {-5, "-0.05"},
        {0, "0.00"},
        {100, "1.00"},
        {-123456, "-1234.56"},
        {INT64_LIMIT, "92233720368547758.07"},
        {INT64_LOWEST, "-92233720368547758.08"},
    };
    for (const auto& [minor, text] : cases) EXPECT_EQ(minor_to_decimal(minor), text) << minor;
}

struct GrossCase {
    std::int64_t net;
    // In basis points, so 2000 is 20% and 900 is 9%.
    std::int64_t rate;
    std::int64_t gross;
};

class GrossFromNet : public ::testing::TestWithParam<GrossCase> {};

TEST_P(GrossFromNet, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(gross_from_net(GetParam().net, GetParam().rate), GetParam().gross)
        << GetParam().net << " at " << GetParam().rate;
}

// Near the largest amount the gross no longer fits: it is refused, not wrapped round.
TEST(GrossFromNetLimits, AGrossBeyondTheLargestAmountIsRefused) {
    constexpr std::int64_t LARGEST = std::numeric_limits<std::int64_t>::max();
    // A rate of 0 returns the net unchanged, so even the largest amount is accepted.
    EXPECT_EQ(gross_from_net(LARGEST, 0), LARGEST);
    EXPECT_EQ(gross_from_net(-LARGEST, 0), -LARGEST);
    // Nine tenths of the limit is about 8.3e18; with 20% added it becomes about 9.96e18, above the
    // limit of about 9.22e18.
    for (std::int64_t net : {LARGEST, LARGEST / 10 * 9, -LARGEST}) {
        EXPECT_THROW(gross_from_net(net, 2000), ValidationError) << net;
    }
}

// 1001 at 20% is 1201.2 and gives 1201. 50 at 9% is 54.5 and goes up to 55, and -50 mirrors it to
// -55, while 5 gives 5.45 and stays at 5.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, GrossFromNet,
                         ::testing::Values(GrossCase{10000, 2000, 12000},
                                           GrossCase{1001, 2000, 1201}, GrossCase{50, 900, 55},
                                           GrossCase{5, 900, 5}, GrossCase{-50, 900, -55}));

// A net of 1 at 5000 is exactly 1.5 and becomes 2; at 4999 it is 1.4999 and becomes 1, so nothing
// may be rounded before the end.
INSTANTIATE_TEST_SUITE_P(
    MoreRates, GrossFromNet,
    ::testing::Values(GrossCase{12345, 0, 12345}, GrossCase{-12345, 0, -12345},
                      GrossCase{0, 2000, 0}, GrossCase{-5, 900, -5}, GrossCase{1, 5000, 2},
                      GrossCase{-1, 5000, -2}, GrossCase{1, 4999, 1},
                      GrossCase{3333, 2000, 4000},  // 3999.6
                      // the product is far beyond 64 bits, the result is not
                      GrossCase{INT64_LIMIT / 2, 0, INT64_LIMIT / 2},
                      GrossCase{7'000'000'000'000'000'000, 2000, 8'400'000'000'000'000'000}));

}  // namespace
}  // namespace krestal
