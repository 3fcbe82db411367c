#include "platform/gdi/ColourMatch.h"

#include <gtest/gtest.h>

#include <random>

namespace hf {
namespace {

RgbQuad quad(int r, int g, int b)
{
    return {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(r), 0};
}

TEST(ColourMatch, ExactFirstThenSquaredDistanceTiesToTheLowest)
{
    const std::vector<RgbQuad> table = {quad(0, 0, 0),    quad(20, 0, 0),   quad(0, 20, 0),
                                        quad(10, 10, 10), quad(10, 10, 10), quad(100, 0, 0)};
    const struct {
        int r, g, b, index;
    } cases[] = {
        {10, 10, 10, 3}, // the first of two equal entries
        {10, 0, 0, 0},   // 0 + 100 + 0 against 100, 100 (and 200): the lowest of the tie
        {16, 0, 0, 1},   // squares: 256 against 16; absolute sums would tie elsewhere
        {60, 0, 0, 1},   // 1600 against 1600 for 20 and 100: the lowest
        {61, 0, 0, 5},   // 1681 against 1521
        {0, 0, 0, 0},    {255, 255, 255, 5}, // 154075 against 180075 for (10, 10, 10)
    };
    for (const auto &c : cases)
        EXPECT_EQ(NearestColourIndex(table, c.r, c.g, c.b), c.index)
            << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(NearestColourIndex({}, 1, 2, 3), 0);
}

TEST(ColourMatch, DistanceIsSquaredNotAbsolute)
{
    // Black: squares 81 against 27 pick (3, 3, 3), where the sums of absolute differences
    // (9 against 9) would keep the first entry.
    const std::vector<RgbQuad> table = {quad(9, 0, 0), quad(3, 3, 3)};
    EXPECT_EQ(NearestColourIndex(table, 0, 0, 0), 1);
    EXPECT_EQ(NearestColourIndex(table, 6, 0, 0), 0);
}

TEST(ColourMatch, RememberedAnswersEqualTheScan)
{
    std::mt19937 random(7);
    std::vector<RgbQuad> table(256);
    for (RgbQuad &q : table)
        q = quad(random() & 0xF0, random() & 0xF0, random() & 0xF0);
    ColourMatcher matcher(table);
    for (int i = 0; i < 200000; ++i) {
        // Few enough colours that most come again, and collide in the memory.
        const auto r = static_cast<std::uint8_t>(random() & 0x3F);
        const auto g = static_cast<std::uint8_t>(random() & 0x3F);
        const auto b = static_cast<std::uint8_t>(random() & 0x3F);
        ASSERT_EQ(matcher.index(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b),
                  NearestColourIndex(table, r, g, b));
    }
    // The table's own colours, listed twice over: the first entry of each.
    std::vector<RgbQuad> twice = table;
    twice.insert(twice.end(), table.begin(), table.end());
    ColourMatcher exact(twice);
    for (const RgbQuad &q : twice) {
        const std::uint32_t colour =
            std::uint32_t{q.red} << 16 | std::uint32_t{q.green} << 8 | q.blue;
        ASSERT_EQ(exact.index(colour), NearestColourIndex(twice, q.red, q.green, q.blue));
    }
}

} // namespace
} // namespace hf
