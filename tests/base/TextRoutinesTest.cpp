/*
 * Pins down the text helpers: picking words out of a line, stripping leading blanks and tabs,
 * swapping bytes, splitting colours and shortening names. The word routines also leave an error
 * context behind, which is shared state, so the tests that look at it first set a known caller and
 * then see whether a call replaced it.
 */
#include "base/TextRoutines.h"
#include "base/ErrorContext.h"

#include <gtest/gtest.h>

#include <climits>

namespace hf {
namespace {

// Words count from 1, and a number of zero, below zero or past the last word gives an empty text.
// A comma is dropped only if a blank or tab follows it, and then just one: "x,, y" gives "x,".
TEST(TextRoutines, GetWordSplitsAtBlankAndTabRuns)
{
    const std::string line = "  alpha\tbeta  gamma,";
    const struct {
        std::string line;
        int n;
        std::string word;
    } cases[] = {
        {line, 1, "alpha"},
        {line, 2, "beta"},
        {line, 3, "gamma,"}, // the word that ends the line keeps its comma
        {line, 4, ""},
        {line, 0, ""},
        {line, -1, ""},
        {line + " ", 3, "gamma"}, // a separator follows: one comma dropped
        {"x, y", 1, "x"},
        {"x,, y", 1, "x,"},
        {"x, y", 2, "y"},
        {"a,b,c", 1, "a,b,c"},
        {"a,b,c", 2, ""},
        {"", 1, ""},
        {"", 3, ""},
        {" \t \t", 1, ""},
        {" \t \t", 2, ""},
        {"one\r\ntwo three", 1, "one\r\ntwo"}, // CR and LF are ordinary characters
        {"v 1.5 -2 3", 4, "3"},
        {"v 1.5 -2 3", 30000, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetWord(c.line, c.n), c.word) << '"' << c.line << "\" n=" << c.n;
}

TEST(TextRoutines, GetWordReadsPastThe16BitPositionsOfOldLines)
{
    // The second word starts at position 40002, beyond the 32767 that a signed 16-bit position can
    // hold.
    const std::string line = std::string(40000, 'a') + " b";
    EXPECT_EQ(GetWord(line, 2), "b");
    EXPECT_EQ(GetWord(line, 1).size(), 40000u);
}

TEST(TextRoutines, GetSeprPOSiLeavesWordNAndItsSeparator)
{
    std::string s = "  one two\tthree";
    int pos = -1;
    GetSeprPOSi(s, 2, pos);
    EXPECT_EQ(s, "two\tthree");
    // Counted from 1, this is the place of the tab in the text that is left, "two\tthree".
    EXPECT_EQ(pos, 4);

    GetSeprPOSi(s, 2, pos); // "three" is the last word
    EXPECT_EQ(s, "");
    // No separator follows the last word, so there is no place to give.
    EXPECT_EQ(pos, 0);
}

TEST(TextRoutines, StripLeadingRemovesOnlyLeadingSeparators)
{
    EXPECT_EQ(StripLeading(" \t x "), "x ");
    EXPECT_EQ(StripLeading(""), "");
    EXPECT_EQ(StripLeading(" \t"), "");
    EXPECT_EQ(StripLeading("x  "), "x  ");
}

TEST(TextRoutines, RoutinesRecordTheirOwnErrorContext)
{
    SetErrorContext("caller", "Caller", "step");
    StripLeading("x");
    EXPECT_EQ(errorContext().errProcedure, "Caller"); // nothing to strip: nothing recorded

    StripLeading("  x");
    EXPECT_EQ(errorContext().errModule, "modStringFunctions");
    EXPECT_EQ(errorContext().errProcedure, "StripLeading");
    EXPECT_EQ(errorContext().errStep, "  x");

    SetErrorContext("caller", "Caller", "step");
    // With a word number of 0 the caller's context survives, unlike the 1 further down, which
    // replaces it.
    GetWord("a b", 0);
    EXPECT_EQ(errorContext().errProcedure, "Caller");

    // GetWord leaves the context of the last routine it called: the final GetSeprPOSi step.
    GetWord("a b", 1);
    EXPECT_EQ(errorContext().errProcedure, "GetSeprPOSi");
    EXPECT_EQ(errorContext().errStep, "a b | 1");
}

TEST(TextRoutines, SwapEndianReversesAllFourBytes)
{
    EXPECT_EQ(SwapEndian(0x44332211), 0x11223344);
    EXPECT_EQ(SwapEndian(1), 1 << 24);
    // 128 is 0x00000080 and turns into 0x80000000, the sign bit alone.
    EXPECT_EQ(SwapEndian(128), INT_MIN);
    for (std::int32_t v : {0, -1, 123456789, INT_MIN, INT_MAX, -98765})
        EXPECT_EQ(SwapEndian(SwapEndian(v)), v);
}

TEST(TextRoutines, ColourPartsKeepTheSignOfTheDividend)
{
    const std::int32_t colour = 64 + 256 * 128 + 65536 * 255;
    EXPECT_EQ(GetRed(colour), 64);
    EXPECT_EQ(GetGreen(colour), 128);
    EXPECT_EQ(GetBlue(colour), 255);
    // In C++ -1 % 256 is -1, while -1 / 256 and -1 / 65536 are 0.
    EXPECT_EQ(GetRed(-1), -1);
    EXPECT_EQ(GetGreen(-1), 0);
    EXPECT_EQ(GetBlue(-1), 0);
}

TEST(TextRoutines, ShownNameKeepsTheFirst200Characters)
{
    EXPECT_EQ(ShownName(""), "");
    EXPECT_EQ(ShownName(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(ShownName(std::string(200, 'a') + "b"), std::string(200, 'a') + "...");
    EXPECT_EQ(ShownName(std::string(1 << 20, 'A')).size(), 203u);
}

} // namespace
} // namespace hf
