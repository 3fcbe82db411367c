#include "textures/OctreeQuantiser.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "support/TestServices.h"
#include "textures/DibBuilder.h"
#include "textures/Palette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hf {
namespace {

using test::FillDib;
using Rgb = std::array<int, 3>;

std::vector<Rgb> coloursOf(const cPalette &p)
{
    std::vector<Rgb> out;
    for (const PaletteEntry &e : p.Entries())
        out.push_back({e.red, e.green, e.blue});
    return out;
}

// The quantiser step by step as its description reads: every pixel walks from the root,
// splitting each channel's box at its middle (floating point, halves to even), with no short
// cut. The tree under test must build the same palette from the same pixels.
class PlainOctree {
public:
    struct Node {
        bool leaf = false, queued = false;
        std::int64_t r = 0, g = 0, b = 0, n = 0;
        std::int32_t child[8] = {};
        std::int32_t next = 0;
    };

    // Nothing when the tree could not be reduced far enough.
    std::optional<std::vector<Rgb>> build(const cDIBSection &dib, int palSize, int levels)
    {
        nodes.assign(51, Node{});
        counter = 1;
        this->levels = levels;
        freeList = 0;
        leaves = 0;
        std::fill(std::begin(lists), std::end(lists), 0);
        const std::uint8_t *bits = dib.DIBSectionBitsPtr();
        for (int y = 0; y < dib.Height(); ++y)
            for (int x = 0; x < dib.Width(); ++x) {
                const std::uint8_t *p = bits + y * dib.BytesPerScanLine() + 3 * x;
                add(1, 1, {0, 255, 0, 255, 0, 255}, p[2], p[1], p[0]);
                while (leaves > palSize)
                    if (!reduce())
                        return std::nullopt;
            }
        std::vector<Rgb> out;
        for (std::size_t i = 1; i < nodes.size(); ++i)
            if (nodes[i].leaf) {
                const double n = static_cast<double>(nodes[i].n);
                out.push_back({static_cast<int>(RoundHalfEven(nodes[i].r / n)),
                               static_cast<int>(RoundHalfEven(nodes[i].g / n)),
                               static_cast<int>(RoundHalfEven(nodes[i].b / n))});
            }
        return out;
    }

