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
// hf::Error("Overflow"), as the palette's 32-bit sums always have.
class OctreeQuantiser {
public:
    struct Node {
        bool leaf = false;
        bool queued = false;
        std::int64_t redSum = 0;
        std::int64_t greenSum = 0;
        std::int64_t blueSum = 0;
        std::int64_t pixelCount = 0;
        std::array<std::int32_t, 8> children{};
        std::int32_t next = 0;
        // Raised each time the node is released: a remembered leaf that is no longer current
        // is seen by it.
        std::uint32_t generation = 0;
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
    // Adds one colour: the walk from the root to its leaf, making the nodes it lacks.
    void AddColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Folds the first node of the deepest non-empty reducible list into a leaf. False when
    // every list is empty (the root's children are all that is left).
    bool ReduceNodes();
    // Releases the node array.
    void Erase();

    std::int32_t LeafCount() const { return leafCount_; }
    // Every leaf's average colour (halves to even), in node number order.
    std::vector<LeafColour> LeafColours() const;

    // The tree as it stands, for tests: node 0 is unused, node 1 the root.
    const std::vector<Node> &nodes() const { return nodes_; }
    std::int32_t nodeCounter() const { return nodeCounter_; }
    std::int32_t freeList() const { return freeList_; }
    std::int32_t reducibleList(int level) const { return reducible_[level]; }

private:
    std::int32_t GetFreeNode();
    void FreeNode(std::int32_t node);
    void addToLeaf(Node &leaf, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    std::vector<Node> nodes_;
    std::int32_t nodeCounter_ = 0;
    std::uint8_t levels_ = 0;
    std::int32_t freeList_ = 0;
    std::int32_t leafCount_ = 0;
    std::array<std::int32_t, kMaxLevels + 1> reducible_{};

    // Colours met before, remembered with the leaf their walk ended in: while that leaf is
    // current the walk would change nothing but the leaf's sums, so it is skipped.
    struct Remembered {
        std::uint32_t key = 0;
        std::int32_t node = 0;
        std::uint32_t generation = 0;
    };
    std::vector<Remembered> remembered_;
};

} // namespace hf
