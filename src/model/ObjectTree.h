#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

// The object hierarchy as the editor's tree holds it, without any widget: one node per model
// object that is not deleted, bound to its object by the key "o" + object index (never by its
// place in the tree). While a ship is edited this is the master of the parent/child structure;
// HierarchyRecalc copies it into the objects' mother, daughter and sister keys, and the tree
// widget only shows it.
//
// Three orders matter and are kept apart:
// - creation order: the order the nodes were added (object order after a load, clones
//   appended); a move does not change it, a removal takes the node out;
// - sibling order: the order of a node's children, which decides the daughter and sister keys;
// - object order: the index a node is keyed by.
class ObjectTree {
public:
    // What the tree needs of an object to build itself after a load.
    struct BuildEntry {
        std::string name;
        std::int32_t motherKey = 0;
    };

    enum class DropResult {
        Nothing,       // no target, or the node dropped on itself
        Moved,         // the dragged node is now the target's last child
        OwnDescendant, // refused: the target lies inside the dragged node's sub-tree
    };

    // The message the tree shows when a drop is refused as OwnDescendant.
    static constexpr const char *kOwnChildrenMessage =
        "A node can't be made a child of its own children.";

    static std::string KeyOf(int object);
    // The object a key names; nothing unless the key is "o" followed by a plain decimal number
    // without a leading zero (except "o0").
    static std::optional<int> ObjectOfKey(std::string_view key);

    void Clear();
    bool empty() const { return size() == 0; }
    int size() const { return static_cast<int>(creation_.size() - holes_); }

    // Builds the tree after a load: object 0 is the single root; every other object starts
    // under the root, then, in ascending object order, an object whose motherKey k is above 1
    // becomes the last child of object k - 1 (which may come later in the table) and is
    // ticked. A mother key naming no object, or one that would put a node inside its own
    // sub-tree, fails with hf::Error: the nodes handled before keep their place, the rest stay
    // under the root, unticked.
    void BuildFromMotherKeys(const std::vector<BuildEntry> &objects);

    // Adds the node of object as the last child of parent (the root when parent is nothing
    // and the tree is empty). Fails when the object already has a node or the parent has none.
    void AddNode(int object, const std::string &text, std::optional<int> parent);

    bool Contains(int object) const;
    std::optional<int> Root() const;
    std::optional<int> Parent(int object) const;
    const std::vector<int> &Children(int object) const;
    std::optional<int> FirstChild(int object) const;
    std::optional<int> NextSibling(int object) const;
    // True when node lies in the sub-tree of ancestor (a node counts as its own).
    bool IsInSubtree(int node, int ancestor) const;
    // Objects in creation order.
    const std::vector<int> &CreationOrder() const;
    // 1-based position of the node in creation order; 0 when it has none.
    int CreationPosition(int object) const;

    const std::string &Text(int object) const;
    void SetText(int object, const std::string &text);
    bool Checked(int object) const;
    void SetChecked(int object, bool checked);
    bool Expanded(int object) const;
    void SetExpanded(int object, bool expanded);
    // Told of every SetExpanded, so a widget that shows the tree follows it whoever expands
    // (HierarchyRecalc expands every node). A copy of the tree has no listener.
    void SetExpansionListener(std::function<void(int object, bool expanded)> listener);

    // Makes object the last child of newParent. Fails (tree unchanged) when either has no
    // node or when newParent lies inside object's sub-tree.
    void MakeLastChild(int object, int newParent);

    // The drop of a dragged node on a target, decided here so that it is tested without a
    // drag. Nothing when there is no dragged node or no target, or both are the same node.
    DropResult Drop(std::optional<int> dragged, std::optional<int> target);

    // Removes the node of object and every node below it; returns the removed objects,
    // children before their parent (depth first), object last.
    std::vector<int> RemoveSubtree(int object);
    // Removes one node that has no children any more.
    void RemoveLeaf(int object);

    // Copies the sub-tree of source under parent, in pre-order: each copied node first, then
    // its children in sibling order, each with its own descendants. For every node copied,
    // addObject(sourceObject, newName) makes the model object and returns its index; the new
    // node gets that key and name, is ticked and is added as the last child of its parent's
    // copy. newName follows CloneName at the moment of the copy (so later copies see the
    // earlier ones). A failure of one copy (addObject or the name throws) is handed to
    // onFailure and skips that copy and its descendants; the rest of the clone goes on.
    // beforeCopy(sourceObject, parentObject), when given, runs first for every copy, before its
    // name is formed (so a name that fails is reported under the copy's own error context).
    struct ClonedNode {
        int source;
        int copy;
        std::string name;
    };
    std::vector<ClonedNode>
    CloneSubtree(int source, int parent,
                 const std::function<int(int, const std::string &)> &addObject,
                 const std::function<void(const std::exception &)> &onFailure,
                 const std::function<void(int, int)> &beforeCopy = {});

    // The name a copy of object gets: its trailing digit run counted up past every number the
    // tree's names carry behind the same prefix, keeping the run's width; "2" appended when
    // neither the name nor any other name carries a number. Fails when a number does not fit
    // in 32 bits.
    std::string CloneName(int object) const;

private:
    struct CloneNumbers;
    CloneNumbers cloneNumbers() const;
    std::string CloneName(int object, const CloneNumbers &numbers) const;

    // A ship of many thousand objects has a node per object: the parent, the place and the
    // flags fill one 8-byte word. The place counts the nodes added since the last closeHoles,
    // far fewer than the field holds.
    struct Node {
        std::int32_t parent = -1;
        mutable std::uint32_t order : 29 = 0; // place in creation_ (renumbered by closeHoles)
        std::uint32_t present : 1 = false;
        std::uint32_t checked : 1 = false;
        std::uint32_t expanded : 1 = false;
        std::vector<int> children;
        std::string text;
    };
    static constexpr int kRemoved = -1; // a hole in creation_ left by a removal
    // Takes the holes out of creation_ (and renumbers the places); logically const.
    void closeHoles() const;
    void fillChildren();
    Node &node(int object);
    const Node &node(int object) const;
    Node *find(int object);
    const Node *find(int object) const;
    void cloneInto(int source, int parent,
                   const std::function<int(int, const std::string &)> &addObject,
                   const std::function<void(const std::exception &)> &onFailure,
                   const std::function<void(int, int)> &beforeCopy, std::vector<ClonedNode> &done);

    std::vector<Node> nodes_; // indexed by object
    // Belongs to the tree it was set on: neither copied nor replaced by an assignment.
    struct ExpansionListener {
        std::function<void(int, bool)> call;
        ExpansionListener() = default;
        ExpansionListener(const ExpansionListener &) {}
        ExpansionListener &operator=(const ExpansionListener &) { return *this; }
    };
    ExpansionListener expansionListener_;
    // Mutable for closeHoles: the holes are an internal detail, never seen from outside.
    mutable std::vector<int> creation_;
    mutable std::size_t holes_ = 0;
};

} // namespace hf