    std::vector<Node> nodes;
    std::int32_t counter = 0, freeList = 0, leaves = 0;
    int levels = 0;
    std::int32_t lists[9] = {};

private:
    void add(std::int32_t node, int level, std::array<int, 6> box, int r, int g, int b)
    {
        int index = 0;
        const int values[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            const int mid =
                static_cast<int>(RoundHalfEven(box[2 * c] / 2.0 + box[2 * c + 1] / 2.0));
            if (values[c] <= mid) {
                box[2 * c + 1] = mid;
            } else {
                box[2 * c] = mid;
                index += 1 << c;
            }
        }
        if (nodes[node].child[index] == 0) {
            const std::int32_t made = getFree();
            nodes[node].child[index] = made;
            Node &m = nodes[made];
            m.r = m.g = m.b = m.n = 0;
            m.next = 0;
            m.leaf = level == levels;
        }
        const std::int32_t child = nodes[node].child[index];
        if (nodes[child].leaf) {
            if (nodes[child].n == 0)
                ++leaves;
            ++nodes[child].n;
            nodes[child].r += r;
            nodes[child].g += g;
            nodes[child].b += b;
        } else {
            if (!nodes[child].queued) {
                nodes[child].next = lists[level];
                lists[level] = child;
                nodes[child].queued = true;
            }
            add(child, level + 1, box, r, g, b);
        }
    }
    bool reduce()
    {
        int level = levels;
        while (level >= 1 && lists[level] == 0)
            --level;
        if (level < 1)
            return false;
        const std::int32_t node = lists[level];
        lists[level] = nodes[node].next;
        Node sum;
        for (std::int32_t &c : nodes[node].child)
            if (c) {
                sum.r += nodes[c].r;
                sum.g += nodes[c].g;
                sum.b += nodes[c].b;
                sum.n += nodes[c].n;
                nodes[c].next = freeList;
                freeList = c;
                nodes[c].leaf = nodes[c].queued = false;
                --counter;
                --leaves;
                c = 0;
            }
        ++leaves;
        nodes[node].leaf = true;
        nodes[node].r = sum.r;
        nodes[node].g = sum.g;
        nodes[node].b = sum.b;
        nodes[node].n = sum.n;
        return true;
    }
    std::int32_t getFree()
    {
        ++counter;
        if (freeList == 0) {
            if (static_cast<std::size_t>(counter) >= nodes.size())
                nodes.resize(static_cast<std::size_t>(std::lround(counter * 1.1)) + 1);
            return counter;
        }
        const std::int32_t node = freeList;
        freeList = nodes[node].next;
        std::fill(std::begin(nodes[node].child), std::end(nodes[node].child), 0);
        return node;
    }
};

class Quantiser : public testing::Test {
protected:
    test::ScriptedPrompts prompts;
};

// Worked by hand with 2 levels and room for 3 colours. The first split of a channel is at
// 128 (128 itself takes the lower half), the second at 64 in 0..128 and at 192 in 128..255.
// Pixels in the order the quantiser reads them (bottom row from the left, then the top row):
//   a (0,0,0): root child 0 = node 2 (queued on level 1), its child 0 = node 3, a leaf
//   b (100,0,0): node 2, child 1 (100 > 64) = node 4
//   c (200,0,0): root child 1 = node 5 (queued in front of node 2), child 1 (> 192) = node 6
//   f (128,0,0): lower half at 128, then above 64: node 4 again
//   e (129,0,0): node 5, child 0 (129 <= 192) = node 7: four leaves, so node 5 (the front of
//     level 1's list) takes in 7 and 6 (freed in child order: free list 6, 7)
//   g (0,200,0): root child 2 reuses node 6, queued in front of node 2; its child 2 (green
//     above 192) reuses node 7: four leaves again. Node 6 takes in node 7 (still four), then
//     node 2 takes in nodes 3 and 4 (free list 4, 3, 7).
// Leaves in node order: node 2 (0 + 100 + 128) / 3 = 76, node 5 (200 + 129) / 2 = 164.5 ->
// 164 (halves to even), node 6 (0, 200, 0).
TEST_F(Quantiser, HandWorkedTreeOfTwoLevels)
{
    cDIBSection dib;
    FillDib(dib, 3, 2, {0x800000, 0x810000, 0x00C800, 0x000000, 0x640000, 0xC80000});
    cPalette p;
    p.CreateOptimal(dib, prompts, 3, 2);
    EXPECT_EQ(coloursOf(p), (std::vector<Rgb>{{76, 0, 0}, {164, 0, 0}, {0, 200, 0}}));
    const OctreeQuantiser &tree = p.Tree();
    EXPECT_EQ(tree.LeafCount(), 3);
    EXPECT_EQ(tree.nodeCounter(), 4);
    EXPECT_EQ(tree.freeList(), 4);
    EXPECT_EQ(tree.nodes()[4].next, 3);
    EXPECT_EQ(tree.nodes()[3].next, 7);
    EXPECT_EQ(tree.nodes()[1].children, (std::array<std::int32_t, 8>{2, 5, 6, 0, 0, 0, 0, 0}));
    EXPECT_EQ(tree.NodeSums(5).pixels, 2);
    EXPECT_EQ(tree.reducibleList(1), 0);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(Quantiser, SplitsAtTheMiddleWithTheMiddleBelow)
{
    OctreeQuantiser tree;
    tree.Start(2);
    for (std::uint8_t red : {64, 65, 192, 193, 128, 129})
        tree.AddColour(red, 0, 0);
    const auto &n = tree.nodes();
    // 64, 65 and 128 below the first middle; 192, 193 and 129 above it.
    EXPECT_EQ(n[1].children, (std::array<std::int32_t, 8>{2, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(n[2].children, (std::array<std::int32_t, 8>{3, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(n[5].children, (std::array<std::int32_t, 8>{6, 7, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(tree.NodeSums(4).pixels, 2); // 65 and 128
    EXPECT_EQ(tree.NodeSums(4).red, 65 + 128);
    EXPECT_EQ(tree.NodeSums(6).pixels, 2); // 192 and 129
    // Green and blue take the child index's second and third bit.
    tree.AddColour(0, 200, 0);
    tree.AddColour(0, 0, 200);
    tree.AddColour(255, 255, 255);
    EXPECT_NE(n[1].children[2], 0);
    EXPECT_NE(n[1].children[4], 0);
    EXPECT_NE(n[1].children[7], 0);
    EXPECT_EQ(tree.LeafCount(), 7);
    EXPECT_EQ(tree.reducibleList(1), tree.nodes()[1].children[7]); // the newest first
}

TEST_F(Quantiser, OnePixelAndOneColourGiveOneEntry)
{
    cDIBSection dib;
    FillDib(dib, 1, 1, {0x123456});
    cPalette p;
    p.CreateOptimal(dib, prompts);
    EXPECT_EQ(coloursOf(p), (std::vector<Rgb>{{0x12, 0x34, 0x56}}));
    FillDib(dib, 7, 5, std::vector<std::uint32_t>(35, 0xFE0180));
    p.CreateOptimal(dib, prompts);
    EXPECT_EQ(coloursOf(p), (std::vector<Rgb>{{0xFE, 0x01, 0x80}}));
}

TEST_F(Quantiser, EmptyPictureIsRefusedWithAMessage)
{
    cPalette p;
    p.CreateMono();
    cDIBSection empty;
    p.CreateOptimal(empty, prompts);
    empty.Create(0, 4);
    p.CreateOptimal(empty, prompts);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "CDib contains nothing -> cannot create optimal palette");
    EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::OK);
    EXPECT_EQ(prompts.asked[0].title, "");
    EXPECT_EQ(p.Count(), 2);
}

TEST_F(Quantiser, TooFewColoursForTheOctantsAsks)
{
    // All eight octants of the colour cube, so four colours cannot be reached.
    std::vector<std::uint32_t> corners;
    for (std::uint32_t i = 0; i < 8; ++i)
        corners.push_back((i & 1 ? 0xFF0000 : 0) | (i & 2 ? 0x00FF00 : 0) | (i & 4 ? 0xFF : 0));
    cDIBSection dib;
    FillDib(dib, 8, 1, corners);
    cPalette p;
    p.CreateMono();
    prompts.answers = {MsgResult::No};
    p.CreateOptimal(dib, prompts, 4, 6);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "Error in reducing nodes");
    EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(p.Count(), 2); // No: the earlier entries stay
    // Yes goes on, asking again for every later pixel that finds too many leaves, a colour
    // met before too.
    prompts.asked.clear();
    prompts.answers = std::deque<MsgResult>(6, MsgResult::Yes);
    corners.push_back(corners[7]);
    corners.push_back(corners[7]);
    FillDib(dib, 10, 1, corners);
    p.CreateOptimal(dib, prompts, 4, 6);
    EXPECT_EQ(prompts.asked.size(), 6u); // from the fifth pixel on
    EXPECT_EQ(p.Count(), 8);
    EXPECT_EQ(p.Tree().NodeSums(p.Tree().nodes()[1].children[7]).pixels, 3);
}

TEST_F(Quantiser, SameAsThePlainWalkOnRandomPictures)
{
    const struct {
        int width, height, palSize, levels;
        std::uint32_t mask;
        unsigned seed;
    } cases[] = {
        {64, 48, 236, 6, 0xFFFFFF, 1},
        {64, 64, 16, 6, 0xFFFFFF, 2},
        {33, 17, 236, 8, 0xFFFFFF, 3},
        {50, 50, 8, 3, 0xFFFFFF, 4},
        {80, 40, 100, 5, 0xF0F0F0, 5},
        {40, 40, 236, 6, 0xC0C0C0, 6},
        {30, 30, 9, 1, 0xFFFFFF, 7},
        {128, 96, 255, 7, 0x7F7FFF, 8},
        {700, 3, 236, 6, 0x000000, 9},
        {520, 5, 16, 6, 0x010101, 10},
        // More nodes than 16 bits number, reduced now and then: the leaves numbered beyond
        // them stay out of the cell map.
        {300, 300, 70000, 6, 0xFFFFFF, 11},
    };
    for (const auto &c : cases) {
        // Runs of repeated colours too, as real pictures have (seeds 9 and 10: rows of one
        // colour far longer than a leaf's pending count holds).
        std::vector<std::uint32_t> colours =
            test::RandomColours(static_cast<std::size_t>(c.width) * c.height, c.seed, c.mask);
        for (std::size_t i = 1; i < colours.size(); i += 3)
            colours[i] = colours[i - 1];
        cDIBSection dib;
        FillDib(dib, c.width, c.height, colours);
        cPalette p;
        p.CreateOptimal(dib, prompts, c.palSize, c.levels);
        PlainOctree plain;
        const auto expected = plain.build(dib, c.palSize, c.levels);
        ASSERT_TRUE(expected) << c.seed;
        EXPECT_EQ(coloursOf(p), *expected) << c.seed;
        EXPECT_LE(p.Count(), c.palSize);
        EXPECT_EQ(p.Tree().nodeCounter(), plain.counter) << c.seed;
        EXPECT_EQ(p.Tree().freeList(), plain.freeList) << c.seed;
    }
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(Quantiser, SumsPastThirtyTwoBitsAreAnOverflow)
{
    OctreeQuantiser tree;
    tree.Start(6);
    // 255 x 8421504 is the last sum within 32 bits; the pixel after it overflows, found
    // within the next 256.
    for (int i = 0; i < 8421504; ++i)
        tree.AddColour(255, 0, 0);
    int more = 0;
    try {
        for (; more < 256; ++more)
            tree.AddColour(255, 0, 0);
        ADD_FAILURE() << "no overflow";
    } catch (const Error &e) {
        EXPECT_STREQ(e.what(), "Overflow");
    }
    EXPECT_LT(more, 256);
    // Two leaves of one node, each within the range, whose total is not: 255 and 192 are
    // split at 192 on level 2, and (255 + 192) x 4.9M passes 2^31 - 1.
    OctreeQuantiser deep;
    deep.Start(2);
    for (int i = 0; i < 4900000; ++i) {
        deep.AddColour(255, 0, 0);
        deep.AddColour(192, 0, 0);
    }
    EXPECT_EQ(deep.LeafCount(), 2);
    EXPECT_THROW(deep.ReduceNodes(), Error);
    EXPECT_THROW(tree.Start(0), Error);
    EXPECT_THROW(tree.Start(9), Error);
}

class RecordingEvents : public ImageProgressEvents {
public:
    void InitProgress(std::int32_t max) override
    {
        events.push_back("init " + std::to_string(max));
    }
    void Progress(std::int32_t at) override { events.push_back(std::to_string(at)); }
    void Complete(std::int32_t) override { events.push_back("complete"); }
    std::vector<std::string> events;
};

TEST_F(Quantiser, ProgressRowsThenEntries)
{
    cDIBSection dib;
    FillDib(dib, 2, 3, {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF});
    cPalette p;
    RecordingEvents events;
    p.events = &events;
    p.CreateOptimal(dib, prompts, 10, 6);
    EXPECT_EQ(events.events,
              (std::vector<std::string>{"init 12", "0", "1", "2", "3", "4", "5", "complete"}));
}

} // namespace
} // namespace hf
