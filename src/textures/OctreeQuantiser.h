#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace hf {

// The colour tree behind cPalette::CreateOptimal. Every colour added walks from the root
// through one split per level of each channel's box (a value at most the box's middle takes
// the lower half; the middle of 0..255 is 128, then 64 and 192, ...) to a leaf that sums the
// colours it received. ReduceNodes folds the children of the most recently queued inner node
// of the deepest level into it, so that the caller can keep the leaf count at the palette's
// size while adding. Nodes are numbered from 1 (the root) and released nodes are reused
// before new numbers are handed out, so the leaves' numbering (and with it the palette's
// order) follows from the order of the colours added.
//
// Sums are held in 64 bits; a sum or pixel count past the 32-bit range fails with
// hf::Error("Overflow"), as the palette's 32-bit sums always have (found when a leaf's
// pending pixels are folded in, at most a few hundred pixels later).
class OctreeQuantiser {
public:
    struct Node {
        std::int64_t redSum = 0;
        std::int64_t greenSum = 0;
        std::int64_t blueSum = 0;
        std::int64_t pixelCount = 0;
        bool leaf = false;
        bool queued = false;
        std::array<std::int32_t, 8> children{};
        std::int32_t next = 0;
        // The first of the node's cells in the cell map (for nodes within its levels).
        std::uint32_t cellStart = 0;
    };
    struct LeafColour {
        std::uint8_t red;
        std::uint8_t green;
        std::uint8_t blue;
    };

    static constexpr int kMaxLevels = 8;

    // A new tree of 50 cleared nodes: the root (node 1), no children, no leaves. Levels must
    // be 1 to 8 (hf::Error otherwise).
    void Start(int levels);
    // Adds one colour (to a tree made by Start): the walk from the root to its leaf, making
    // the nodes it lacks. A colour whose leaf is already known only adds to that leaf's sums:
    // the walk would change nothing else.
    void AddColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        const std::uint32_t cell = cellRed_[red] | cellGreen_[green] | cellBlue_[blue];
        const std::int32_t leaf = cells_[cell];
        if (leaf == 0) {
            walk(red, green, blue, cell);
            return;
        }
        addPending(leaf, red, green, blue);
    }
    // AddColour for the pixels of a row (blue, green, red bytes) from pixel `from` on, until
    // one leaves the tree with more than maxLeaves leaves or the row ends; answers the number
    // of the pixel after the last one added.
    int AddPixels(const std::uint8_t *row, int from, int width, std::int32_t maxLeaves);
    // Folds the first node of the deepest non-empty reducible list into a leaf. False when
    // every list is empty (the root's children are all that is left).
    bool ReduceNodes();
    // Releases the node array.
    void Erase();

    std::int32_t LeafCount() const { return leafCount_; }
    // Every leaf's average colour (halves to even), in node number order.
    std::vector<LeafColour> LeafColours();

    struct Sums {
        std::int64_t red = 0, green = 0, blue = 0, pixels = 0;
    };
    // A node's sums with its pending pixels.
    Sums NodeSums(std::int32_t node) const;

    // The tree as it stands, for tests: node 0 is unused, node 1 the root.
    const std::vector<Node> &nodes() const { return nodes_; }
    std::int32_t nodeCounter() const { return nodeCounter_; }
    std::int32_t freeList() const { return freeList_; }
    std::int32_t reducibleList(int level) const { return reducible_[level]; }

private:
    static constexpr std::uint64_t kFoldAt = std::uint64_t{256} << 48;
    void addPending(std::int32_t node, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        std::uint64_t &p = pending_[static_cast<std::size_t>(node) * kCopies];
        p += std::uint64_t{red} | std::uint64_t{green} << 16 | std::uint64_t{blue} << 32
             | std::uint64_t{1} << 48;
        if (p >= kFoldAt) [[unlikely]]
            Fold(node);
    }
    // Adds the node's pending lanes to its sums; a sum past 32 bits fails with "Overflow".
    void Fold(std::int32_t node);
    bool hasPending(std::int32_t node) const;
    // Levels of a colour that the cell map tells apart.
    static constexpr int kCellLevels = 6;

    void walk(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint32_t cell);
    static void checkRange(const Node &n);
    std::int32_t GetFreeNode();
    void FreeNode(std::int32_t node);

    std::vector<Node> nodes_;
    // Per node, the latest pixels' sums in four 16-bit lanes (red, green, blue, count), so
    // that a pixel is one addition; a copy is folded into the node's sums when it holds 256
    // pixels, and all of them before the sums are read (Fold). Apart from the nodes, so that
    // the pending sums of all of a picture's leaves share a few cache lines. Each node has
    // kCopies of them, side by side, and AddPixels adds a pixel to the copy of its column's
    // parity: neighbours of one leaf (a run of one colour) then add to different words and
    // need not wait for each other's store.
    static constexpr std::size_t kCopies = 2;
    std::vector<std::uint64_t> pending_;
    std::int32_t nodeCounter_ = 0;
    std::uint8_t levels_ = 0;
    std::int32_t freeList_ = 0;
    std::int32_t leafCount_ = 0;
    std::array<std::int32_t, kMaxLevels + 1> reducible_{};

    // The cell map: a colour's path through the first min(levels, 6) levels, the coarsest
    // level in the highest bits, indexes the leaf that holds every colour of that cell, or 0
    // while the cell has no such leaf yet (or holds deeper ones). A node's cells are a
    // contiguous run (its cellStart and the cells below it), so a node that becomes a leaf
    // takes them over in one sweep. Entries are 16 bits, half the cache lines of node numbers
    // (and half the clearing at Start); a leaf numbered beyond them is left out of the map
    // (its cells stay 0, so its colours take the walk), which only trees of more than 65535
    // nodes meet.
    using Cell = std::uint16_t;
    static constexpr std::int32_t kMaxCellNode = 0xFFFF;
    static Cell cellEntry(std::int32_t node) { return node <= kMaxCellNode ? Cell(node) : Cell{0}; }
    int cellLevels_ = 0;
    std::array<std::uint32_t, 256> cellRed_{};
    std::array<std::uint32_t, 256> cellGreen_{};
    std::array<std::uint32_t, 256> cellBlue_{};
    std::vector<Cell> cells_;
};

} // namespace hf
