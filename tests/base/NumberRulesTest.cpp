/*
 * Pins how text becomes numbers, how numbers become text, and how string positions are counted.
 * Tolerant reading takes what it can from the front of a text, strict reading takes the whole text
 * or gives no value, and conversions to integers throw Error when the rounded result does not fit.
 * Strict reading depends on the shared number locale, which one test swaps and puts back.
 */
#include "base/NumberRules.h"
#include "base/Error.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(NumberRules, TolerantReadingTakesTheLeadingNumber)
{
    // D marks an exponent as E does, so "2D1" is 20. An exponent without digits is dropped, and a
    // comma ends the number whatever follows it.
    const struct {
        const char *text;
        double value;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {"", 0},       {"  -3.5", -3.5},   {"1.5E2x", 150},
                 {".5", 0.5},   {"1e", 1},  {"+7", 7},     {"\t4 5", 4},       {"-", 0},
                 {"2D1", 20},   {"1,5", 1}, {"1e-400", 0}, {"-0.001E-999x", 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
    // Beyond the double range a number overflows; below it, it is zero.
    EXPECT_THROW(Val("1e400"), Error);
    // The digits count together with the exponent: this is -1.234e309, past the double limit of
    // about 1.8e308.
    EXPECT_THROW(Val("-123.4e307"), Error);
    EXPECT_EQ(StrictNumber(" 5e-330 "), 0.0);
}

TEST(NumberRules, StrictReadingNeedsTheWholeTextInTheSystemLocale)
{
    EXPECT_EQ(StrictNumber("1.5"), 1.5);
    EXPECT_EQ(StrictNumber(" 2 "), 2.0);
    EXPECT_EQ(StrictNumber("1,000.5"), 1000.5);
    EXPECT_EQ(StrictNumber("-1E3"), -1000.0);
    EXPECT_FALSE(StrictNumber(""));
    EXPECT_FALSE(StrictNumber("   "));
    EXPECT_FALSE(StrictNumber("1.5x"));
    EXPECT_FALSE(StrictNumber("."));
    EXPECT_FALSE(StrictNumber("1.2.3"));

    // The locale is reached by reference and shared, so it is put back for the tests that run
    // later.
    NumberLocale saved = systemNumberLocale();
    systemNumberLocale() = {',', '.'};
    EXPECT_EQ(StrictNumber("1,5"), 1.5);
    EXPECT_EQ(StrictNumber("1.000,5"), 1000.5);
    systemNumberLocale() = saved;
}

TEST(NumberRules, FractionsIntoIntegersRoundHalfToEvenAndFailOutOfRange)
{
    // The range is checked after rounding: -32768.5 goes to the even -32768 and fits, while
    // 32767.5 goes to 32768 and fails.
    const struct {
        double value;
        int expected;
    } cases[] = {{2.5, 2},  {3.5, 4},         {-2.5, -2},        {-3.5, -4},
                 {0.49, 0}, {32767.4, 32767}, {-32768.5, -32768}};
    for (const auto &c : cases)
        EXPECT_EQ(ToInt16(c.value), c.expected) << c.value;
    EXPECT_THROW(ToInt16(32767.5), Error);
    EXPECT_THROW(ToInt16(-32769), Error);
    EXPECT_THROW(ToByte(-1), Error);
    EXPECT_EQ(ToByte(255.4), 255);
    EXPECT_THROW(StrictInt16("abc"), Error);
    EXPECT_EQ(StrictInt32("70000"), 70000);
}

TEST(NumberRules, GeneralFloatTextHasSevenSignificantDigits)
{
    // Seven digits still print plainly. With eight, 12345678 is rounded to 1.234568 and takes an
    // exponent, and on the small side the exponent begins between 0.0001 and 0.00001.
    const struct {
        float value;
        const char *text;
    } cases[] = {{0.0f, "0"},
                 {1.0f, "1"},
                 {-0.5f, "-0.5"},
                 {0.1f, "0.1"},
                 {1e8f, "1E+08"},
                 {1234567.0f, "1234567"},
                 {12345678.0f, "1.234568E+07"},
                 {0.0001f, "0.0001"},
                 {0.00001f, "1E-05"},
                 {1.5e-5f, "1.5E-05"},
                 {3.14159265f, "3.141593"},
                 {100.25f, "100.25"}};
    for (const auto &c : cases)
        EXPECT_EQ(FloatText(c.value), c.text) << c.value;
    EXPECT_EQ(BoolText(true), "True");
    EXPECT_EQ(BoolText(false), "False");
}

TEST(NumberRules, StringPositionsCountFromOne)
{
    EXPECT_EQ(InStr(1, "abcabc", "c"), 3);
    // The search starts at the fourth character, but the result still counts from the start of the
    // text: 6, not 3.
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(InStr(1, "abc", "x"), 0);
    EXPECT_EQ(InStrRev("a.b.c", "."), 4);
    EXPECT_EQ(Mid("hello", 2, 3), "ell");
    EXPECT_EQ(Mid("hello", 4), "lo");
    EXPECT_EQ(Mid("hello", 9), "");
    EXPECT_EQ(Left("hello", 2), "he");
    EXPECT_EQ(Right("hello", 2), "lo");
    EXPECT_EQ(Right("hi", 5), "hi");
}

} // namespace
} // namespace hf
