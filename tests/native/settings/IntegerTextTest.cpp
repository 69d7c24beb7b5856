/*
 * Checks the conversion between text and 32-bit signed integers in both directions. For parsing,
 * two tables of texts feed one parameterised test, which compares the parsed result with the
 * expected number or with nothing; formatting is checked directly on a few values.
 */
#include <gtest/gtest.h>

#include "settings/IntegerText.h"

namespace {

struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> value;  // nothing: not an integer
};

// Quotes the text in failure output, so leading and trailing blanks can be seen.
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseIntegerTextTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTextTest, ReadsTheGrammar)
{
    EXPECT_EQ(ParseIntegerText(GetParam().text), GetParam().value);
}

constexpr std::nullopt_t kNone = std::nullopt;

// Blanks are accepted in front but not behind, and a tab does not count as one. A value one past
// either end of the range gives nothing instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Decimal, ParseIntegerTextTest,
    testing::Values(IntegerCase{"120", 120}, IntegerCase{" 120", 120}, IntegerCase{"   -5", -5},
                    IntegerCase{"+7", 7}, IntegerCase{"-0", 0}, IntegerCase{"007", 7},
                    IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", INT32_MIN},
                    IntegerCase{"-2147483643", -2147483643}, IntegerCase{"2147483648", kNone},
                    IntegerCase{"-2147483649", kNone}, IntegerCase{"99999999999999999999999", kNone},
                    IntegerCase{"120 ", kNone}, IntegerCase{"12a", kNone}, IntegerCase{"word", kNone},
                    IntegerCase{"", kNone}, IntegerCase{"   ", kNone}, IntegerCase{"+", kNone}, IntegerCase{"-", kNone},
                    IntegerCase{"\t120", kNone}, IntegerCase{"1 2", kNone}, IntegerCase{"--1", kNone},
                    IntegerCase{"1.0", kNone}, IntegerCase{"1,000", kNone}));

// The digits fill 32 bits, which are then read as signed: 0x80000008 is 2147483656, less
// 4294967296 gives -2147483640. Leading zeros do not count towards the size, so nine digits can
// still be 1. A sign is refused with a prefix.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, ParseIntegerTextTest,
    testing::Values(IntegerCase{"$78", 120}, IntegerCase{"x78", 120}, IntegerCase{"X78", 120},
                    IntegerCase{"0x78", 120}, IntegerCase{"0X7f", 127}, IntegerCase{"  $Ff", 255},
                    IntegerCase{"$7FFFFFFF", 2147483647}, IntegerCase{"$80000000", INT32_MIN},
                    IntegerCase{"0x80000008", -2147483640}, IntegerCase{"$FFFFFFFF", -1},
                    IntegerCase{"$000000001", 1}, IntegerCase{"$100000000", kNone}, IntegerCase{"$", kNone},
                    IntegerCase{"0x", kNone}, IntegerCase{"x", kNone}, IntegerCase{"-$78", kNone},
                    IntegerCase{"+0x78", kNone}, IntegerCase{"$78 ", kNone}, IntegerCase{"$7G", kNone},
                    IntegerCase{"0x0x1", kNone}, IntegerCase{"$-1", kNone}, IntegerCase{"00x1", kNone}));

TEST(IntegerText, WritesPlainDecimal)
{
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(120), "120");
    EXPECT_EQ(IntegerText(-2147483643), "-2147483643");
    // The smallest value has no positive counterpart in 32 bits, so formatting by plain negation
    // would overflow.
    EXPECT_EQ(IntegerText(INT32_MIN), "-2147483648");
}

}  // namespace
