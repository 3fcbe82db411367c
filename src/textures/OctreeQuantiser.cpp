#include "textures/OctreeQuantiser.h"

#include "base/Error.h"
#include "base/NumberRules.h"

#include <algorithm>

namespace hf {

namespace {

constexpr int kInitialNodes = 50;
constexpr int kRememberedBits = 16;
constexpr std::uint32_t kFilled = 1u << 24;

// For each channel value, the half it takes at every level, three bits per level (red in the
// lowest, then green, then blue), so that a colour's child index at level L is bits 3(L-1) to
// 3(L-1)+2 of the three values' entries or-ed together. A channel's box narrows only by its own
// value, so its halves follow from the value alone.
struct PathTables {
    std::array<std::uint32_t, 256> red{};
    std::array<std::uint32_t, 256> green{};
    std::array<std::uint32_t, 256> blue{};
};

const PathTables &pathTables()
{
    static const PathTables tables = [] {
        PathTables t;
        for (int v = 0; v < 256; ++v) {
            int low = 0;
            int high = 255;
            std::uint32_t bits = 0;
            for (int level = 0; level < OctreeQuantiser::kMaxLevels; ++level) {
                // The middle in floating point, halves to even: 128 for 0..255, then 64, 192.
                const int mid = static_cast<int>(RoundHalfEven(low / 2.0 + high / 2.0));
                if (v > mid) {
                    bits |= 1u << (3 * level);
                    low = mid;
                } else {
                    high = mid;
                }
            }
            t.red[static_cast<std::size_t>(v)] = bits;
            t.green[static_cast<std::size_t>(v)] = bits << 1;
            t.blue[static_cast<std::size_t>(v)] = bits << 2;
        }
        return t;
    }();
    return tables;
}

std::size_t rememberedSlot(std::uint32_t key)
{
    return (key * 2654435761u) >> (32 - kRememberedBits);
}

void addChecked(std::int64_t &sum, std::int64_t value)
{
    sum += value;
    if (sum > INT32_MAX)
        throw Error("Overflow");
}

} // namespace

void OctreeQuantiser::Start(int levels)
{
    if (levels < 1 || levels > kMaxLevels)
        throw Error("The colour tree takes 1 to 8 levels, not " + std::to_string(levels));
    nodes_.assign(kInitialNodes + 1, Node{});
    nodeCounter_ = 1;
    levels_ = static_cast<std::uint8_t>(levels);
    freeList_ = 0;
    leafCount_ = 0;
    reducible_.fill(0);
    remembered_.assign(std::size_t{1} << kRememberedBits, Remembered{});
}

void OctreeQuantiser::Erase()
{
    nodes_.clear();
    nodes_.shrink_to_fit();
    remembered_.clear();
    remembered_.shrink_to_fit();
    nodeCounter_ = 0;
    freeList_ = 0;
    leafCount_ = 0;
    reducible_.fill(0);
}

void OctreeQuantiser::addToLeaf(Node &leaf, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    addChecked(leaf.pixelCount, 1);
    addChecked(leaf.redSum, red);
    addChecked(leaf.greenSum, green);
    addChecked(leaf.blueSum, blue);
}

void OctreeQuantiser::AddColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const std::uint32_t key =
        (std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue) | kFilled;
    Remembered &memo = remembered_[rememberedSlot(key)];
    if (memo.key == key
        && nodes_[static_cast<std::size_t>(memo.node)].generation == memo.generation) {
        addToLeaf(nodes_[static_cast<std::size_t>(memo.node)], red, green, blue);
        return;
    }
    const PathTables &t = pathTables();
    const std::uint32_t path = t.red[red] | t.green[green] | t.blue[blue];
    std::int32_t node = 1;
    for (int level = 1;; ++level) {
        const int half = static_cast<int>((path >> (3 * (level - 1))) & 7u);
        std::int32_t child = nodes_[static_cast<std::size_t>(node)].children[half];
        if (child == 0) {
            child = GetFreeNode();
            nodes_[static_cast<std::size_t>(node)].children[half] = child;
            Node &made = nodes_[static_cast<std::size_t>(child)];
            made.redSum = made.greenSum = made.blueSum = made.pixelCount = 0;
            made.next = 0;
            made.leaf = level == levels_;
        }
        Node &c = nodes_[static_cast<std::size_t>(child)];
        if (c.leaf) {
            if (c.pixelCount == 0)
                ++leafCount_;
            addToLeaf(c, red, green, blue);
            memo = {key, child, c.generation};
            return;
        }
        if (!c.queued) {
            c.next = reducible_[static_cast<std::size_t>(level)];
            reducible_[static_cast<std::size_t>(level)] = child;
            c.queued = true;
        }
        node = child;
    }
}

bool OctreeQuantiser::ReduceNodes()
{
    int level = levels_;
    while (level >= 1 && reducible_[static_cast<std::size_t>(level)] == 0)
        --level;
    if (level < 1)
        return false;
    const std::int32_t node = reducible_[static_cast<std::size_t>(level)];
    reducible_[static_cast<std::size_t>(level)] = nodes_[static_cast<std::size_t>(node)].next;
    std::int64_t red = 0, green = 0, blue = 0, count = 0;
    for (int i = 0; i < 8; ++i) {
        const std::int32_t child = nodes_[static_cast<std::size_t>(node)].children[i];
        if (child == 0)
            continue;
        const Node &c = nodes_[static_cast<std::size_t>(child)];
        addChecked(red, c.redSum);
        addChecked(green, c.greenSum);
        addChecked(blue, c.blueSum);
        addChecked(count, c.pixelCount);
        FreeNode(child);
        --leafCount_;
        nodes_[static_cast<std::size_t>(node)].children[i] = 0;
    }
    ++leafCount_;
    Node &n = nodes_[static_cast<std::size_t>(node)];
    n.leaf = true;
    n.redSum = red;
    n.greenSum = green;
    n.blueSum = blue;
    n.pixelCount = count;
    return true;
}

void OctreeQuantiser::FreeNode(std::int32_t node)
{
    Node &n = nodes_[static_cast<std::size_t>(node)];
    n.next = freeList_;
    freeList_ = node;
    n.leaf = false;
    n.queued = false;
    ++n.generation;
    --nodeCounter_;
}

std::int32_t OctreeQuantiser::GetFreeNode()
{
    ++nodeCounter_;
    if (freeList_ == 0) {
        const std::int32_t node = nodeCounter_;
        if (static_cast<std::size_t>(node) >= nodes_.size()) {
            // Grows by a tenth at a time: 50 records become 56 when node 51 is needed.
            const auto records = static_cast<std::size_t>(RoundHalfEven(nodeCounter_ * 1.1));
            nodes_.resize(std::max(records, static_cast<std::size_t>(node)) + 1);
        }
        return node;
    }
    const std::int32_t node = freeList_;
    Node &n = nodes_[static_cast<std::size_t>(node)];
    freeList_ = n.next;
    n.children.fill(0);
    return node;
}

std::vector<OctreeQuantiser::LeafColour> OctreeQuantiser::LeafColours() const
{
    std::vector<LeafColour> colours;
    const auto average = [](std::int64_t sum, std::int64_t count) {
        return static_cast<std::uint8_t>(
            count > 0 ? RoundHalfEven(static_cast<double>(sum) / static_cast<double>(count)) : 0);
    };
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        const Node &n = nodes_[i];
        if (n.leaf)
            colours.push_back({average(n.redSum, n.pixelCount), average(n.greenSum, n.pixelCount),
                               average(n.blueSum, n.pixelCount)});
    }
    return colours;
}

} // namespace hf
