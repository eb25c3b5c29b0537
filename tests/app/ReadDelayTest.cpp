/*
 * Checks ReadDelay against tables of texts. Decimal and hexadecimal integers, with an optional
 * sign and leading spaces, read as their 32-bit value. Anything else reads as 0, including
 * trailing characters, tabs and values outside the int32 range. Every case runs through the one
 * parameterized test below.
 */
#include <gtest/gtest.h>

#include "app/DelayNumber.h"

namespace {

struct TDelayCase {
  String Text;
  std::int32_t Expected;
};

class ReadDelayTest : public testing::TestWithParam<TDelayCase> {};

TEST_P(ReadDelayTest, ReadsTheWholeText)
{
  // The text is converted to UTF-8 only for the failure message, so a failing case shows its input
  // readably.
  EXPECT_EQ(ReadDelay(GetParam().Text), GetParam().Expected) << StrToUtf8(GetParam().Text);
}

// Leading zeros do not count against any digit limit: the 23-character text with 20 zeros still
// reads as 1500. Both ends of the int32 range are accepted. The minimum is written as -2147483647
// - 1 because 2147483648 alone does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Decimal, ReadDelayTest,
    testing::Values(TDelayCase{u"250", 250}, TDelayCase{u"0", 0}, TDelayCase{u"+7", 7},
                    TDelayCase{u"-5", -5}, TDelayCase{u"  12", 12}, TDelayCase{u"007", 7},
                    TDelayCase{u"2147483647", 2147483647},
                    TDelayCase{u"-2147483648", -2147483647 - 1},
                    TDelayCase{u"00000000000000000001500", 1500}));

// The prefixes $, 0x and a lone x all work, in either case, after the sign; "FA" without a prefix
// reads as 0. The range check is signed: $7FFFFFFF and -$80000000 pass, but $80000000 and
// $FFFFFFFF read as 0, so a large hex value is not reinterpreted as a negative number.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, ReadDelayTest,
    testing::Values(TDelayCase{u"$FA", 250}, TDelayCase{u"0xFA", 250}, TDelayCase{u"0XfA", 250},
                    TDelayCase{u"x1F", 31}, TDelayCase{u"X1f", 31}, TDelayCase{u" -$10", -16},
                    TDelayCase{u"+0x10", 16}, TDelayCase{u"$7FFFFFFF", 2147483647},
                    TDelayCase{u"-$80000000", -2147483647 - 1}));

// Everything that is not such a number, or does not fit, reads as 0.
INSTANTIATE_TEST_SUITE_P(
    NotANumber, ReadDelayTest,
    testing::Values(TDelayCase{u"", 0}, TDelayCase{u"abc", 0}, TDelayCase{u"12abc", 0},
                    TDelayCase{u"7 ", 0}, TDelayCase{u"   ", 0}, TDelayCase{u"\t7", 0},
                    TDelayCase{u"+", 0}, TDelayCase{u"-", 0}, TDelayCase{u"$", 0},
                    TDelayCase{u"0x", 0}, TDelayCase{u"+-7", 0}, TDelayCase{u"- 7", 0},
                    TDelayCase{u"1 2", 0}, TDelayCase{u"$FG", 0}, TDelayCase{u"FA", 0},
                    TDelayCase{u"$-5", 0}, TDelayCase{u"1.5", 0}, TDelayCase{u"\uFF17", 0},
                    TDelayCase{u"2147483648", 0}, TDelayCase{u"-2147483649", 0},
                    TDelayCase{u"99999999999999999999", 0}, TDelayCase{u"$80000000", 0},
                    TDelayCase{u"$FFFFFFFF", 0}, TDelayCase{u"$100000000FA", 0}));

} // namespace
