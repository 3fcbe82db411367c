#include "textures/OctreeQuantiser.h"

#include "base/Error.h"
#include "base/NumberRules.h"

#include <algorithm>

namespace hf {

namespace {

constexpr int kInitialNodes = 50;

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
    pending_.assign(nodes_.size() * kCopies, 0);
    nodeCounter_ = 1;
    levels_ = static_cast<std::uint8_t>(levels);
    freeList_ = 0;
    leafCount_ = 0;
    reducible_.fill(0);
    // The cell map's index of a colour: its halves of the first cellLevels_ levels, level 1
    // in the highest three bits.
    cellLevels_ = std::min(levels, kCellLevels);
    const PathTables &t = pathTables();
    for (std::size_t v = 0; v < 256; ++v) {
        std::uint32_t cell = 0;
        for (int level = 1; level <= cellLevels_; ++level)
            cell |= ((t.red[v] >> (3 * (level - 1))) & 1u) << (3 * (cellLevels_ - level));
        cellRed_[v] = cell;
        cellGreen_[v] = cell << 1;
        cellBlue_[v] = cell << 2;
    }
    cells_.assign(std::size_t{1} << (3 * cellLevels_), 0);
}

void OctreeQuantiser::Erase()
{
    nodes_.clear();
    nodes_.shrink_to_fit();
    pending_.clear();
    pending_.shrink_to_fit();
    cells_.clear();
    cells_.shrink_to_fit();
    nodeCounter_ = 0;
    freeList_ = 0;
    leafCount_ = 0;
    reducible_.fill(0);
}

void OctreeQuantiser::Fold(std::int32_t node)
{
    Node &n = nodes_[static_cast<std::size_t>(node)];
    for (std::size_t c = 0; c < kCopies; ++c) {
        std::uint64_t &pending = pending_[static_cast<std::size_t>(node) * kCopies + c];
        n.redSum += static_cast<std::int64_t>(pending & 0xFFFF);
        n.greenSum += static_cast<std::int64_t>(pending >> 16 & 0xFFFF);
        n.blueSum += static_cast<std::int64_t>(pending >> 32 & 0xFFFF);
        n.pixelCount += static_cast<std::int64_t>(pending >> 48);
        pending = 0;
    }
    checkRange(n);
}

bool OctreeQuantiser::hasPending(std::int32_t node) const
{
    for (std::size_t c = 0; c < kCopies; ++c)
        if (pending_[static_cast<std::size_t>(node) * kCopies + c] != 0)
            return true;
    return false;
}

OctreeQuantiser::Sums OctreeQuantiser::NodeSums(std::int32_t node) const
{
    const Node &n = nodes_[static_cast<std::size_t>(node)];
    Sums sums{n.redSum, n.greenSum, n.blueSum, n.pixelCount};
    for (std::size_t c = 0; c < kCopies; ++c) {
        const std::uint64_t pending = pending_[static_cast<std::size_t>(node) * kCopies + c];
        sums.red += static_cast<std::int64_t>(pending & 0xFFFF);
        sums.green += static_cast<std::int64_t>(pending >> 16 & 0xFFFF);
        sums.blue += static_cast<std::int64_t>(pending >> 32 & 0xFFFF);
        sums.pixels += static_cast<std::int64_t>(pending >> 48);
    }
    return sums;
}

void OctreeQuantiser::checkRange(const Node &n)
{
    if (n.pixelCount > INT32_MAX || n.redSum > INT32_MAX || n.greenSum > INT32_MAX
        || n.blueSum > INT32_MAX)
        throw Error("Overflow");
}

void OctreeQuantiser::walk(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                           std::uint32_t cell)
{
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
            std::fill_n(pending_.begin() + static_cast<std::ptrdiff_t>(child) * kCopies, kCopies,
                        0);
            made.next = 0;
            made.leaf = level == levels_;
            if (level <= cellLevels_)
                made.cellStart = cell & ~((std::uint32_t{1} << (3 * (cellLevels_ - level))) - 1);
        }
        Node &c = nodes_[static_cast<std::size_t>(child)];
        if (c.leaf) {
            if (c.pixelCount == 0 && !hasPending(child))
                ++leafCount_;
            c.redSum += red;
            c.greenSum += green;
            c.blueSum += blue;
            ++c.pixelCount;
            checkRange(c);
            // A leaf within the map's levels holds the whole cell from now on.
            if (level <= cellLevels_)
                cells_[cell] = cellEntry(child);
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

int OctreeQuantiser::AddPixels(const std::uint8_t *row, int from, int width, std::int32_t maxLeaves)
{
    // The same as AddColour pixel by pixel, with what the loop reads held in locals: the
    // stores into the nodes could otherwise alias them.
    const std::uint32_t *red = cellRed_.data();
    const std::uint32_t *green = cellGreen_.data();
    const std::uint32_t *blue = cellBlue_.data();
    const Cell *cells = cells_.data();
    std::uint64_t *pending = pending_.data();
    // Past its size the tree is asked to reduce again after every pixel.
    if (leafCount_ > maxLeaves && from < width) {
        const std::uint8_t *p = row + 3 * static_cast<std::size_t>(from);
        AddColour(p[2], p[1], p[0]);
        return from + 1;
    }
    // Below its size only a walk can add a leaf; every other pixel is one addition to its
    // leaf's pending lanes. (Summing runs of one colour first costs more than it saves: on
    // pictures whose colours change every few pixels the test for a run is a coin toss.)
    // The rare walks and folds are left to the outer loop, so that the inner one calls
    // nothing and keeps what it reads in registers.
    int x = from;
    while (x < width) {
        std::int32_t full = 0;
        const std::uint8_t *p = row + 3 * static_cast<std::size_t>(x);
        for (; x < width; ++x, p += 3) {
            const std::uint32_t cell = red[p[2]] | green[p[1]] | blue[p[0]];
            const std::int32_t leaf = cells[cell];
            if (leaf == 0)
                break;
            std::uint64_t &sums = pending[static_cast<std::size_t>(leaf) * kCopies
                                          + (static_cast<std::size_t>(x) & (kCopies - 1))];
            sums += std::uint64_t{p[2]} | std::uint64_t{p[1]} << 16 | std::uint64_t{p[0]} << 32
                    | std::uint64_t{1} << 48;
            if (sums >= kFoldAt) {
                full = leaf;
                break;
            }
        }
        if (x == width)
            break;
        if (full != 0) {
            Fold(full);
            ++x;
            continue;
        }
        walk(p[2], p[1], p[0], red[p[2]] | green[p[1]] | blue[p[0]]);
        pending = pending_.data();
        ++x;
        if (leafCount_ > maxLeaves)
            return x;
    }
    return width;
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
        Fold(child);
        Node &c = nodes_[static_cast<std::size_t>(child)];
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
    // The new leaf holds every cell below it; its children's cells pointed at them.
    if (level <= cellLevels_) {
        const auto run = std::size_t{1} << (3 * (cellLevels_ - level));
        std::fill_n(cells_.begin() + n.cellStart, run, cellEntry(node));
    }
    return true;
}

void OctreeQuantiser::FreeNode(std::int32_t node)
{
    Node &n = nodes_[static_cast<std::size_t>(node)];
    n.next = freeList_;
    freeList_ = node;
    n.leaf = false;
    n.queued = false;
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
            pending_.resize(nodes_.size() * kCopies, 0);
        }
        return node;
    }
    const std::int32_t node = freeList_;
    Node &n = nodes_[static_cast<std::size_t>(node)];
    freeList_ = n.next;
    n.children.fill(0);
    return node;
}

std::vector<OctreeQuantiser::LeafColour> OctreeQuantiser::LeafColours()
{
    std::vector<LeafColour> colours;
    // A palette rounds hundreds of averages: one look at the rounding mode serves them all.
    const HalfEvenRounding round;
    const auto average = [&round](std::int64_t sum, std::int64_t count) {
        if (count <= 0)
            return std::uint8_t{0};
        return static_cast<std::uint8_t>(
            round(static_cast<double>(sum) / static_cast<double>(count)));
    };
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        Node &n = nodes_[i];
        if (n.leaf)
            Fold(static_cast<std::int32_t>(i));
        if (n.leaf)
            colours.push_back({average(n.redSum, n.pixelCount), average(n.greenSum, n.pixelCount),
                               average(n.blueSum, n.pixelCount)});
    }
    return colours;
}

} // namespace hf
